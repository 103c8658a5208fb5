#include "store/scheduled_backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "store/backup_schedule.h"
#include "store/backup_settings.h"
#include "store/shop_check.h"
#include "support/faulty_file_system.h"
#include "support/temp_shop.h"

namespace kv::store {
namespace {

using test::TempShop;

// Every file under a directory with its bytes, to show a check left it as it was.
std::map<std::string, std::string> Snapshot(const TempShop& t, const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file())
      files[e.path().string()] = t.ReadFile(std::filesystem::relative(e.path(), t.dir()).string());
  return files;
}

class ScheduledBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    t.films = {test::Film(1, "ONE"), test::Film(2, "TWO")};
    t.members = {test::Member(100, "SMITH")};
    t.clock.Set(2026, 12, 15, 10, 0);
  }
  void Open() {
    ASSERT_TRUE(t.Open());
    ASSERT_TRUE(SaveBackupSettings(t.shop().files, t.dir(), settings));
  }
  std::vector<std::string> Copies() {
    return DatedCopies(t.shop().files, t.dir() / settings.directory);
  }
  // Ticks at hh:mm today; true when a copy was taken and verified.
  bool TickAt(int day, int hour, int minute) {
    t.clock.Set(2026, 12, day, hour, minute);
    const auto report = schedule.Tick(t.shop());
    return report && report->outcome == BackupOutcome::Verified;
  }

  TempShop t;
  BackupSettings settings{"backups", 2, 3};
  BackupSchedule schedule;
};

TEST_F(ScheduledBackup, RunsEveryIntervalByTheClockAndAfterARestart) {
  Open();
  EXPECT_TRUE(TickAt(15, 10, 0));  // no copy yet: at once
  EXPECT_FALSE(TickAt(15, 11, 0));
  EXPECT_FALSE(TickAt(15, 11, 59));
  EXPECT_TRUE(TickAt(15, 12, 0));
  // A program started afresh goes by the newest copy in the directory.
  schedule = BackupSchedule{};
  EXPECT_FALSE(TickAt(15, 13, 0));
  EXPECT_TRUE(TickAt(15, 14, 0));
  // Past midnight, and back to a clock set back before the newest copy: it does not hold off.
  EXPECT_TRUE(TickAt(16, 0, 30));
  EXPECT_TRUE(TickAt(15, 9, 0));
  // Rotation keeps the copy just made, whatever its date says.
  EXPECT_EQ(Copies(), (std::vector<std::string>{"kavendo-20261215-0900", "kavendo-20261215-1400",
                                                "kavendo-20261216-0030"}));

  // Off: no hours, or no directory.
  for (const BackupSettings& off : {BackupSettings{"backups", 0, 3}, BackupSettings{"", 1, 3}}) {
    ASSERT_TRUE(SaveBackupSettings(t.shop().files, t.dir(), off));
    EXPECT_FALSE(TickAt(20, 10, 0));
  }
}

TEST_F(ScheduledBackup, CopyIsWholeVerifiedLoggedAndRotatedToTheCount) {
  Open();
  for (int hour = 8; hour <= 16; hour += 2) ASSERT_TRUE(TickAt(15, hour, 5));
  // Exactly the newest three stay, and nothing half made is left beside them.
  EXPECT_EQ(Copies(), (std::vector<std::string>{"kavendo-20261215-1205", "kavendo-20261215-1405",
                                                "kavendo-20261215-1605"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(t.dir() / "backups"),
                          std::filesystem::directory_iterator()),
            3);
  const std::filesystem::path newest = t.dir() / "backups" / "kavendo-20261215-1605";
  for (const char* name : {"kv.cfg", "film.dat", "member.dat", "mans.dat", "resn.dat"})
    EXPECT_EQ(t.ReadFile("backups/kavendo-20261215-1605/" + std::string(name)), t.ReadFile(name))
        << name;
  const std::string line = "Backup " + newest.string() + " verified";
  EXPECT_EQ(t.ui.PanelLines().back(), line);
  EXPECT_NE(t.ReadFile("bun4.dat").find("16:05 15/12/2026  " + line + "\r\n"), std::string::npos);
  EXPECT_EQ(CheckShopCopy(newest, t.clock), std::nullopt);
}

TEST_F(ScheduledBackup, CopyThatFailsItsCheckKeepsTheOlderCopies) {
  settings.keep = 1;
  Open();
  ASSERT_TRUE(TickAt(15, 8, 0));
  // film.dat no longer whole records: the copy is made, but does not open as a shop.
  t.WriteFile("film.dat", t.ReadFile("film.dat") + "junk");
  t.clock.Set(2026, 12, 15, 10, 0);
  const auto report = schedule.Tick(t.shop());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->outcome, BackupOutcome::VerifyFailed);
  const std::string line = "Backup " + (t.dir() / "backups" / "kavendo-20261215-1000").string() +
                           " failed verification: Data file film.dat corrupt in Opendata.";
  EXPECT_EQ(t.ui.PanelLines().back(), line);
  EXPECT_NE(t.ReadFile("bun4.dat").find(line), std::string::npos);
  // The good copy stays; the bad one is kept aside for a look, never counted as a copy.
  EXPECT_EQ(Copies(), std::vector<std::string>{"kavendo-20261215-0800"});
  EXPECT_TRUE(std::filesystem::is_directory(t.dir() / "backups" / "kavendo-20261215-1000.failed"));
}

TEST_F(ScheduledBackup, FullBackupDiskIsReportedAndTheShopGoesOn) {
  test::FaultyFileSystem files;
  t.files = &files;
  Open();
  ASSERT_TRUE(TickAt(15, 8, 0));
  files.FullUnder(t.dir() / "backups");
  t.clock.Set(2026, 12, 15, 10, 0);
  const auto report = schedule.Tick(t.shop());
  ASSERT_TRUE(report);
  EXPECT_EQ(report->outcome, BackupOutcome::CopyFailed);
  const std::string line = "Backup to " + (t.dir() / "backups").string() +
                           " failed: unable to write kv.cfg (the disk may be full or not writable)";
  EXPECT_EQ(t.ui.PanelLines().back(), line);
  EXPECT_NE(t.ReadFile("bun4.dat").find(line), std::string::npos);
  EXPECT_EQ(Copies(), std::vector<std::string>{"kavendo-20261215-0800"});
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "backups" / "kavendo-20261215-1000.partial"));
  // The data directory is untouched by the backup disk's trouble; the next try is an interval on.
  {
    DataLock lock(t.shop().dataMutex);
    EXPECT_TRUE(t.shop().journal->Checkpoint(lock, t.shop()));
  }
  EXPECT_FALSE(TickAt(15, 11, 0));
  files.FullUnder({});
  EXPECT_TRUE(TickAt(15, 12, 0));
}

TEST(ShopCheck, OpensAnOlderCopyWithoutWritingToIt) {
  TempShop t;
  t.films = {test::Film(1, "ONE")};
  t.clock.Set(2026, 12, 15);
  t.Write();
  std::filesystem::remove(t.dir() / "bun4.dat");
  const auto before = Snapshot(t, t.dir());
  // Days later: start-up would roll the day over and create the log; none of it reaches the copy.
  t.clock.Set(2027, 1, 20);
  EXPECT_EQ(CheckShopCopy(t.dir(), t.clock), std::nullopt);
  EXPECT_EQ(Snapshot(t, t.dir()), before);

  std::filesystem::remove(t.dir() / "member.dat");
  EXPECT_EQ(CheckShopCopy(t.dir(), t.clock), "Data file member.dat not present in Opendata.");
  EXPECT_EQ(CheckShopCopy(t.dir() / "none", t.clock),
            "No such directory: " + (t.dir() / "none").string());
}

TEST(BackupSettingsFile, KeepsWhatWasSavedAndDefaultsWhatDoesNotRead) {
  TempShop t;
  t.Write();
  EXPECT_FALSE(LoadBackupSettings(PosixFiles(), t.dir()).On());
  const BackupSettings saved{"/mnt/backup disk/kavendo", 6, 48};
  ASSERT_TRUE(SaveBackupSettings(PosixFiles(), t.dir(), saved));
  EXPECT_EQ(LoadBackupSettings(PosixFiles(), t.dir()), saved);
  t.WriteFile("backup.cfg", "directory=x\nhours=9999\nkeep=-1\n");
  EXPECT_EQ(LoadBackupSettings(PosixFiles(), t.dir()), (BackupSettings{"x", 0, 24}));
}

}  // namespace
}  // namespace kv::store
