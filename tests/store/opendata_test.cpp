/*
 * Exercises the start of the shop against real files in a temporary directory: refusal of bad
 * files, defaults, indexes, log roll-over and the new-day rollover. Each case lays down a
 * configuration and data files, queues the questions or messages it expects, opens the shop, and
 * then checks both the shop in memory and the bytes left on disk. Expectations are queued before
 * the opening, and files damaged or replaced by hand are changed after the fixture has written its
 * own. The rollover cases share a fixture filled with recognisable figures, so that a value found
 * in the wrong place shows how far it moved.
 */
#include "store/opendata.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "store/config.h"
#include "store/dates.h"
#include "store/index_preload.h"
#include "store/journal.h"
#include "store/record_files.h"
#include "support/crash_runs.h"
#include "support/temp_shop.h"

namespace kv::store {
namespace {

using test::Cut;
using test::CutRun;
using test::Film;
using test::Member;
using test::TempShop;

// Maps each name in the directory to its whole content, so two snapshots are equal only if no file
// was added, removed or altered. A subdirectory is noted as "<dir>" and its contents are not
// looked at.
std::map<std::string, std::string> Snapshot(const TempShop& t) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(t.dir()))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? t.ReadFile(entry.path().filename().string()) : "<dir>";
  return files;
}

// A day's book with one entry whose member text is the marker. The marker travels with the book
// when the diary moves, while dayIndex is renumbered, so the two together tell where a book came
// from and where it landed.
ReservationBook Book(int dayIndex, const std::string& marker) {
  ReservationBook b = EmptyReservationBook(dayIndex);
  b.count = 1;
  b.placeUsed[0] = 2;
  b.memberText[0] = marker;
  return b;
}

// The raw records end to end, which is the form ReadDiary takes back out of resn.dat.
std::string Diary(const std::vector<ReservationBook>& books) {
  return std::string(reinterpret_cast<const char*>(books.data()),
                     books.size() * sizeof(ReservationBook));
}

// The division drops a partial record at the end of the file, so the size of the result counts
// whole books only.
std::vector<ReservationBook> ReadDiary(const TempShop& t) {
  std::string bytes = t.ReadFile("resn.dat");
  std::vector<ReservationBook> books(bytes.size() / sizeof(ReservationBook));
  std::memcpy(books.data(), bytes.data(), books.size() * sizeof(ReservationBook));
  return books;
}

// A diary whose book n is marked "BOOK n".
std::vector<ReservationBook> MarkedDiary() {
  std::vector<ReservationBook> books;
  for (int i = 0; i < kReservationBooks; ++i) books.push_back(Book(i, "BOOK " + std::to_string(i)));
  return books;
}

TEST(Opendata, BadFilesStopTheStartWithoutChangingAnything) {
  struct Case {
    std::string file;
    std::optional<std::size_t> size;  // nothing: the file is missing
    std::string message;
  };
  // Each case spoils one file and leaves the others good, so the message can only come from that
  // file. The last member.dat size is 2907 bytes, one short of two lots of 1454. kv.cfg appears
  // only as missing, because a short one is accepted, as the next test shows.
  const Case cases[] = {
      {"film.dat", std::nullopt, "Unable to open film.dat in Opendata"},
      {"film.dat", 0, "Film.dat has no data in Opendata."},
      {"film.dat", 261, "Data file film.dat corrupt in Opendata."},
      {"member.dat", std::nullopt, "Data file member.dat not present in Opendata."},
      {"member.dat", 0, "Data file member.dat no data in Opendata."},
      {"member.dat", 1454 * 2 - 1, "Data file member.dat corrupt in Opendata."},
      {"mans.dat", std::nullopt, "Data file mans.dat not present in Opendata."},
      {"mans.dat", 0, "Data file mans.dat no data in Opendata."},
      {"mans.dat", 67, "Data file mans.dat corrupt in Opendata."},
      {"kv.cfg", std::nullopt, "Data file kv.cfg not present in Opendata."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempShop t;
    t.config.lastUseDay = 3;  // a rollover would be due, had the start gone on
    t.Write();
    std::filesystem::remove(t.dir() / "resn.dat");  // and a first run's file
    if (c.size)
      t.WriteFile(c.file, std::string(*c.size, '\x01'));
    else
      std::filesystem::remove(t.dir() / c.file);
    // Taken after the damage is done, so the comparison also proves that the missing resn.dat was
    // not created and that the rollover due was not saved.
    const auto before = Snapshot(t);
    t.ui.ExpectMessage(c.message, "Fatal error");
    EXPECT_FALSE(t.OpenAsIs());
    t.ui.Verify();
    EXPECT_EQ(Snapshot(t), before);
  }
}

TEST(Opendata, ShortConfigIsReadAsFarAsItGoes) {
  TempShop t;
  t.config.SetBandPrice(1, 275);
  t.Write();
  std::string cfg = t.ReadFile("kv.cfg");
  cfg.resize(80);  // up to and with lastUseDay
  t.WriteFile("kv.cfg", cfg);
  ASSERT_TRUE(t.OpenAsIs());
  const ConfigRecord& c = t.shop().config;
  EXPECT_EQ(c.BandPrice(1), 275);
  EXPECT_EQ(c.lastUseDay, 15);
  EXPECT_EQ(c.TakingsHistory(1), 0.0f);
  EXPECT_EQ(c.filmFormat, "VHS");        // the rest starts as a zero record
  EXPECT_EQ(t.ReadFile("kv.cfg"), cfg);  // nothing is written back at start
}

TEST(Opendata, ZeroConfigurationTakesTheStartDefaults) {
  TempShop t;
  std::memset(&t.config, 0, sizeof t.config);
  t.Write();
  // With the diary missing as well, the start counts as a first run: it takes today's day, the
  // 15th, as the last day of use and writes 30 empty books.
  std::filesystem::remove(t.dir() / "resn.dat");
  ASSERT_TRUE(t.OpenAsIs());  // a first run: no rollover, no question
  const ConfigRecord& c = t.shop().config;
  EXPECT_EQ(c.filmFormat, "VHS");
  EXPECT_EQ(c.gameFormat, "PLAY");
  EXPECT_EQ(c.OperatorName(1), "Administrator");
  EXPECT_EQ(c.OperatorName(2), "Manager");
  EXPECT_EQ(c.OperatorName(3), "Associate 3");
  EXPECT_EQ(c.OperatorName(11), "Associate 11");
  EXPECT_EQ(c.OperatorName(30), "Associate 30");
  for (int k = 1; k <= kOperators; ++k) EXPECT_EQ(c.OperatorPassword(k), "");
  EXPECT_EQ(c.operatorSetupVersion, 2);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(c.OfferTotal(k), 200);
    EXPECT_EQ(c.OfferDays(k), 2);
  }
  // The defaults for bands 10 to 18, found at index b - 10: band 12 takes prices[2], which is 125.
  // The overdue charge starts equal to the price, and band 9 below shows that the defaults begin
  // at 10.
  const int prices[] = {150, 200, 125, 100, 150, 200, 150, 200, 99};
  for (int b = 10; b <= 18; ++b) {
    EXPECT_EQ(c.BandPrice(b), prices[b - 10]);
    EXPECT_EQ(c.BandOverdue(b), prices[b - 10]);
  }
  EXPECT_EQ(c.BandPrice(9), 0);
  EXPECT_EQ(c.Setting(setting::kDefaultRentalDays), 1);
  EXPECT_EQ(c.Setting(setting::kNewSearches), 1);
  // First run: today's day, no takings, a fresh diary.
  EXPECT_EQ(c.lastUseDay, 15);
  const auto diary = ReadDiary(t);
  ASSERT_EQ(diary.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(diary[i].dayIndex, i);
    EXPECT_EQ(diary[i].count, 0);
  }
}

// Runs the defaults on a bare record, with no shop or files. A transaction number restarts at 1
// only when it is above 200000000; exactly that number is kept. Where part of a group is already
// set, the rest is left as found: the game format stays empty beside "DVD", offer 2 stays 0 beside
// offer 1's 150, and band 11 stays 0 beside band 10's 120.
TEST(Opendata, StartDefaultsKeepSetValues) {
  struct Case {
    std::int32_t found, kept;
  };
  for (Case c : {Case{200000001, 1}, Case{200000000, 200000000}, Case{77, 77}}) {
    ConfigRecord config;
    std::memset(&config, 0, sizeof config);
    config.transactionNumber = c.found;
    config.filmFormat = "DVD";
    config.operatorSetupVersion = 2;
    config.SetOperatorName(1, "BOSS");
    config.OfferTotal(1) = 150;
    config.SetBandPrice(10, 120);
    config.DefaultRentalDays() = 3;
    ApplyStartDefaults(config);
    EXPECT_EQ(config.transactionNumber, c.kept);
    EXPECT_EQ(config.filmFormat, "DVD");
    EXPECT_EQ(config.gameFormat, "");
    EXPECT_EQ(config.OperatorName(1), "BOSS");
    EXPECT_EQ(config.OfferTotal(1), 150);
    EXPECT_EQ(config.OfferTotal(2), 0);
    EXPECT_EQ(config.BandPrice(11), 0);
    EXPECT_EQ(config.DefaultRentalDays(), 3);
  }
}

// The index is ordered by number and not by slot, so the deleted record's -1 comes first and
// number 0 follows it as the first live entry. A test for numbers above zero would lose that
// record and give 2 live instead of 3. FindSlot answers with the place in the file: number 3 is
// last in order but sits in slot 0.
TEST(Opendata, StockIndexKeepsNumberZeroLive) {
  TempShop t;
  t.stock = {test::Stock(3, "COLA"), test::Stock(0, "ODD"), test::DeletedStock(),
             test::Stock(1, "CRISPS")};
  ASSERT_TRUE(t.Open());
  const StockIndex& s = t.shop().stock;
  EXPECT_EQ(s.slotCount, 4);
  EXPECT_EQ(s.deletedCount, 1);
  EXPECT_EQ(s.liveCount, 3);
  EXPECT_EQ(s.At(0).number, -1);
  EXPECT_EQ(s.At(1).number, 0);
  EXPECT_EQ(s.FindSlot(3), 0);
}

// An option value of 2 gives 200000 bytes. A log of exactly that size stays; one of 200001 is
// renamed over the older bun2.dat, whose content is lost. After the roll no bun4.dat exists until
// something is logged.
TEST(Opendata, LogRollsOverOnlyPastItsCapacity) {
  for (long long extra : {0LL, 1LL}) {
    TempShop t;
    t.config.options[option::kLogCapacity] = 2;  // 200K
    t.Write();
    const std::string log(static_cast<std::size_t>(200000 + extra), 'x');
    t.WriteFile("bun4.dat", log);
    t.WriteFile("bun2.dat", "older");
    ASSERT_TRUE(t.OpenAsIs());
    if (extra == 0) {
      EXPECT_EQ(t.ReadFile("bun4.dat"), log);
      EXPECT_EQ(t.ReadFile("bun2.dat"), "older");
    } else {
      EXPECT_FALSE(std::filesystem::exists(t.dir() / "bun4.dat"));
      EXPECT_EQ(t.ReadFile("bun2.dat"), log);
    }
  }
}

TEST(Opendata, MissingLogIsCreated) {
  TempShop t;
  ASSERT_TRUE(t.Open());
  EXPECT_TRUE(std::filesystem::exists(t.dir() / "bun4.dat"));
}

// --- the indexes read while the interface starts ---------------------------------------------

// Everything an index answers with: each entry, each slot's name prefix and the counts.
std::vector<std::string> Dump(const RecordIndex& index) {
  std::vector<std::string> lines;
  // Runs one position past the last entry on purpose, so that the answer At gives there is
  // compared too. The prefix is asked for only below Size(), since that extra entry stands for no
  // slot.
  for (std::size_t p = 0; p <= index.Size(); ++p) {
    const IndexEntry e = index.At(p);
    std::string line = std::to_string(e.number) + "@" + std::to_string(e.slot);
    if (index.HasPrefix() && p < index.Size()) {
      const Prefix prefix = index.PrefixOf(e.slot);
      line += " " + std::string(prefix.data(), prefix.size());
    }
    lines.push_back(line);
  }
  lines.push_back(std::to_string(index.slotCount) + "/" + std::to_string(index.deletedCount) + "/" +
                  std::to_string(index.liveCount));
  return lines;
}

// Counts the openings of film.dat: none when Opendata took the preloaded index.
struct FilmOpenings : PosixFileSystem {
  // Counts before opening, so an attempt that fails is counted as well.
  int Open(const std::filesystem::path& path, OpenMode mode) override {
    if (path.filename() == kFilmFile) ++count;
    return PosixFileSystem::Open(path, mode);
  }
  int count = 0;
};

// A shop whose files are already written when construction ends, so a preload can be started on
// its directory at once. Numbers are out of order and deleted records lie between live ones, which
// makes an index in file order differ from one in number order.
struct PreloadShop : TempShop {
  PreloadShop() {
    films = {Film(7, "ZULU"), test::DeletedFilm(), Film(2, "ALIEN"), Film(5, "BRAZIL")};
    films[0].onLoanTo = 100;
    members = {Member(100, "JONES"), Member(50, "ADAMS")};
    members[1].balance = 2.5f;
    stock = {test::Stock(3, "COLA"), test::DeletedStock()};
    Write();
  }
  // Opendata on the files as they are, given `early`'s indexes, counting the openings of
  // film.dat.
  bool OpenWithPreload(IndexPreload& early) {
    // The counter is put in place only here, so openings made by an earlier Built() are not
    // included in the count.
    files = &openings;
    preload = &early;
    return OpenAsIs();
  }
  // The indexes and tally Opendata builds from the files with no preload.
  std::vector<std::vector<std::string>> Built() {
    // Clears a preload left by an earlier OpenWithPreload; otherwise the result would not be a
    // build from the files.
    preload = nullptr;
    EXPECT_TRUE(OpenAsIs());
    return Of(shop());
  }
  // Flattens the indexes and tallies to text, so that one comparison covers them and a failure
  // prints the differing lines. Of dueBack only the number of entries is compared.
  static std::vector<std::vector<std::string>> Of(const Shop& s) {
    return {Dump(s.films),
            Dump(s.members),
            Dump(s.stock),
            {std::to_string(s.opened.activeFilms), std::to_string(s.opened.activeMembers),
             std::to_string(s.opened.totalOwed), std::to_string(s.opened.dueBack.size())}};
  }

  FilmOpenings openings;
};

TEST(IndexPreload, OpendataTakesTheIndexesAsItWouldHaveBuiltThem) {
  PreloadShop t;
  const auto built = t.Built();
  // There is no Wait here: the start has to wait for the reading itself, or the count of openings
  // below would not be 0.
  IndexPreload early(PosixFiles(), t.dir());
  ASSERT_TRUE(t.OpenWithPreload(early));
  EXPECT_EQ(t.openings.count, 0);
  EXPECT_EQ(PreloadShop::Of(t.shop()), built);
  EXPECT_FALSE(early.Take());  // taken once
  EXPECT_EQ(t.shop().films.FindSlot(5), 3);
}

TEST(IndexPreload, FilesChangedSinceTheReadAreReadAgain) {
  // Rewritten after the preload read them, or changed by the journal's replay at start.
  for (bool byJournal : {false, true}) {
    SCOPED_TRACE(byJournal ? "journal" : "rewritten");
    PreloadShop t;
    IndexPreload early(PosixFiles(), t.dir());
    // The reading must be over before the files change. Otherwise the preload might see the new
    // files, and nothing would be out of date.
    early.Wait();
    if (byJournal) {
      JournalEntry e;
      e.seq = 1;
      const FilmRecord film = Film(9, "HEAT");
      // The journal entry overwrites slot 1, the deleted film, so film 9 is later found in slot 1.
      // The rewritten file gets it appended after four records, in slot 4.
      e.images.push_back(
          {RecordFile::Film, 1, std::string(reinterpret_cast<const char*>(&film), sizeof film)});
      t.WriteFile("journal.dat", EncodeJournalEntry(e));
    } else {
      t.films.push_back(Film(9, "HEAT"));
      t.Write();
    }
    // The expected indexes come from a separate shop whose files hold the final state from the
    // beginning. Its constructor has already written the old films, hence the second Write.
    const auto built = [&] {
      PreloadShop fresh;
      if (byJournal)
        fresh.films[1] = Film(9, "HEAT");
      else
        fresh.films.push_back(Film(9, "HEAT"));
      fresh.Write();
      return fresh.Built();
    }();
    ASSERT_TRUE(t.OpenWithPreload(early));
    EXPECT_GT(t.openings.count, 0);
    EXPECT_EQ(PreloadShop::Of(t.shop()), built);
    EXPECT_EQ(t.shop().films.FindSlot(9), byJournal ? 1 : 4);
  }
}

TEST(IndexPreload, AFileThatCannotBeReadLeavesTheMessageToOpendata) {
  PreloadShop t;
  std::filesystem::remove(t.dir() / "member.dat");
  IndexPreload early(PosixFiles(), t.dir());
  EXPECT_FALSE(early.Take());
  // A second preload, because the first has already been asked for its indexes. The failed reading
  // shows no message of its own; the one expected comes from the start, as if there had been no
  // preload.
  IndexPreload again(PosixFiles(), t.dir());
  t.ui.ExpectMessage("Data file member.dat not present in Opendata.", "Fatal error");
  EXPECT_FALSE(t.OpenWithPreload(again));
  t.ui.Verify();
}

// --- the new-day rollover --------------------------------------------------------------------

struct RolloverShop : TempShop {
  // Last used on `lastDay` of the shutdown date's month; opened on `today`.
  RolloverShop(int lastDay, int month, int year, ui::LocalTime today) {
    // The last day is stored twice: lastUseDay is what the gap is counted from, while counters 2,
    // 3 and 4 hold the shutdown date shown in the warning. A test can therefore damage one and
    // leave the other readable.
    config.lastUseDay = lastDay;
    config.counters[2] = lastDay;
    config.counters[3] = month;
    config.counters[4] = year;
    clock.Set(today.year, today.month, today.day);
    config.takingsToday = 50.0f;
    config.takingsLastDay = 7.0f;
    // History day k holds the value k, so after a move by n days the value k is found on day n +
    // k. The counters below are filled with their own index for the same reason.
    for (int k = 1; k <= kTakingsDays; ++k) config.TakingsHistory(k) = static_cast<float>(k);
    config.RentalsToday() = 12;
    config.ReturnsToday() = 9;
    config.NewMembersToday() = 3;
    for (int i = 40; i < 100; ++i) config.counters[i] = i;
    for (int i = 403; i <= 480; ++i) config.DayFigure(i) = 1.5f;
    config.dailySpare = 44;
  }
};

ui::LocalTime Date(int day, int month, int year) {
  return ui::LocalTime{year, month, day, 10, 30, 0, ui::WeekdayOf(year, month, day)};
}

// Builds the text as the warning shows it, by way of the "hh:mmdd/mm/yyyy" form that ReadableDate
// takes. The result is dereferenced unchecked, so only real dates may be passed.
std::string Readable(int day, int month, int year) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "00:00%02d/%02d/%d", day, month, year);
  return *ReadableDate(buf);
}

TEST(NewDay, UsageGapWarningOnlyWhenDaysWereSkipped) {
  struct Case {
    int lastDay, lastMonth, lastYear;
    ui::LocalTime today;
    bool warned;
  };
  const Case cases[] = {
      {14, 12, 2026, Date(15, 12, 2026), false},  // the next day
      {30, 11, 2026, Date(1, 12, 2026), false},   // the 1st after the last day of the month
      {28, 2, 2027, Date(1, 3, 2027), false},    {29, 2, 2028, Date(1, 3, 2028), false},
      {28, 2, 2028, Date(1, 3, 2028), true},  // 29 February was skipped
      {29, 11, 2026, Date(1, 12, 2026), true},   {12, 12, 2026, Date(15, 12, 2026), true},
      {16, 12, 2026, Date(15, 12, 2026), true},  // the clock set back a day
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lastDay) + "/" + std::to_string(c.lastMonth) + " -> " +
                 std::to_string(c.today.day) + "/" + std::to_string(c.today.month));
    RolloverShop t(c.lastDay, c.lastMonth, c.lastYear, c.today);
    if (c.warned)
      t.ui.ExpectAsk("Warning: Usage gap from " + Readable(c.lastDay, c.lastMonth, c.lastYear),
                     "If system date " + Readable(c.today.day, c.today.month, c.today.year) +
                         " is correct select OK")
          .Reply(ui::Answer::Ok);
    ASSERT_TRUE(t.Open());
    t.ui.Verify();
    EXPECT_EQ(t.shop().config.lastUseDay, c.today.day);
  }
}

TEST(NewDay, UnreadableShutdownDateIsShownAsNumbers) {
  // Month 0 and year 0 make no date, so the question falls back to the bare numbers. It is still
  // asked, because the 10th is not the day before the 15th.
  RolloverShop t(10, 0, 0, Date(15, 12, 2026));
  t.ui.ExpectAsk("Warning: Usage gap from 10/0/0",
                 "If system date " + Readable(15, 12, 2026) + " is correct select OK")
      .Reply(ui::Answer::Ok);
  ASSERT_TRUE(t.Open());
}

TEST(NewDay, CancelAtTheWarningEndsWithoutSaving) {
  RolloverShop t(10, 12, 2026, Date(15, 12, 2026));
  t.Write();
  // Marked books make a diary that had been moved differ from the one before, so the comparison
  // below covers the diary as well as the configuration.
  t.WriteFile("resn.dat", Diary(MarkedDiary()));
  const auto before = Snapshot(t);
  t.ui.ExpectAsk("Warning: Usage gap from " + Readable(10, 12, 2026)).Reply(ui::Answer::Cancel);
  EXPECT_FALSE(t.OpenAsIs());
  auto after = Snapshot(t);
  after.erase("bun4.dat");  // the log check has created it
  EXPECT_EQ(after, before);
}

TEST(NewDay, ConsecutiveDayRollsFiguresOver) {
  RolloverShop t(14, 12, 2026, Date(15, 12, 2026));
  t.Write();
  t.WriteFile("resn.dat", Diary(MarkedDiary()));
  ASSERT_TRUE(t.OpenAsIs());
  const ConfigRecord& c = t.shop().config;
  EXPECT_EQ(c.Setting(setting::kRentalsLastDay), 12);
  EXPECT_EQ(c.Setting(setting::kReturnsLastDay), 9);
  EXPECT_EQ(c.rentalsLog[0], 0);
  EXPECT_EQ(c.returnsLog[0], 0);
  EXPECT_EQ(c.Setting(setting::kNewMembersToday), 0);
  for (int i = 40; i < 100; ++i) {
    // The tens digit decides: 63 gives 6, which is even, so it is a day counter and is cleared; 57
    // gives 5, so it belongs to the month and keeps its 57.
    const bool dayCounter = (i / 10) % 2 == 0;  // 40s, 60s and 80s
    EXPECT_EQ(c.counters[i], dayCounter ? 0 : i) << "counter " << i;
  }
  for (int i = 403; i <= 480; ++i) EXPECT_EQ(c.DayFigure(i), 0.0f) << "figure " << i;
  EXPECT_EQ(c.dailySpare, 0);
  EXPECT_EQ(c.takingsLastDay, 50.0f);
  EXPECT_EQ(c.takingsToday, 0.0f);
  EXPECT_EQ(c.TakingsHistory(1), 50.0f);
  EXPECT_EQ(c.TakingsHistory(2), 1.0f);
  EXPECT_EQ(c.TakingsHistory(401), 400.0f);
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "November.dat"));
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "December.dat"));
  const auto diary = ReadDiary(t);
  ASSERT_EQ(diary.size(), 30u);
  // The books move down one day and are renumbered, but only those up to 27 are carried. BOOK 27
  // lands on day 26, and days 27 to 29 start empty, so BOOK 28 and BOOK 29 are gone.
  EXPECT_EQ(diary[0].memberText[0], "BOOK 1");
  EXPECT_EQ(diary[0].dayIndex, 0);
  EXPECT_EQ(diary[26].memberText[0], "BOOK 27");
  for (int i = 27; i < 30; ++i) {
    EXPECT_EQ(diary[i].count, 0) << i;
    EXPECT_EQ(diary[i].dayIndex, i);
  }
}

TEST(NewDay, GapOfThreeDaysMovesTheHistoryByThree) {
  RolloverShop t(12, 12, 2026, Date(15, 12, 2026));
  t.ui.ExpectAsk("Warning: Usage gap from " + Readable(12, 12, 2026)).Reply(ui::Answer::Ok);
  t.Write();
  t.WriteFile("resn.dat", Diary(MarkedDiary()));
  ASSERT_TRUE(t.OpenAsIs());
  const ConfigRecord& c = t.shop().config;
  // The 50 taken on the last day of use belongs three days back. The two skipped days get 0, and
  // so does takingsLastDay, because yesterday had no takings.
  EXPECT_EQ(c.TakingsHistory(1), 0.0f);
  EXPECT_EQ(c.TakingsHistory(2), 0.0f);
  EXPECT_EQ(c.TakingsHistory(3), 50.0f);
  EXPECT_EQ(c.TakingsHistory(4), 1.0f);
  EXPECT_EQ(c.TakingsHistory(401), 398.0f);
  EXPECT_EQ(c.takingsLastDay, 0.0f);
  const auto diary = ReadDiary(t);
  EXPECT_EQ(diary[0].memberText[0], "BOOK 3");
  EXPECT_EQ(diary[24].memberText[0], "BOOK 27");
  EXPECT_EQ(diary[24].dayIndex, 24);
  for (int i = 25; i < 30; ++i) EXPECT_EQ(diary[i].count, 0) << i;
}

TEST(NewDay, GapsOverTwentySevenDaysEmptyTheDiary) {
  struct Case {
    int lastDay, lastMonth;
    bool diaryEmptied;
  };
  // Days are counted by the day of the month: to 15 December from the 18th is 27 days (book 27
  // stays), from the 17th 28 and from the 16th 29 (all emptied).
  for (Case c : {Case{18, 11, false}, Case{17, 11, true}, Case{16, 11, true}}) {
    SCOPED_TRACE(c.lastDay);
    RolloverShop t(c.lastDay, c.lastMonth, 2026, Date(15, 12, 2026));
    t.ui.ExpectAsk("Warning: Usage gap from " + Readable(c.lastDay, c.lastMonth, 2026))
        .Reply(ui::Answer::Ok);
    t.Write();
    t.WriteFile("resn.dat", Diary(MarkedDiary()));
    ASSERT_TRUE(t.OpenAsIs());
    const auto diary = ReadDiary(t);
    ASSERT_EQ(diary.size(), 30u);
    // With a gap of 27 only book 27 is still in reach, since 0 + 27 = 27, and it becomes today's.
    // At 28 there is nothing left to carry.
    EXPECT_EQ(diary[0].count, c.diaryEmptied ? 0 : 1);
    if (!c.diaryEmptied) {
      EXPECT_EQ(diary[0].memberText[0], "BOOK 27");
    }
    for (int i = 1; i < 30; ++i) EXPECT_EQ(diary[i].count, 0);
    const ConfigRecord& cfg = t.shop().config;
    // 45 is 15 + 30, so from the 18th the last takings land on day 27 and from the 16th on day 29.
    // The history still moves when the diary is emptied.
    EXPECT_EQ(cfg.TakingsHistory(45 - c.lastDay), 50.0f);  // n = 45 - lastDay
    EXPECT_EQ(cfg.TakingsHistory(1), 0.0f);
  }
}

TEST(NewDay, FirstStartOfAMonthWritesTheMonthFileOnce) {
  RolloverShop t(30, 11, 2026, Date(1, 12, 2026));
  ASSERT_TRUE(t.Open());
  const std::string monthFile = t.ReadFile("November.dat");
  ASSERT_EQ(monthFile.size(), sizeof(ConfigRecord));
  ConfigRecord copy;
  std::memcpy(&copy, monthFile.data(), sizeof copy);
  // The copy is taken after the day's counters were cleared and before the month's were.
  EXPECT_EQ(copy.counters[60], 0);
  EXPECT_EQ(copy.counters[70], 70);
  EXPECT_EQ(copy.Setting(setting::kRentalsLastDay), 12);
  // Visits the month counters only: from a number ending in 9 it steps by 11, so 59 leads to 70
  // and 79 to 90, passing over the day counters between.
  for (int i = 50; i < 100; i += (i % 10 == 9 ? 11 : 1))
    EXPECT_EQ(t.shop().config.counters[i], 0) << "month counter " << i;

  // A second start the same day neither writes it nor clears anything.
  {
    DataLock lock(t.shop().dataMutex);
    // A value saved after the first start, and the month file removed below, so that a second
    // month rollover would show itself by clearing the one or bringing back the other.
    t.shop().config.counters[70] = 5;
    ASSERT_TRUE(SaveConfig(lock, t.shop()));
  }
  std::filesystem::remove(t.dir() / "November.dat");
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "November.dat"));
  EXPECT_EQ(t.shop().config.counters[70], 5);
}

TEST(NewDay, JanuaryKeepsDecemberFile) {
  RolloverShop t(31, 12, 2026, Date(1, 1, 2027));
  ASSERT_TRUE(t.Open());
  // The file is named for the month that has ended, so January has to wrap round to December.
  EXPECT_TRUE(std::filesystem::exists(t.dir() / "December.dat"));
  // The 31st to the 1st counts as one day, although the day number falls by 30.
  EXPECT_EQ(t.shop().config.TakingsHistory(1), 50.0f);
}

TEST(NewDay, DaysAreCountedByTheDayOfTheMonth) {
  // The 10th of last month to the 15th counts as 5 days: only the day of the month is kept.
  RolloverShop t(10, 11, 2026, Date(15, 12, 2026));
  t.ui.ExpectAsk("Warning: Usage gap from " + Readable(10, 11, 2026)).Reply(ui::Answer::Ok);
  ASSERT_TRUE(t.Open());
  EXPECT_EQ(t.shop().config.TakingsHistory(5), 50.0f);
}

TEST(NewDay, DamagedLastUseDayStillRollsOver) {
  RolloverShop t(-2000000000, 12, 2026, Date(15, 12, 2026));
  t.ui.ExpectAsk("Warning: Usage gap from 0/12/2026").Reply(ui::Answer::Ok);
  // The constructor put the damaged number here too. With 0 the warning has a plain text to match,
  // while lastUseDay stays damaged and makes the gap 15 + 2000000000 days, far beyond the history.
  t.config.counters[2] = 0;
  ASSERT_TRUE(t.Open());
  EXPECT_EQ(t.shop().config.lastUseDay, 15);
  EXPECT_EQ(t.shop().config.TakingsHistory(1), 1.0f);  // a long gap moves nothing
}

// The first start of a new day cut at any write or sync, and started again: the day's figures
// and the diary have moved on once, together, never twice.
TEST(NewDay, TheRolloverAtEveryCutOfTheStart) {
  auto open = [](TempShop& s) {
    s.Write();
    s.WriteFile("resn.dat", Diary(MarkedDiary()));
  };
  auto start = [](TempShop& s) {
    // Accepts whatever message a start brings, since a failed write may be reported to the user
    // and is no fault here.
    s.ui.TakeAnyMessage();
    return s.OpenAsIs();
  };
  // A second rollover would push the 50 to history day 2 and BOOK 2 to the front, and a missing
  // one would leave 50 in takingsToday. Configuration and diary are checked together, because a
  // cut between their two writes could otherwise leave one moved and the other not.
  auto expectRolledOnce = [](TempShop& s) {
    const ConfigRecord& c = s.shop().config;
    EXPECT_EQ(c.lastUseDay, 15);
    EXPECT_EQ(c.takingsToday, 0.0f);
    EXPECT_EQ(c.TakingsHistory(1), 50.0f);
    EXPECT_EQ(c.TakingsHistory(2), 1.0f);
    EXPECT_EQ(c.Setting(setting::kRentalsLastDay), 12);
    const auto diary = ReadDiary(s);
    ASSERT_EQ(diary.size(), 30u);
    EXPECT_EQ(diary[0].memberText[0], "BOOK 1");
    EXPECT_EQ(diary[26].memberText[0], "BOOK 27");
    EXPECT_EQ(diary[27].count, 0);
    // Read from the file, since the shop in memory could be right while the saved day is still the
    // 14th, which would roll over again at the next start.
    EXPECT_EQ(s.ReadConfig().lastUseDay, 15);
    // A whole-file write cut short leaves its temporary; the next start tidies it.
    EXPECT_FALSE(std::filesystem::exists(s.dir() / ".kv.cfg.tmp"));
  };
  // A first run that goes through uncut; what it records gives ForEveryCut the places to cut. It
  // must be acknowledged, or later cuts might be left out unnoticed.
  CutRun clean;
  {
    RolloverShop s(14, 12, 2026, Date(15, 12, 2026));
    clean = test::RunWithCut(s, Cut::FailWrite, 0, open, start);
    ASSERT_TRUE(clean.acknowledged);
    expectRolledOnce(s);
  }
  test::ForEveryCut(clean, [&](Cut cut, int n) {
    // A new shop for each cut, as the previous one has already rolled over.
    RolloverShop s(14, 12, 2026, Date(15, 12, 2026));
    (void)test::RunWithCut(s, cut, n, open, start);
    expectRolledOnce(s);
  });
}

// The start goes on past a failure that has no message of its own, and the log says what failed.
TEST(NewDay, WritesThatFailWithoutAMessageAreLogged) {
  {
    RolloverShop t(30, 11, 2026, Date(1, 12, 2026));
    t.Write();
    // A directory in the way: the month file cannot be put in its place.
    std::filesystem::create_directories(t.dir() / "November.dat" / "kept");
    ASSERT_TRUE(t.OpenAsIs());
    EXPECT_NE(t.ReadFile("bun4.dat").find("  Unable to write November.dat.\r\n"),
              std::string::npos);
    EXPECT_EQ(t.shop().config.counters[70], 0);  // the month rolled over all the same
  }
  {
    TempShop t;
    t.Write();
    // One byte past a capacity of 100000, so a roll is due, and the directory standing at bun2.dat
    // makes the rename fail.
    t.WriteFile("bun4.dat", std::string(100001, 'x'));
    std::filesystem::create_directories(t.dir() / "bun2.dat" / "kept");
    ASSERT_TRUE(t.OpenAsIs());
    const std::string log = t.ReadFile("bun4.dat");
    // The old log is still in place and complete, with the report of the failure added after its
    // 100001 bytes.
    EXPECT_EQ(log.substr(0, 100001), std::string(100001, 'x'));
    EXPECT_NE(log.find("  Unable to rename bun4.dat to bun2.dat.\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace kv::store
