// The commit journal: its entries and their torn ends, replay at start, commits seen by readers
// before their slots are written, shared syncs, and writes that bypass it.
#include "store/journal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "store/commit.h"
#include "store/config.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "support/faulty_file_system.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

using store::CommitResult;
using store::DataLock;
using store::JournalEntry;
using store::RecordFile;

std::string Bytes(const store::FilmRecord& f) {
  return std::string(reinterpret_cast<const char*>(&f), sizeof f);
}

JournalEntry Entry(std::uint64_t seq, std::int64_t slot, std::string_view title) {
  JournalEntry e;
  e.seq = seq;
  e.images.push_back({RecordFile::Film, slot, Bytes(Film(slot + 1, title))});
  e.config.push_back({80, std::string("\x01\x02\x03\x04", 4)});
  return e;
}

TEST(JournalEntries, OnlyWholeUndamagedEntriesAreRead) {
  const std::string first = store::EncodeJournalEntry(Entry(1, 0, "ONE"));
  const std::string second = store::EncodeJournalEntry(Entry(2, 1, "TWO"));
  const std::string both = first + second;

  std::size_t valid = 0;
  auto entries = store::DecodeJournal(both, &valid);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(valid, both.size());
  EXPECT_EQ(entries[1].images.at(0).slot, 1);
  EXPECT_EQ(entries[1].images.at(0).bytes, Bytes(Film(2, "TWO")));
  EXPECT_EQ(entries[1].config.at(0).offset, 80);

  // A crash can cut the second entry anywhere: the first is kept, the rest dropped.
  for (std::size_t cut = first.size(); cut < both.size(); ++cut) {
    entries = store::DecodeJournal(std::string_view(both).substr(0, cut), &valid);
    ASSERT_EQ(entries.size(), 1u) << cut;
    EXPECT_EQ(valid, first.size());
  }
  // A damaged byte anywhere in an entry ends the journal there.
  for (std::size_t at : {std::size_t{3}, std::size_t{30}, first.size() - 1}) {
    std::string damaged = both;
    damaged[first.size() + at] ^= 0x40;
    EXPECT_EQ(store::DecodeJournal(damaged).size(), 1u) << at;
  }
  // An entry that does not follow on (left behind by an earlier journal) ends it too.
  EXPECT_EQ(store::DecodeJournal(second + first).size(), 1u);
}

TEST(JournalEntries, ConfigChangesCarryEveryChangedByte) {
  store::ConfigRecord before{}, after{};
  std::memset(&before, 0, sizeof before);
  after = before;
  after.takingsToday = 12.5f;
  after.rentalsLog[0] = 7;
  after.counters[60] = 3;
  after.options[199] = 9;  // the very last bytes
  const auto runs = store::ConfigChanges(before, after);
  EXPECT_LT(runs.size(), 5u);
  std::size_t carried = 0;
  for (const auto& r : runs) carried += r.bytes.size();
  EXPECT_LT(carried, 64u);
  store::ConfigRecord rebuilt = before;
  store::ApplyConfigRuns(rebuilt, runs);
  EXPECT_EQ(std::memcmp(&rebuilt, &after, sizeof after), 0);
  EXPECT_TRUE(store::ConfigChanges(after, after).empty());
}

class JournalShop : public ::testing::Test {
 protected:
  void SetUp() override {
    t.films = {Film(1, "ALIEN"), Film(2, "BRAZIL")};
    t.members = {Member(100, "SMITH")};
    t.config.takingsToday = 10.0f;
  }
  // A commit renaming film 1 and adding `takings`; the lock is held throughout.
  CommitResult Rename(std::string_view title, float takings = 1.0f) {
    DataLock lock(t.shop().dataMutex);
    store::FilmRecord film = Film(1, title);
    store::ConfigRecord figures = t.shop().config;
    figures.takingsToday += takings;
    store::Commit commit(t.shop());
    commit.Film(0, film);
    commit.Figures(figures);
    commit.Log("\r\nrenamed\r\n");
    return commit.Apply(lock);
  }
  std::string Journal() const { return t.ReadFile("journal.dat"); }

  TempShop t;
};

TEST_F(JournalShop, ACommitIsOnDiskWhenApplyAnswersAndKvCfgFollowsAtTheCheckpoint) {
  ASSERT_TRUE(t.Open());
  EXPECT_EQ(Rename("ALIENS"), CommitResult::Committed);
  EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIENS");
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 11.0f);
  EXPECT_NE(t.ReadFile("bun4.dat").find("renamed"), std::string::npos);
  // The figures are in the journal, not yet in kv.cfg.
  EXPECT_FLOAT_EQ(t.ReadConfig().takingsToday, 10.0f);
  EXPECT_EQ(store::DecodeJournal(Journal()).size(), 1u);

  // A crash now: the next start takes the figures from the journal.
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 11.0f);
  EXPECT_FLOAT_EQ(t.ReadConfig().takingsToday, 11.0f);
  EXPECT_EQ(Journal(), "");

  EXPECT_EQ(Rename("ALIEN 3", 2.0f), CommitResult::Committed);
  {
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::SaveConfig(lock, t.shop()));
  }
  EXPECT_EQ(Journal(), "");
  EXPECT_FLOAT_EQ(t.ReadConfig().takingsToday, 13.0f);
}

TEST_F(JournalShop, ReplayAtStartWritesCompleteEntriesAndDropsATornOne) {
  t.Write();
  JournalEntry e = Entry(1, 1, "BRAZIL 2");
  e.images.push_back({RecordFile::Member, 0, [] {
                        store::MemberRecord m = Member(100, "JONES");
                        return std::string(reinterpret_cast<const char*>(&m), sizeof m);
                      }()});
  const std::string torn = store::EncodeJournalEntry(Entry(2, 0, "NEVER"));
  t.WriteFile("journal.dat", store::EncodeJournalEntry(e) + torn.substr(0, torn.size() - 5));
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_EQ(t.ReadFilm(1).title.View(), "BRAZIL 2");
  EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIEN");
  EXPECT_EQ(t.ReadMember(0).lastName.View(), "JONES");
  EXPECT_EQ(t.ReadConfig().takingsToday.Get(), [] {
    float f;
    std::memcpy(&f, "\x01\x02\x03\x04", 4);
    return f;
  }());
  // The index is built from the replayed files.
  DataLock lock(t.shop().dataMutex);
  store::MemberRecord m;
  ASSERT_TRUE(
      store::ReadMemberSlot(lock, t.shop(), *store::FindMemberSlot(lock, t.shop(), 100), m));
  EXPECT_EQ(m.lastName.View(), "JONES");
  EXPECT_EQ(Journal(), "");
}

TEST_F(JournalShop, AJournalThatCannotBeReplayedStopsTheStart) {
  t.Write();
  t.WriteFile("journal.dat", store::EncodeJournalEntry(Entry(1, 0, "ALIENS")));
  std::filesystem::remove(t.dir() / "film.dat");
  t.ui.ExpectMessage("Unable to replay journal.dat in Opendata.", "Fatal error");
  EXPECT_FALSE(t.OpenAsIs());
  EXPECT_NE(Journal(), "");  // kept for a start once the file is back
}

// A file system whose syncs wait until the test lets them go.
class HeldSyncs : public store::PosixFileSystem {
 public:
  bool Sync(int handle) override {
    std::unique_lock guard(mutex_);
    ++syncs_;
    changed_.notify_all();
    changed_.wait(guard, [&] { return open_; });
    return PosixFileSystem::Sync(handle);
  }
  void WaitForSync() {
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [&] { return syncs_ > 0; });
  }
  void LetSyncsGo() {
    std::lock_guard guard(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int syncs_ = 0;
  bool open_ = false;
};

TEST_F(JournalShop, ReadersSeeACommitWhileItsSyncRuns) {
  HeldSyncs held;
  t.files = &held;
  ASSERT_TRUE(t.Open());
  const std::string onDisk = Bytes(t.ReadFilm(0));
  std::thread committer([&] { EXPECT_EQ(Rename("ALIENS"), CommitResult::Committed); });
  held.WaitForSync();
  {
    // The lock is free while the journal is synced; the slot on disk is not yet written.
    DataLock lock(t.shop().dataMutex);
    store::FilmRecord film;
    ASSERT_TRUE(store::ReadFilmSlot(lock, t.shop(), 0, film));
    EXPECT_EQ(film.title.View(), "ALIENS");
    EXPECT_EQ(Bytes(t.ReadFilm(0)), onDisk);
    auto reader = store::FilmSlotReader::Open(lock, t.shop());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(reader->Read(0, film));
    EXPECT_EQ(film.title.View(), "ALIENS");
    // A run read straight from the file sees the committed image too, and stops at its end.
    const auto slots = static_cast<std::int64_t>(t.ReadFile("film.dat").size() / sizeof film);
    std::vector<store::FilmRecord> run(static_cast<std::size_t>(slots) + 1);
    ASSERT_TRUE(reader->ReadRun(0, slots, run.data()));
    EXPECT_EQ(run[0].title.View(), "ALIENS");
    EXPECT_FALSE(reader->ReadRun(0, slots + 1, run.data()));
  }
  held.LetSyncsGo();
  committer.join();
  EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIENS");
}

// Counts syncs, each taking a little while, as a disk's do.
class SlowSyncs : public store::PosixFileSystem {
 public:
  bool Sync(int handle) override {
    ++syncs;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return PosixFileSystem::Sync(handle);
  }
  std::atomic<int> syncs{0};
};

TEST_F(JournalShop, ConcurrentCommitsShareSyncs) {
  SlowSyncs disk;
  t.files = &disk;
  t.films.clear();
  for (int n = 1; n <= 8; ++n) t.films.push_back(Film(n, "FILM"));
  ASSERT_TRUE(t.Open());
  disk.syncs = 0;
  constexpr int kThreads = 8, kEach = 10;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; k < kEach; ++k) {
        DataLock lock(t.shop().dataMutex);
        store::Commit commit(t.shop());
        commit.Film(i, Film(i + 1, "TAKE " + std::to_string(k)));
        store::ConfigRecord figures = t.shop().config;
        figures.takingsToday += 1.0f;
        commit.Figures(figures);
        EXPECT_EQ(commit.Apply(lock), CommitResult::Committed);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 10.0f + kThreads * kEach);
  EXPECT_LT(disk.syncs.load(), kThreads * kEach / 2);
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(t.ReadFilm(i).title.View(), "TAKE 9");
  // After a crash every acknowledged figure is there.
  t.files = nullptr;
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 10.0f + kThreads * kEach);
}

TEST_F(JournalShop, AWriteBypassingTheJournalIsNotUndoneByAReplay) {
  ASSERT_TRUE(t.Open());
  ASSERT_EQ(Rename("ALIENS"), CommitResult::Committed);
  {
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::WriteFilmSlot(lock, t.shop(), 0, Film(1, "AMENDED")));
  }
  EXPECT_EQ(Journal(), "");
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_EQ(t.ReadFilm(0).title.View(), "AMENDED");
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 11.0f);
}

TEST_F(JournalShop, FailuresBeforeTheJournalIsSyncedChangeNothing) {
  FaultyFileSystem disk;
  t.files = &disk;
  ASSERT_TRUE(t.Open());
  const std::string films = t.ReadFile("film.dat"), log = t.ReadFile("bun4.dat");

  disk.FailWrite(1);  // the journal entry
  EXPECT_EQ(Rename("ALIENS"), CommitResult::NotWritten);
  disk.FailWrite(2);  // the log entry: the journal entry is taken back
  EXPECT_EQ(Rename("ALIENS"), CommitResult::LogNotWritten);
  disk.Reset();
  disk.SpaceLeft(100);  // part of the entry fits
  EXPECT_EQ(Rename("ALIENS"), CommitResult::NotWritten);
  disk.Reset();
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 10.0f);
  EXPECT_EQ(t.ReadFile("film.dat"), films);
  EXPECT_EQ(t.ReadFile("bun4.dat"), log);
  EXPECT_EQ(Journal(), "");
  {
    DataLock lock(t.shop().dataMutex);
    store::FilmRecord film;
    ASSERT_TRUE(store::ReadFilmSlot(lock, t.shop(), 0, film));
    EXPECT_EQ(film.title.View(), "ALIEN");
  }

  // A failed sync is made good by writing everything out: the commit still stands.
  disk.FailSync(1);
  EXPECT_EQ(Rename("ALIENS"), CommitResult::Committed);
  EXPECT_EQ(Journal(), "");
  EXPECT_FLOAT_EQ(t.ReadConfig().takingsToday, 11.0f);
}

}  // namespace
}  // namespace kv::test
