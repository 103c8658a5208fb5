// The commit journal: its entries and their torn ends, generations and damaged journals, replay at
// start with its log lines, commits seen by readers before their slots are written, shared syncs,
// and writes that bypass it.
#include "store/journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "store/commit.h"
#include "store/config.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "support/crash_runs.h"
#include "support/faulty_file_system.h"
#include "support/film_file_probe.h"
#include "support/gate.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

using store::CommitResult;
using store::DataLock;
using store::JournalEntry;
using store::RecordFile;

// A journal a checkpoint cleared: nothing, or zeros kept as room for the next entries.
::testing::AssertionResult HoldsNoEntry(const std::string& journal) {
  const auto at = journal.find_first_not_of('\0');
  if (at == std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "journal.dat of " << journal.size() << " bytes holds a byte other than zero at " << at;
}

std::string Bytes(const store::FilmRecord& f) {
  return std::string(reinterpret_cast<const char*>(&f), sizeof f);
}

JournalEntry Entry(std::uint64_t seq, std::int64_t slot, std::string_view title,
                   std::uint64_t generation = 0) {
  JournalEntry e;
  e.seq = seq;
  e.generation = generation;
  e.images.push_back({RecordFile::Film, slot, Bytes(Film(slot + 1, title))});
  e.config.push_back({80, std::string("\x01\x02\x03\x04", 4)});
  return e;
}

TEST(JournalEntries, OnlyWholeUndamagedEntriesAreRead) {
  const std::string first = store::EncodeJournalEntry(Entry(1, 0, "ONE"));
  const std::string second = store::EncodeJournalEntry(Entry(2, 1, "TWO"));
  const std::string both = first + second;

  auto scan = store::ScanJournal(both, 0);
  auto& entries = scan.entries;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(scan.validBytes, both.size());
  EXPECT_FALSE(scan.damaged);
  EXPECT_EQ(entries[1].images.at(0).slot, 1);
  EXPECT_EQ(entries[1].images.at(0).bytes, Bytes(Film(2, "TWO")));
  EXPECT_EQ(entries[1].config.at(0).offset, 80);

  // A crash can cut the second entry anywhere: the first is kept, the rest dropped.
  for (std::size_t cut = first.size(); cut < both.size(); ++cut) {
    scan = store::ScanJournal(std::string_view(both).substr(0, cut), 0);
    ASSERT_EQ(scan.entries.size(), 1u) << cut;
    EXPECT_EQ(scan.validBytes, first.size());
    EXPECT_FALSE(scan.damaged) << cut;
  }
  // A damaged byte anywhere in the last entry ends the journal there; in an entry with a
  // complete one after it, it marks the journal damaged.
  const std::string third = store::EncodeJournalEntry(Entry(3, 0, "THREE"));
  for (std::size_t at : {std::size_t{3}, std::size_t{30}, first.size() - 1}) {
    std::string damaged = both;
    damaged[first.size() + at] ^= 0x40;
    EXPECT_EQ(store::ScanJournal(damaged, 0).entries.size(), 1u) << at;
    EXPECT_FALSE(store::ScanJournal(damaged, 0).damaged) << at;
    EXPECT_TRUE(store::ScanJournal(damaged + third, 0).damaged) << at;
  }
  // Only the entries of the generation asked for count, and they must follow on.
  EXPECT_TRUE(store::ScanJournal(second + first, 0).damaged);
  EXPECT_TRUE(store::ScanJournal(first, 1).entries.empty());
  EXPECT_FALSE(store::ScanJournal(first, 1).damaged);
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
  // journal.dat holds `count` entries of kv.cfg's generation, undamaged, and only zeros after.
  void ExpectEntriesThenZeros(std::size_t count) const {
    const std::string journal = Journal();
    const store::JournalScan scan =
        store::ScanJournal(journal, store::JournalGeneration(t.ReadConfig()));
    EXPECT_FALSE(scan.damaged);
    EXPECT_EQ(scan.entries.size(), count);
    EXPECT_TRUE(HoldsNoEntry(journal.substr(scan.validBytes)));
  }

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
  EXPECT_EQ(store::ScanJournal(Journal(), store::JournalGeneration(t.ReadConfig())).entries.size(),
            1u);

  // A crash now: the next start takes the figures from the journal.
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 11.0f);
  EXPECT_FLOAT_EQ(t.ReadConfig().takingsToday, 11.0f);
  EXPECT_TRUE(HoldsNoEntry(Journal()));

  EXPECT_EQ(Rename("ALIEN 3", 2.0f), CommitResult::Committed);
  {
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::SaveConfig(lock, t.shop()));
  }
  EXPECT_TRUE(HoldsNoEntry(Journal()));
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
  EXPECT_TRUE(HoldsNoEntry(Journal()));
}

TEST_F(JournalShop, AJournalThatCannotBeReplayedStopsTheStart) {
  t.Write();
  t.WriteFile("journal.dat", store::EncodeJournalEntry(Entry(1, 0, "ALIENS")));
  std::filesystem::remove(t.dir() / "film.dat");
  t.ui.ExpectMessage("Unable to replay journal.dat in Opendata.", "Fatal error");
  EXPECT_FALSE(t.OpenAsIs());
  EXPECT_NE(Journal(), "");  // kept for a start once the file is back
}

TEST_F(JournalShop, ADamagedJournalStopsTheStartAndIsKeptForTheOperator) {
  const std::string one = store::EncodeJournalEntry(Entry(1, 0, "ONE"));
  const std::string two = store::EncodeJournalEntry(Entry(2, 1, "TWO"));
  const std::string three = store::EncodeJournalEntry(Entry(3, 0, "THREE"));
  std::string flipped = two;
  flipped[20] ^= 0x01;  // a bit of its checksum
  const struct Case {
    const char* name;
    std::string journal;
  } cases[] = {
      {"a damaged entry between complete ones", one + flipped + three},
      {"an entry out of order", one + three + two},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempShop s;
    s.films = t.films;
    s.members = t.members;
    s.config = t.config;
    s.Write();
    const std::string films = s.ReadFile("film.dat"), config = s.ReadFile("kv.cfg");
    s.WriteFile("journal.dat", c.journal);
    const std::string copy = "journal.dat.damaged-20261215-1030";
    s.ui.ExpectMessage("Data file journal.dat damaged in Opendata. A copy is kept as " + copy +
                           "; journal.dat is left as it is until it is put right or moved away.",
                       "Fatal error");
    EXPECT_FALSE(s.OpenAsIs());
    s.ui.Verify();
    EXPECT_EQ(s.ReadFile("journal.dat"), c.journal);
    EXPECT_EQ(s.ReadFile(copy), c.journal);
    EXPECT_EQ(s.ReadFile("film.dat"), films);
    EXPECT_EQ(s.ReadFile("kv.cfg"), config);
  }
}

// An entry applies only to the kv.cfg it followed: one of an earlier journal, or a whole old
// journal put back over newer files, never changes anything.
TEST_F(JournalShop, EntriesOfAnotherGenerationAreNeverApplied) {
  {
    SCOPED_TRACE("an older generation's entry with a higher number");
    TempShop s;
    s.films = t.films;
    store::SetJournalGeneration(s.config, 5);
    s.Write();
    s.WriteFile("journal.dat", store::EncodeJournalEntry(Entry(9, 0, "NEVER", 4)) +
                                   store::EncodeJournalEntry(Entry(1, 1, "BRAZIL 2", 5)));
    ASSERT_TRUE(s.OpenAsIs());
    EXPECT_EQ(s.ReadFilm(0).title.View(), "ALIEN");
    EXPECT_EQ(s.ReadFilm(1).title.View(), "BRAZIL 2");
    EXPECT_EQ(store::JournalGeneration(s.ReadConfig()), 6u);
    EXPECT_TRUE(HoldsNoEntry(s.ReadFile("journal.dat")));
  }
  {
    SCOPED_TRACE("an old journal.dat put back over newer files");
    ASSERT_TRUE(t.Open());
    ASSERT_EQ(Rename("ALIENS"), CommitResult::Committed);
    const std::string old = Journal();
    ASSERT_NE(old, "");
    {
      DataLock lock(t.shop().dataMutex);
      ASSERT_TRUE(store::SaveConfig(lock, t.shop()));
    }
    ASSERT_EQ(Rename("ALIEN 3", 2.0f), CommitResult::Committed);
    {
      DataLock lock(t.shop().dataMutex);
      ASSERT_TRUE(store::SaveConfig(lock, t.shop()));
    }
    t.WriteFile("journal.dat", old);
    ASSERT_TRUE(t.OpenAsIs());
    EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIEN 3");
    EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 13.0f);
  }
}

// A file system whose syncs wait at the gate until the test lets them go.
class HeldSyncs : public store::PosixFileSystem {
 public:
  bool Sync(int handle) override {
    gate.Pass();
    return PosixFileSystem::Sync(handle);
  }
  Gate gate;
};

TEST_F(JournalShop, ReadersSeeACommitWhileItsSyncRuns) {
  HeldSyncs held;
  t.files = &held;
  ASSERT_TRUE(t.Open());
  const std::string onDisk = Bytes(t.ReadFilm(0));
  std::thread committer([&] { EXPECT_EQ(Rename("ALIENS"), CommitResult::Committed); });
  EXPECT_TRUE(held.gate.WaitFor(1));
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
  held.gate.Open();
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
  EXPECT_TRUE(HoldsNoEntry(Journal()));
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_EQ(t.ReadFilm(0).title.View(), "AMENDED");
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 11.0f);
}

// The images of side-by-side slots go to the file in one write; when it fails they all stay
// with the journal, seen by readers, and the checkpoint writes them.
TEST_F(JournalShop, SideBySideSlotsAreWrittenTogether) {
  FilmFileProbe disk;
  t.files = &disk;
  t.films = {Film(1, "A"), Film(2, "B"), Film(3, "C"), Film(4, "D"), Film(5, "E")};
  ASSERT_TRUE(t.Open());
  auto commit = [&](const std::string& suffix) {
    DataLock lock(t.shop().dataMutex);
    store::Commit c(t.shop());
    for (int slot : {3, 0, 4, 1})
      c.Film(slot, Film(slot + 1, std::string(1, static_cast<char>('A' + slot)) + suffix));
    c.Figures(t.shop().config);
    return c.Apply(lock);
  };
  disk.writeSizes.clear();
  ASSERT_EQ(commit("1"), CommitResult::Committed);
  constexpr std::size_t kFilm = sizeof(store::FilmRecord);
  EXPECT_EQ(disk.writeSizes, (std::vector<std::size_t>{2 * kFilm, 2 * kFilm}));
  for (int slot : {0, 1, 3, 4})
    EXPECT_EQ(t.ReadFilm(slot).title.Str(), std::string(1, static_cast<char>('A' + slot)) + "1");
  EXPECT_EQ(t.ReadFilm(2).title.View(), "C");

  disk.failLongWrites = true;
  ASSERT_EQ(commit("2"), CommitResult::Committed);
  EXPECT_EQ(t.ReadFilm(0).title.View(), "A1");  // not yet in the file
  {
    DataLock lock(t.shop().dataMutex);
    store::FilmRecord film;
    ASSERT_TRUE(store::ReadFilmSlot(lock, t.shop(), 4, film));
    EXPECT_EQ(film.title.View(), "E2");
    disk.failLongWrites = false;
    ASSERT_TRUE(store::SaveConfig(lock, t.shop()));
  }
  for (int slot : {0, 1, 3, 4})
    EXPECT_EQ(t.ReadFilm(slot).title.Str(), std::string(1, static_cast<char>('A' + slot)) + "2");
  EXPECT_TRUE(HoldsNoEntry(Journal()));
}

TEST_F(JournalShop, FailuresBeforeTheJournalIsSyncedChangeNothing) {
  FaultyFileSystem disk;
  t.files = &disk;
  ASSERT_TRUE(t.Open());
  const std::string films = t.ReadFile("film.dat"), log = t.ReadFile("bun4.dat");

  disk.FailWrite(1);  // the journal entry
  EXPECT_EQ(Rename("ALIENS"), CommitResult::NotWritten);
  // A log that cannot be opened: nothing is journaled.
  std::filesystem::rename(t.dir() / "bun4.dat", t.dir() / "bun4.kept");
  std::filesystem::create_directory(t.dir() / "bun4.dat");
  EXPECT_EQ(Rename("ALIENS"), CommitResult::LogNotWritten);
  std::filesystem::remove(t.dir() / "bun4.dat");
  std::filesystem::rename(t.dir() / "bun4.kept", t.dir() / "bun4.dat");
  disk.SpaceLeft(100);  // part of the entry fits
  EXPECT_EQ(Rename("ALIENS"), CommitResult::NotWritten);
  disk.Reset();
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 10.0f);
  EXPECT_EQ(t.ReadFile("film.dat"), films);
  EXPECT_EQ(t.ReadFile("bun4.dat"), log);
  EXPECT_TRUE(HoldsNoEntry(Journal()));
  {
    DataLock lock(t.shop().dataMutex);
    store::FilmRecord film;
    ASSERT_TRUE(store::ReadFilmSlot(lock, t.shop(), 0, film));
    EXPECT_EQ(film.title.View(), "ALIEN");
  }

  // A failed sync is made good by writing everything out: the commit still stands.
  disk.FailSync(1);
  EXPECT_EQ(Rename("ALIENS"), CommitResult::Committed);
  EXPECT_TRUE(HoldsNoEntry(Journal()));
  EXPECT_FLOAT_EQ(t.ReadConfig().takingsToday, 11.0f);
}

// The journal stays open between commits and its end is known without asking the disk: an
// entry cut short is taken back, and the next one goes where it began.
TEST_F(JournalShop, AnEntryCutShortIsTakenBackAndTheNextTakesItsPlace) {
  FaultyFileSystem disk;
  t.files = &disk;
  ASSERT_TRUE(t.Open());
  ASSERT_EQ(Rename("ALIENS"), CommitResult::Committed);
  const std::string first = Journal();
  const std::size_t firstEnd =
      store::ScanJournal(first, store::JournalGeneration(t.ReadConfig())).validBytes;
  ASSERT_GT(firstEnd, 0u);
  disk.SpaceLeft(10);
  EXPECT_EQ(Rename("ALIEN 3"), CommitResult::NotWritten);
  EXPECT_EQ(Journal(), first.substr(0, firstEnd));
  disk.Reset();
  EXPECT_EQ(Rename("ALIEN 4"), CommitResult::Committed);
  ExpectEntriesThenZeros(2);
  // Started again as after a crash: both commits replay, the lost one nowhere.
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIEN 4");
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 12.0f);
  const std::string log = t.ReadFile("bun4.dat");
  std::size_t lines = 0;
  for (auto at = log.find("renamed"); at != std::string::npos; at = log.find("renamed", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << log;
}

// The journal keeps its blocks: a checkpoint clears it with zeros, and the entries after it go
// into that room, where a handle opened afresh finds them too and the replay reads them all.
TEST_F(JournalShop, EntriesGoIntoTheRoomAClearedJournalKeeps) {
  ASSERT_TRUE(t.Open());
  ASSERT_EQ(Rename("ALIENS"), CommitResult::Committed);
  const std::size_t room = Journal().size();
  EXPECT_GT(room,
            store::ScanJournal(Journal(), store::JournalGeneration(t.ReadConfig())).validBytes);
  {
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::SaveConfig(lock, t.shop()));
  }
  EXPECT_TRUE(HoldsNoEntry(Journal()));
  EXPECT_EQ(Journal().size(), room);

  ASSERT_EQ(Rename("ALIEN 3", 2.0f), CommitResult::Committed);
  {
    DataLock lock(t.shop().dataMutex);
    t.shop().keptFiles.ForgetAll();  // the next entry goes through a handle opened afresh
  }
  ASSERT_EQ(Rename("ALIEN 4", 3.0f), CommitResult::Committed);
  EXPECT_EQ(Journal().size(), room);
  ExpectEntriesThenZeros(2);

  // Started again as after a crash: both replay.
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIEN 4");
  EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 16.0f);
  // A cleared journal is left as it is by the start, and its room is used again.
  ASSERT_EQ(Rename("ALIEN 5"), CommitResult::Committed);
  {
    DataLock lock(t.shop().dataMutex);
    ASSERT_TRUE(store::SaveConfig(lock, t.shop()));
  }
  const std::size_t kept = Journal().size();
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_EQ(Journal().size(), kept);
  ASSERT_EQ(Rename("ALIEN 6"), CommitResult::Committed);
  EXPECT_EQ(Journal().size(), kept);
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIEN 6");
}

// A commit with its log line, cut at any write or sync and the shop opened again: the rename, the
// takings and the line are there together, the line once, or none of them is.
TEST(JournalCrash, ACommitAndItsLogLineAtEveryCut) {
  const std::string line = "\r\n10:30 15/12/2026  renamed\r\n";
  auto open = [](TempShop& s) {
    s.films = {Film(1, "ALIEN"), Film(2, "BRAZIL")};
    s.config.takingsToday = 10.0f;
    ASSERT_TRUE(s.Open());
  };
  auto commit = [&](TempShop& s) {
    DataLock lock(s.shop().dataMutex);
    store::ConfigRecord figures = s.shop().config;
    figures.takingsToday += 1.0f;
    store::Commit c(s.shop());
    c.Film(0, Film(1, "ALIENS"));
    c.Figures(figures);
    c.Log(line);
    return c.Apply(lock) == CommitResult::Committed;
  };
  auto expectWholeOrNothing = [&](TempShop& s, const CutRun& run) {
    const bool applied = s.ReadFilm(0).title.View() == "ALIENS";
    if (run.acknowledged) {
      EXPECT_TRUE(applied) << "acknowledged, then lost";
    }
    EXPECT_FLOAT_EQ(s.shop().config.takingsToday, applied ? 11.0f : 10.0f);
    const std::string log = s.ReadFile("bun4.dat");
    std::size_t lines = 0;
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, applied ? 1u : 0u) << log;
  };
  CutRun clean;
  {
    TempShop s;
    clean = RunWithCut(s, Cut::FailWrite, 0, open, commit);
    ASSERT_TRUE(clean.acknowledged);
    expectWholeOrNothing(s, clean);
  }
  ForEveryCut(clean, [&](Cut cut, int n) {
    TempShop s;
    const CutRun run = RunWithCut(s, cut, n, open, commit);
    expectWholeOrNothing(s, run);
    // A second start finds nothing more to do.
    ASSERT_TRUE(s.OpenAsIs());
    expectWholeOrNothing(s, run);
  });
}

}  // namespace
}  // namespace kv::test
