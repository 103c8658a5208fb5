/*
 * Lists, prints, amends and clears the daily takings. A day is addressed by its distance from
 * today: element 1 of the history is yesterday, and today's figure is kept apart in takingsToday.
 * A typed date is checked by ReadStartDate and turned into such a distance, from which a
 * TakingsWalk yields one row per day, towards today, for the list or the printed pages.
 * AmendTakings and PurgeTakings change the figures and write the log entry under one hold of the
 * data lock.
 */
#include "reports/takings_history.h"

#include <cmath>
#include <cstdlib>

#include "lists/list_page.h"
#include "printing/print_job.h"
#include "store/dates.h"
#include "store/file_names.h"
#include "store/operations_log.h"
#include "ui/captions.h"
#include "ui/text.h"

namespace kv::reports {

namespace {

constexpr std::string_view kLogMissing = store::kLogNotPresent;

// The leading decimal digits of a text as a number (0 when there are none), as a C reading of
// a typed date does.
int LeadingNumber(std::string_view s) {
  int v = 0;
  for (char c : s) {
    // Stopping once the value is past 100000 keeps a long run of digits from overflowing the int.
    if (c < '0' || c > '9' || v > 100000) break;
    v = v * 10 + (c - '0');
  }
  return v;
}

// string_view::substr throws when the position is past the end, so a short entry gives an empty
// part, which then reads as 0.
std::string_view Part(std::string_view s, std::size_t pos, std::size_t count) {
  return pos < s.size() ? s.substr(pos, count) : std::string_view();
}

// Distances outside the history count as zero, so a sum may run past its end. Distance 0, today,
// is not in the history either.
double Element(const store::ConfigRecord& config, int daysBack) {
  return daysBack >= 1 && daysBack <= store::kTakingsDays ? config.TakingsHistory(daysBack) : 0.0;
}

}  // namespace

// One less than the distance to the first of this month last year: on 15 December 2026 that is 379
// days, so the result is 378.
int YearStartPosition(const ui::LocalTime& today) {
  return static_cast<int>(DaysBetween(Day{1, today.month, today.year - 1}, Day::Of(today))) - 1;
}

// `daysBack` is the newest day of the span, and the sum goes on into older ones.
double MonthTakings(const store::ConfigRecord& config, int daysBack, int monthLength) {
  double sum = 0;
  for (int k = daysBack; k < daysBack + monthLength; ++k) sum += Element(config, k);
  return sum;
}

std::string StartDateQuestion(DateUse use, const ui::LocalTime& today) {
  return use == DateUse::List
             ? ui::Format("From (Earliest 01-%2d-%d):", today.month, today.year - 1)
             : ui::Format("Amend (Earliest 01-%02d-%d):", today.month, today.year - 1);
}

std::string StartDateProposal(DateUse use, const ui::LocalTime& today) {
  // A pattern, not a date: confirmed unchanged, it reads as zeros and is refused.
  if (use == DateUse::Amend) return "dd-mm-yyyy";
  const Day d = DaysBefore(today, 14);
  return ui::Format("%02d-%02d-%d", d.day, d.month, d.year);
}

std::optional<Day> ReadStartDate(std::string_view entry, DateUse use, const ui::LocalTime& today) {
  // The parts are taken from fixed places and the separators are not looked at. "05-03-2026" reads
  // as 5, 3 and 2026, but "5-03-2026" gives the year 26 and is refused, so leading zeros are
  // required.
  const Day d{LeadingNumber(entry), LeadingNumber(Part(entry, 3, 2)),
              LeadingNumber(Part(entry, 6, 4))};
  // The month is checked first because the next line asks for its length.
  if (d.month < 1 || d.month > 12) return std::nullopt;
  if (d.day < 1 || d.day > store::DaysInMonth(d.month, d.year)) return std::nullopt;
  if (d.year < 1994 || (d.year != today.year && d.year != today.year - 1)) return std::nullopt;
  const Day now = Day::Of(today);
  // The year test alone would admit all of last year; this cuts off the days before the first of
  // the current month last year.
  if (DaysBetween(Day{1, today.month, today.year - 1}, d) < 0) return std::nullopt;
  const long back = DaysBetween(d, now);
  if (back < 0) return std::nullopt;
  // Today has no element in the history, so it can be amended but not used as the start of a list.
  if (back == 0 && use != DateUse::Amend) return std::nullopt;
  return d;
}

// Accepts digits with at most one point and blanks around them. " 12.50 " gives 12.5, while "-3",
// "1e5", "1,000", a lone "." and an empty text give nothing.
std::optional<float> ReadTakingsAmount(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool point = false, digit = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit || text.size() > 20) return std::nullopt;
  // strtod needs a terminated string, which a string_view does not promise, hence the copy.
  const double v = std::strtod(std::string(text).c_str(), nullptr);
  if (!std::isfinite(v) || v > kMaxDayTakings) return std::nullopt;
  return static_cast<float>(v);
}

// --- the list ----------------------------------------------------------------------------

TakingsRow TakingsWalk::Next(const store::ConfigRecord& config) {
  TakingsRow row;
  row.day = day_;
  row.daysBack = daysBack_;
  row.takings = Element(config, daysBack_);
  // The total stands on the row of the month's last day. At 366 days back a month of 31 days
  // reaches element 396, still inside the 401 that are kept.
  if (IsLastDayOfMonth(day_) && daysBack_ <= 366)
    row.monthTotal = MonthTakings(config, daysBack_, store::DaysInMonth(day_.month, day_.year));
  day_ = NextDay(day_);
  // Goes down as the day goes forward; the two must stay in step, or figures would appear beside
  // the wrong dates.
  --daysBack_;
  return row;
}

lists::ListRow TakingsList::Row(const TakingsRow& r) {
  lists::ListRow row;
  row[1] = ui::Format("%-20s%2d/%2d/%d", std::string(WeekdayName(WeekdayOf(r.day))).c_str(),
                      r.day.day, r.day.month, r.day.year);
  row[2] = ui::Format("%.2f", r.takings);
  if (r.monthTotal) row[3] = ui::Format("Month: %.2f", *r.monthTotal);
  return row;
}

bool TakingsList::FillPage(store::Shop& shop, lists::ListGrid& grid) {
  // Held for one page only. The walk keeps its place between calls, so the next page continues
  // with the following day.
  store::DataLock lock(shop.dataMutex);
  while (!grid.Full() && !walk_.Done()) grid.Add(Row(walk_.Next(shop.config)));
  return true;
}

std::string TakingsPrintLine(const TakingsRow& r) {
  std::string line =
      ui::Format("%-12s%2d/%2d/%d  %.2f", std::string(WeekdayName(WeekdayOf(r.day))).c_str(),
                 r.day.day, r.day.month, r.day.year, r.takings);
  if (r.monthTotal) line += ui::Format("  Month: %.2f", *r.monthTotal);
  return line;
}

namespace {

void PrintTakingsFrom(store::Shop& shop, Day start, int daysBack) {
  const lists::ListPageSettings settings = lists::ListPageSettingsOf(shop);
  // Lives outside the callback so that each further page goes on where the last one stopped.
  TakingsWalk walk(start, daysBack);
  printing::PagedPrintJob(shop, [&](ui::Canvas& canvas, int& pageNumber) {
    if (pageNumber == 1) walk = TakingsWalk(start, daysBack);  // every copy from the start
    lists::ListPage page(canvas, settings, "Takings: ", pageNumber);
    store::DataLock lock(shop.dataMutex);
    while (!walk.Done()) {
      if (!page.Add(TakingsPrintLine(walk.Next(shop.config)))) {
        ++pageNumber;
        return;
      }
    }
    page.EndOutput();
  });
}

// The start-date prompt and its checks; nothing on Cancel or a refused date (after the message).
std::optional<Day> AskStartDate(store::Shop& shop, DateUse use, const ui::LocalTime& today) {
  auto entry = shop.ui.Prompt(StartDateQuestion(use, today), StartDateProposal(use, today));
  if (!entry) return std::nullopt;
  auto start = ReadStartDate(*entry, use, today);
  if (!start) shop.ui.Message("Non valid date", ui::kProblem);
  return start;
}

}  // namespace

void TakingsFrom(store::Shop& shop, bool print) {
  const ui::LocalTime today = shop.clock.Now();
  const auto start = AskStartDate(shop, DateUse::List, today);
  if (!start) return;
  // At least 1, since ReadStartDate refuses today for a list.
  const int daysBack = static_cast<int>(DaysBetween(*start, Day::Of(today)));
  if (print) {
    PrintTakingsFrom(shop, *start, daysBack);
    return;
  }
  TakingsList list(*start, daysBack);
  lists::RunList(shop, list, "Takings list");
}

void AmendTakings(store::Shop& shop) {
  const ui::LocalTime today = shop.clock.Now();
  const auto day = AskStartDate(shop, DateUse::Amend, today);
  if (!day) return;
  const int daysBack = static_cast<int>(DaysBetween(*day, Day::Of(today)));

  std::string label;
  float current;
  {
    // Released again before the prompt, so that the data is not locked while the clerk types.
    store::DataLock lock(shop.dataMutex);
    current = daysBack == 0 ? static_cast<float>(shop.config.takingsToday)
                            : static_cast<float>(shop.config.TakingsHistory(daysBack));
  }
  if (daysBack == 0) {
    label = "Today";
  } else {
    auto readable =
        store::ReadableBareDate(ui::Format("%02d/%02d/%d", day->day, day->month, day->year));
    label = readable
                ? *readable
                : ui::Format("%s %2d/%2d/%d", std::string(WeekdayName(WeekdayOf(*day))).c_str(),
                             day->day, day->month, day->year);
  }
  auto typed = shop.ui.Prompt(label, ui::Format("%.2f", static_cast<double>(current)));
  if (!typed) return;
  const auto amount = ReadTakingsAmount(*typed);
  if (!amount) {
    // Text, a sign or a figure no day's takings reach would replace the day's figure with
    // nonsense: the old figure stays.
    shop.ui.Message("Outside range", ui::kProblem);
    return;
  }

  // The log shows today's figure as it was read, with two decimals, and an earlier day's as it was
  // typed.
  const std::string value =
      daysBack == 0 ? ui::Format("%.2f", static_cast<double>(*amount)) : *typed;
  const std::string entry =
      store::LogHead(shop.clock.Now()) + "  Takings amendment" +
      ui::Format("\r\nfor %d/%d/%d: %s\r\n", day->day, day->month, day->year, value.c_str());
  store::DataLock lock(shop.dataMutex);
  // The figure is changed before the log is written and stays changed if the entry cannot be
  // added; the clerk then gets the message.
  if (daysBack == 0)
    shop.config.takingsToday = *amount;
  else
    shop.config.TakingsHistory(daysBack) = *amount;
  if (!store::AppendLog(lock, shop, entry)) {
    // AppendLog needs the lock, but the message waits for the clerk, so the lock goes first.
    lock.Release();
    shop.ui.Message(kLogMissing, ui::kFatalError);
  }
}

void PurgeTakings(store::Shop& shop) {
  if (shop.ui.Ask("Are you sure?", "Purge entire takings history", ui::Buttons::OkCancel) !=
      ui::Answer::Ok)
    return;
  store::DataLock lock(shop.dataMutex);
  // Clears the past days only; takingsToday keeps its value.
  for (int d = 1; d <= store::kTakingsDays; ++d) shop.config.TakingsHistory(d) = 0;
  // A year of figures gone is a change the log must show, with the clerk who made it.
  const std::string entry =
      store::LogHead(shop.clock.Now()) + "  Purge takings\r\n" + store::OperatorLine(lock, shop);
  if (!store::AppendLog(lock, shop, entry)) {
    lock.Release();
    shop.ui.Message(kLogMissing, ui::kFatalError);
  }
}

}  // namespace kv::reports
