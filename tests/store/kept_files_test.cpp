// The shop's data files kept open between accesses: a file replaced or removed, through the
// shop's own file system or behind its back, is not read or written stale, and no descriptor is
// left behind.
#include "store/kept_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/commit.h"
#include "store/config.h"
#include "store/data_file.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

using namespace std::chrono_literals;
using store::DataLock;

std::string FilmBytes(const std::vector<store::FilmRecord>& films) {
  return std::string(reinterpret_cast<const char*>(films.data()),
                     films.size() * sizeof(store::FilmRecord));
}

// As another program replaces a file: written beside it and renamed over it.
void ReplaceBehindTheShop(const TempShop& t, const std::string& name, const std::string& bytes) {
  t.WriteFile(name + ".new", bytes);
  std::filesystem::rename(t.dir() / (name + ".new"), t.dir() / name);
}

std::string TitleAt(TempShop& t, std::int64_t slot) {
  DataLock lock(t.shop().dataMutex);
  store::FilmRecord film{};
  if (!store::ReadFilmSlot(lock, t.shop(), slot, film)) return "(unreadable)";
  return std::string(film.title.View());
}

void RecheckReadsEvery(TempShop& t, std::chrono::steady_clock::duration interval) {
  DataLock lock(t.shop().dataMutex);
  t.shop().keptFiles.RecheckEvery(interval);
}

int OpenDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

TEST(KeptFiles, AFileReplacedBehindTheShopsBackIsNotReadOrWrittenStale) {
  TempShop t;
  t.films = {Film(1, "ALIEN"), Film(2, "BRAZIL")};
  ASSERT_TRUE(t.Open());
  RecheckReadsEvery(t, 0s);
  EXPECT_EQ(TitleAt(t, 0), "ALIEN");  // film.dat is kept open from here on

  ReplaceBehindTheShop(t, "film.dat", FilmBytes({Film(1, "ALIENS"), Film(2, "BRAZIL")}));
  EXPECT_EQ(TitleAt(t, 0), "ALIENS");

  // A read may trust the kept file a while; a write never does, so it lands in the new file.
  RecheckReadsEvery(t, 1h);
  ReplaceBehindTheShop(t, "film.dat", FilmBytes({Film(1, "ALIEN 3"), Film(2, "BRAZIL")}));
  {
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::WriteFilmSlot(lock, t.shop(), 1, Film(2, "BRAZIL 2")));
  }
  EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIEN 3");
  EXPECT_EQ(t.ReadFilm(1).title.View(), "BRAZIL 2");
  EXPECT_EQ(TitleAt(t, 0), "ALIEN 3");

  // A file taken away cannot be read, as when every access opened it.
  RecheckReadsEvery(t, 0s);
  std::filesystem::remove(t.dir() / "film.dat");
  EXPECT_EQ(TitleAt(t, 0), "(unreadable)");
  {
    DataLock lock(t.shop().dataMutex);
    EXPECT_FALSE(store::WriteFilmSlot(lock, t.shop(), 1, Film(2, "BRAZIL 3")));
    EXPECT_FALSE(store::FilmSlotReader::Open(lock, t.shop()).has_value());
  }
}

// A replacement through the shop's own file system is seen at once, however long reads trust
// the kept file: the log's roll, a whole-file write, a removal.
TEST(KeptFiles, AReplacementByTheShopItselfIsSeenAtOnce) {
  TempShop t;
  t.films = {Film(1, "ALIEN"), Film(2, "BRAZIL")};
  ASSERT_TRUE(t.Open());
  RecheckReadsEvery(t, 1h);
  EXPECT_EQ(TitleAt(t, 1), "BRAZIL");
  const std::string bytes = FilmBytes({Film(1, "ALIEN"), Film(2, "BRAZIL 2")});
  ASSERT_TRUE(
      store::WriteWholeFile(t.shop().files, t.dir(), "film.dat", bytes.data(), bytes.size()));
  EXPECT_EQ(TitleAt(t, 1), "BRAZIL 2");

  // The log moved aside and a new one begun: lines go to the new one.
  {
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::AppendLog(lock, t.shop(), "one\r\n"));
    ASSERT_TRUE(t.shop().files.Rename(t.dir() / "bun4.dat", t.dir() / "bun2.dat"));
    ASSERT_TRUE(store::AppendLog(lock, t.shop(), "two\r\n"));
  }
  EXPECT_EQ(t.ReadFile("bun4.dat"), "two\r\n");
  EXPECT_NE(t.ReadFile("bun2.dat").find("one\r\n"), std::string::npos);

  ASSERT_TRUE(t.shop().files.Remove(t.dir() / "film.dat"));
  EXPECT_EQ(TitleAt(t, 1), "(unreadable)");
}

// The real file system, counting the look-ups of a name.
class CountingFiles : public store::PosixFileSystem {
 public:
  std::optional<store::FileId> IdOf(const std::filesystem::path& path) override {
    ++lookUps;
    return PosixFileSystem::IdOf(path);
  }
  using PosixFileSystem::IdOf;
  int lookUps = 0;
};

// The directory's names are watched: holdings in which no name changed look none up, and a
// change by another program, even of the directory itself, is still seen at the next holding.
TEST(KeptFiles, NamesAreLookedUpOnlyWhenTheDirectorySawAChange) {
  CountingFiles files;
  TempShop t;
  t.files = &files;
  t.films = {Film(1, "ALIEN"), Film(2, "BRAZIL")};
  ASSERT_TRUE(t.Open());
  EXPECT_EQ(TitleAt(t, 0), "ALIEN");
  {
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::WriteFilmSlot(lock, t.shop(), 1, Film(2, "BRAZIL 2")));
  }
  files.lookUps = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(TitleAt(t, 1), "BRAZIL 2");
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::WriteFilmSlot(lock, t.shop(), 0, Film(1, "ALIEN " + std::to_string(i))));
  }
  EXPECT_EQ(files.lookUps, 0);

  ReplaceBehindTheShop(t, "film.dat", FilmBytes({Film(1, "ALIENS"), Film(2, "BRAZIL")}));
  EXPECT_EQ(TitleAt(t, 0), "ALIENS");
  EXPECT_GT(files.lookUps, 0);

  // The whole directory moved aside and another put in its place.
  const std::filesystem::path aside = t.dir().string() + ".aside";
  std::filesystem::rename(t.dir(), aside);
  std::filesystem::copy(aside, t.dir());
  std::filesystem::remove_all(aside);
  ReplaceBehindTheShop(t, "film.dat", FilmBytes({Film(1, "ALIEN 3"), Film(2, "BRAZIL")}));
  EXPECT_EQ(TitleAt(t, 0), "ALIEN 3");
  {
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::WriteFilmSlot(lock, t.shop(), 1, Film(2, "BRAZIL 3")));
  }
  EXPECT_EQ(t.ReadFilm(1).title.View(), "BRAZIL 3");
  // And the new directory is watched in turn.
  files.lookUps = 0;
  EXPECT_EQ(TitleAt(t, 0), "ALIEN 3");
  EXPECT_EQ(TitleAt(t, 1), "BRAZIL 3");
  EXPECT_EQ(files.lookUps, 0);
}

TEST(KeptFiles, NoDescriptorIsLeftBehind) {
  const int before = OpenDescriptors();
  {
    TempShop t;
    t.films = {Film(1, "ALIEN"), Film(2, "BRAZIL")};
    t.members = {Member(100, "SMITH")};
    ASSERT_TRUE(t.Open());
    int most = 0;
    for (int i = 0; i < 20; ++i) {
      DataLock lock(t.shop().dataMutex);
      store::FilmRecord film{};
      ASSERT_TRUE(store::ReadFilmSlot(lock, t.shop(), i % 2, film));
      store::Commit commit(t.shop());
      commit.Film(0, Film(1, "ALIEN " + std::to_string(i)));
      commit.Member(0, Member(100, "SMITH"));
      commit.Log("\r\nchanged\r\n");
      ASSERT_EQ(commit.Apply(lock), store::CommitResult::Committed);
      if (i % 5 == 4) {
        // Replaced through the shop, and behind its back.
        const std::string bytes = t.ReadFile("member.dat");
        ASSERT_TRUE(store::WriteWholeFile(t.shop().files, t.dir(), "member.dat", bytes.data(),
                                          bytes.size()));
        ReplaceBehindTheShop(t, "film.dat", t.ReadFile("film.dat"));
        ASSERT_TRUE(store::SaveConfig(lock, t.shop()));
      }
      auto reader = store::FilmSlotReader::Open(lock, t.shop());
      ASSERT_TRUE(reader.has_value());
      most = std::max(most, OpenDescriptors());
    }
    // The record files, the log and the journal at most.
    EXPECT_LE(most, before + 6);
    EXPECT_EQ(TitleAt(t, 0), "ALIEN 19");
    ASSERT_TRUE(t.OpenAsIs());
    EXPECT_EQ(TitleAt(t, 0), "ALIEN 19");
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace kv::test
