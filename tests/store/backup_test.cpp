#include "store/backup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_shop.h"

namespace kv::store {
namespace {

using test::TempShop;

TEST(Backup, CreatesTheDirectoryCopiesTheFilesAndLogsIt) {
  TempShop t;
  t.films = {test::Film(1, "ONE")};
  t.clock.Set(2026, 12, 15, 9, 5);
  ASSERT_TRUE(t.Open());
  t.WriteFile("bun4.dat", "earlier");
  // A path keeps its case and length as typed, however long.
  const auto target = t.dir() / "Copies" / "Today";
  ASSERT_GT(target.string().size(), ui::kPromptLimit);
  // A journal left by an earlier backup must not be replayed over the new copies.
  std::filesystem::create_directories(target);
  t.WriteFile("Copies/Today/journal.dat", "stale entries");
  t.ui.ExpectPrompt("Backup: enter the directory").Reply(target.string());
  t.ui.ExpectMessage("Complete", "File backup");
  Backup(t.shop());

  const std::string entry = "earlier\r\n9:5 15/12/2026  File backup\r\n";
  EXPECT_EQ(t.ReadFile("Copies/Today/journal.dat"), "");
  EXPECT_EQ(t.ReadFile("bun4.dat"), entry);
  for (const char* name :
       {"kv.cfg", "film.dat", "member.dat", "mans.dat", "resn.dat", "bun4.dat", "journal.dat"})
    EXPECT_EQ(t.ReadFile(std::string("Copies/Today/") + name), t.ReadFile(name)) << name;
  // The backup time is saved with the configuration before the copy.
  const ConfigRecord saved = t.ReadConfig();
  EXPECT_EQ(saved.counters[10], 5);
  EXPECT_EQ(saved.counters[11], 9);
  EXPECT_EQ(saved.counters[12], 15);
  EXPECT_EQ(saved.counters[13], 12);
  EXPECT_EQ(saved.counters[14], 2026);
}

TEST(Backup, CancelCopiesNothing) {
  TempShop t;
  ASSERT_TRUE(t.Open());
  t.ui.ExpectPrompt("Backup: enter the directory").Cancel();
  Backup(t.shop());
  EXPECT_EQ(t.ReadFile("bun4.dat"), "");
}

TEST(Backup, FolderThatCannotBeMade) {
  TempShop t;
  ASSERT_TRUE(t.Open());
  t.WriteFile("plain", "x");
  t.ui.ExpectPrompt("Backup: enter the directory").Reply((t.dir() / "plain" / "sub").string());
  t.ui.ExpectMessage("Unable to create folder.", "Problem");
  Backup(t.shop());
}

TEST(Backup, MissingSourceStopsTheCopyAndKeepsWhatWasCopied) {
  TempShop t;
  ASSERT_TRUE(t.Open());
  std::filesystem::remove(t.dir() / "resn.dat");
  t.ui.ExpectPrompt("Backup: enter the directory").Reply((t.dir() / "out").string());
  t.ui.ExpectMessage("Unable to open file", "Problem");
  Backup(t.shop());
  EXPECT_EQ(t.ReadFile("out/mans.dat"), t.ReadFile("mans.dat"));
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "out" / "resn.dat"));
  EXPECT_EQ(t.ReadFile("out/bun4.dat"), "");  // only the test file, never the log copy
}

}  // namespace
}  // namespace kv::store
