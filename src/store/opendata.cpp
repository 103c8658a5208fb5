#include "store/opendata.h"

#include <cstring>
#include <string>
#include <vector>

#include "store/commit.h"
#include "store/config.h"
#include "store/data_file.h"
#include "store/dates.h"
#include "store/index_load.h"
#include "store/index_preload.h"
#include "store/journal.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "ui/captions.h"
#include "ui/text.h"

namespace kv::store {

namespace {

struct FileMessages {
  std::string_view notPresent;
  std::string_view noData;
  std::string_view corrupt;
};

std::string DateDmy(int day, int month, int year) {
  return ui::Format("%d/%d/%d", day, month, year);
}

std::optional<std::string> ReadableDmy(int day, int month, int year) {
  return ReadableDate(ui::Format("00:00%02d/%02d/%d", day, month, year));
}

// The diary moved on by n days: an empty one when n is over 27 or resn.dat cannot be opened.
std::vector<ReservationBook> ShiftedReservations(const DataLock&, const Shop& shop, int n)
    REQUIRES(shop.dataMutex) {
  constexpr std::size_t kBook = sizeof(ReservationBook);
  auto file = DataFile::Open(shop.files, shop.dataDir, kReservationFile, DataFile::Mode::ReadWrite);
  if (n > 27 || !file) return EmptyReservationBooks();
  std::vector<ReservationBook> books;
  books.reserve(kReservationBooks);
  for (int c = n; c <= 27; ++c) {
    ReservationBook book = EmptyReservationBook(c);
    if (!file->ReadAt(static_cast<std::int64_t>(c) * kBook, &book, kBook))
      book = EmptyReservationBook(c);
    book.dayIndex = c - n;
    books.push_back(book);
  }
  for (int pos = 28 - n; pos < kReservationBooks; ++pos) books.push_back(EmptyReservationBook(pos));
  return books;
}

// The leftovers of whole-file writes a crash cut short.
void TidyTemporaries(const Shop& shop) {
  for (std::string_view name :
       {kConfigFile, kReservationFile, kHeadingFile, kFilmFile, kMemberFile}) {
    const std::filesystem::path temp = shop.dataDir / ("." + std::string(name) + ".tmp");
    if (shop.files.Kind(temp) == FileKind::Regular) (void)shop.files.Remove(temp);
  }
}

}  // namespace

bool RecreateReservationFile(const DataLock&, const Shop& shop) {
  const std::vector<ReservationBook> books = EmptyReservationBooks();
  return WriteWholeFile(shop.files, shop.dataDir, kReservationFile, books.data(),
                        books.size() * sizeof(ReservationBook));
}

bool NewDayRollover(DataLock& lock, Shop& shop, const ui::LocalTime& today) {
  // The rolled figures and the moved diary land together, in one commit: a start cut short
  // leaves both as they were, and the next start rolls the day over once.
  ConfigRecord c = shop.config;
  const int month = today.month, year = today.year;
  const int previous = month == 1 ? 12 : month - 1;
  const int previousLength = DaysInMonth(previous, year);

  // Yesterday's figures and today's counters.
  c.RentalsLastDay() = c.rentalsLog[0].Get();
  c.ReturnsLastDay() = c.returnsLog[0].Get();
  c.rentalsLog[0] = 0;
  c.returnsLog[0] = 0;
  c.NewMembersToday() = 0;
  for (int block : counters::kDayBlocks)
    for (int i = block; i < block + counters::kBlockLength; ++i) c.counters[i] = 0;

  // A new month: keep a copy of the configuration under the previous month's name.
  if (month != c.ShutdownMonth()) {
    const std::string monthFile = std::string(MonthName(previous)) + ".dat";
    // The start goes on without the copy, but the log says it is missing.
    if (!WriteWholeFile(shop.files, shop.dataDir, monthFile, &c, sizeof c))
      LogFailure(lock, shop, today, "Unable to write " + monthFile + ".");
    for (int block : counters::kMonthBlocks)
      for (int i = block; i < block + counters::kBlockLength; ++i) c.counters[i] = 0;
  }

  c.dailySpare = 0;
  for (int i = figure::kFirstDailyFigure; i <= figure::kLastFigure; ++i) c.DayFigure(i) = 0.0f;

  const std::int64_t lastDay = c.lastUseDay;
  if (!(lastDay + 1 == today.day || (lastDay == previousLength && today.day == 1))) {
    auto todayText = ReadableDmy(today.day, month, year);
    std::string caption =
        todayText ? "If system date " + *todayText + " is correct select OK"
                  : "If system date " + DateDmy(today.day, month, year) + " is correct select OK";
    auto gapText = ReadableDmy(c.ShutdownDay(), c.ShutdownMonth(), c.ShutdownYear());
    std::string text = gapText ? "Warning: Usage gap from " + *gapText
                               : "Warning: Usage gap from " +
                                     DateDmy(c.ShutdownDay(), c.ShutdownMonth(), c.ShutdownYear());
    const ui::Answer answer = WithoutLock(
        shop.dataMutex, [&] { return shop.ui.Ask(text, caption, ui::Buttons::OkCancel); });
    if (answer != ui::Answer::Ok) return false;
  }

  // Days passed, counting through the end of the previous month.
  // 64 bits: a damaged lastUseDay near the int limit must not overflow on the way round.
  int n = 0;
  std::int64_t day = lastDay;
  // Past 31 days the count changes nothing more, so a damaged (negative) lastUseDay stops there.
  do {
    ++n;
    ++day;
    if (day > previousLength && day > today.day) day = 1;
  } while (day != today.day && n < 1000);
  c.lastUseDay = today.day;

  c.takingsLastDay = n == 1 ? c.takingsToday.Get() : 0.0f;
  if (n < 32) {
    for (int k = kTakingsDays - n; k >= 1; --k) c.TakingsHistory(k + n) = c.TakingsHistory(k).Get();
    c.TakingsHistory(n) = c.takingsToday.Get();
    for (int k = 1; k < n; ++k) c.TakingsHistory(k) = 0.0f;
  }
  c.takingsToday = 0.0f;

  const std::vector<ReservationBook> books = ShiftedReservations(lock, shop, n);
  Commit commit(shop);
  for (std::size_t day = 0; day < books.size(); ++day)
    commit.Reservation(static_cast<std::int64_t>(day), books[day]);
  commit.Figures(c);
  const CommitResult result = commit.Apply(lock);
  // Written out at once, so that the diary's own reads and writes find it in resn.dat.
  if (result != CommitResult::Committed || !shop.journal->Checkpoint(lock, shop)) {
    WithoutLock(shop.dataMutex, [&] {
      shop.ui.Message("Unable to open resn.dat for complete update in Opendata.", ui::kProblem);
    });
    return false;
  }
  return true;
}

bool ReloadFilmIndex(const DataLock& lock, Shop& shop) {
  return LoadFilmIndex(SlotReader::Open(lock, shop, kFilmFile, sizeof(FilmRecord)), shop.films,
                       nullptr) == LoadResult::Ok;
}

bool ReloadMemberIndex(const DataLock& lock, Shop& shop) {
  return LoadMemberIndex(SlotReader::Open(lock, shop, kMemberFile, sizeof(MemberRecord)),
                         shop.members, nullptr) == LoadResult::Ok;
}

namespace {

struct Failure {
  std::string text;
  std::string_view caption;
};

// Everything of Opendata that runs under the lock. False when the start must end; `failure`
// then holds the message to show, unless the rollover has shown its own.
bool OpenFiles(DataLock& lock, Shop& shop, Failure& failure) REQUIRES(shop.dataMutex) {
  auto fail = [&](std::string_view text, std::string_view caption) {
    failure = Failure{std::string(text), caption};
    return false;
  };

  TidyTemporaries(shop);
  // Commits cut short by a crash are completed (or, when torn, dropped) before anything is read.
  std::string keptAs;
  const ReplayResult replay = shop.journal->Replay(lock, shop, &keptAs);
  if (replay == ReplayResult::Failed)
    return fail("Unable to replay journal.dat in Opendata.", ui::kFatalError);
  if (replay == ReplayResult::Damaged)
    return fail("Data file journal.dat damaged in Opendata. A copy is kept as " + keptAs +
                    "; journal.dat is left as it is until it is put right or moved away.",
                ui::kFatalError);

  // Each file read here, the status counts riding on the same read: start-up reads each file
  // once.
  auto loadIndexes = [&] {
    shop.dataMutex.AssertHeld();  // called only below, within this holding
    shop.opened = StatusTally{};
    switch (LoadFilmIndex(SlotReader::Open(lock, shop, kFilmFile, sizeof(FilmRecord)), shop.films,
                          &shop.opened)) {
      case LoadResult::Missing:
        return fail("Unable to open film.dat in Opendata", ui::kFatalError);
      case LoadResult::Empty:
        return fail("Film.dat has no data in Opendata.", ui::kFatalError);
      case LoadResult::Corrupt:
        return fail("Data file film.dat corrupt in Opendata.", ui::kFatalError);
      case LoadResult::Ok:
        break;
    }
    switch (LoadMemberIndex(SlotReader::Open(lock, shop, kMemberFile, sizeof(MemberRecord)),
                            shop.members, &shop.opened)) {
      case LoadResult::Missing:
        return fail("Data file member.dat not present in Opendata.", ui::kFatalError);
      case LoadResult::Empty:
        return fail("Data file member.dat no data in Opendata.", ui::kFatalError);
      case LoadResult::Corrupt:
        return fail("Data file member.dat corrupt in Opendata.", ui::kFatalError);
      case LoadResult::Ok:
        break;
    }
    switch (
        LoadStockIndex(SlotReader::Open(lock, shop, kStockFile, sizeof(StockRecord)), shop.stock)) {
      case LoadResult::Missing:
        return fail("Data file mans.dat not present in Opendata.", ui::kFatalError);
      case LoadResult::Empty:
        return fail("Data file mans.dat no data in Opendata.", ui::kFatalError);
      case LoadResult::Corrupt:
        return fail("Data file mans.dat corrupt in Opendata.", ui::kFatalError);
      case LoadResult::Ok:
        break;
    }
    return true;
  };

  // The indexes read while the interface started are taken when the files are as they were
  // read; otherwise each file is read here.
  std::optional<PreloadedIndexes> preloaded;
  if (shop.preload) preloaded = shop.preload->Take();
  if (preloaded && replay == ReplayResult::Nothing) {
    shop.films = std::move(preloaded->films);
    shop.members = std::move(preloaded->members);
    shop.stock = std::move(preloaded->stock);
    shop.opened = preloaded->tally;
  } else if (!loadIndexes()) {
    return false;
  }
  if (!LoadConfig(lock, shop))
    return fail("Data file kv.cfg not present in Opendata.", ui::kFatalError);
  ApplyStartDefaults(shop.config);

  const ui::LocalTime today = shop.clock.Now();
  ConfigRecord& c = shop.config;
  if (c.lastUseDay == 0) {
    c.lastUseDay = today.day;
    c.takingsToday = 0.0f;
    c.takingsLastDay = 0.0f;
    if (!RecreateReservationFile(lock, shop))
      return fail("Unable to create resn.dat in first run Opendata.", ui::kProblem);
  }

  {
    auto log = DataFile::Open(shop.files, shop.dataDir, kLogFile, DataFile::Mode::Create);
    if (!log) return fail("Unable to open bun4.dat for rename check in Opendata.", ui::kProblem);
    if (log->Size() > LogCapacityBytes(c)) {
      log.reset();
      // A log that cannot be rolled over goes on growing; it says so itself.
      if (!shop.files.Rename(shop.dataDir / kLogFile, shop.dataDir / kOldLogFile))
        LogFailure(lock, shop, today, "Unable to rename bun4.dat to bun2.dat.");
    }
  }

  return c.lastUseDay == today.day || NewDayRollover(lock, shop, today);
}

}  // namespace

bool Opendata(Shop& shop) {
  Failure failure;
  bool opened = false;
  {
    DataLock lock(shop.dataMutex);
    LoadStoreHeading(lock, shop);
    opened = OpenFiles(lock, shop, failure);
  }
  if (!opened && !failure.text.empty()) shop.ui.Message(failure.text, failure.caption);
  return opened;
}

}  // namespace kv::store
