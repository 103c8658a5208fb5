/*
 * Builds the daily status window from a snapshot of the shop's memory and a set of separately
 * computed figures. DailyOverviewLines turns both into texts keyed by id; DailyOverviewForm picks
 * them by id, splits each into label and figure and sets them in two columns. The ids and the ": "
 * inside each text therefore tie these two functions together. The snapshot is a copy made under
 * the data lock, so formatting and the window itself work without that lock.
 */
#include "reports/daily_overview.h"

#include <cmath>

#include "reports/report_format.h"
#include "store/dates.h"
#include "ui/text.h"

namespace kv::reports {

namespace {

// Takes the last entry as the highest, which holds only while the index is in ascending order of
// number. The size is tested first because an empty index has no last entry.
long long HighestNumber(const store::RecordIndex& index) {
  // The entry before the terminator: the highest live number, or -1 when every slot is deleted.
  return index.Size() == 0 ? -1 : static_cast<long long>(index.At(index.Size() - 1).number);
}

}  // namespace

StatusSnapshot TakeStatusSnapshot(store::Shop& shop) {
  StatusSnapshot s;
  s.now = shop.clock.Now();
  s.started = shop.started;
  // Everything below is copied under one lock, so the settings, counts and highest numbers belong
  // to the same moment.
  store::DataLock lock(shop.dataMutex);
  s.config = shop.config;
  s.siteName = std::string(shop.heading.SiteName());
  s.liveFilms = shop.films.liveCount;
  s.liveMembers = shop.members.liveCount;
  s.highestFilm = HighestNumber(shop.films);
  s.highestMember = HighestNumber(shop.members);
  return s;
}

std::string PercentOf(double a, double b) {
  // A zero divisor never reaches the division. Otherwise 1 of 8 gives "12.50%".
  if (a == 0 || b == 0) return "0.00%";
  return ui::Format("%.2f%%", a * 100 / b);
}

std::string FormatShareLine(const store::ConfigRecord& c, int format) {
  // Copied into a string because %s needs a terminated text, which a view does not promise.
  const std::string name(format == 1 ? c.filmFormat.View() : c.gameFormat.View());
  const int n = static_cast<int>(c.DayFigure(format == 1 ? store::figure::kFormat1RentalsToday
                                                         : store::figure::kFormat2RentalsToday));
  if (n == 0) return ui::Format("Format %d (%s): 0%% (0 rented)", format, name.c_str());
  const long long rentals = c.rentalsLog[0];
  // The share is taken of today's rentals and cut to a whole percent: 2 of 5 gives 40, 2 of 7
  // gives 28. A rentals count of 0 gives 0 instead of a division by zero. The LL suffix makes the
  // product 64 bits wide.
  const long long share = rentals != 0 ? n * 100LL / rentals : 0;
  return ui::Format("Format %d (%s): %lld%% (%d rented)", format, name.c_str(), share, n);
}

std::string ItemsSoldLine(const store::ConfigRecord& c) {
  // DayFigure serves for the count and the amount alike, while %d and %.2f need exactly an int and
  // a double, hence the casts.
  return ui::Format("Rental items sold (%d): %.2f",
                    static_cast<int>(c.DayFigure(store::figure::kItemsSoldToday)),
                    static_cast<double>(c.DayFigure(store::figure::kItemsSoldValueToday)));
}

std::vector<std::pair<std::string, std::string>> DailyOverviewLines(const StatusSnapshot& s,
                                                                    const StatusFigures& f) {
  const store::ConfigRecord& c = s.config;
  // The two weeks compared end yesterday and seven days before that: on 15 March they end on the
  // 14th and the 7th.
  const Day w1 = DaysBefore(s.now, 1);
  const Day w2 = DaysBefore(s.now, 8);
  std::string comparison;
  // A percentage is worked out only when both weeks have takings, which also keeps a zero out of
  // the divisor. 150 against 200 shows 75.00%: the current week as a share of the last, not the
  // change between them.
  if (f.currentWeek != 0 && f.lastWeek != 0)
    comparison = ui::Format("W/E %d/%d vs W/E %d/%d: %.2f%%", w1.day, w1.month, w2.day, w2.month,
                            f.currentWeek * 100 / f.lastWeek);
  else
    comparison = ui::Format("W/E %d/%d/%d vs W/E %d/%d/%d: 0.00%%", w1.day, w1.month, w1.year,
                            w2.day, w2.month, w2.year);
  // DailyOverviewForm looks these entries up by id, so an id changed here alone drops its line
  // from the window without any error. The first ": " in a text is where the form parts the label
  // from the figure, so a new line needs one as well.
  return {
      {"ontime", ui::Format("Ontime: %02d:%02d", s.started.hour, s.started.minute)},
      {"offtime", ui::Format("Offtime: %02d:%02d %d/%d/%d", c.Counter(1), c.Counter(0),
                             c.Counter(2), c.Counter(3), c.Counter(4))},
      {"backup", ui::Format("Backup: %02d:%02d %d/%d/%d", c.Counter(11), c.Counter(10),
                            c.Counter(12), c.Counter(13), c.Counter(14))},
      {"films", ui::Format("Films on the system: %lld", s.liveFilms)},
      {"activeFilms", ui::Format("Active: %lld", f.activeFilms)},
      {"highestFilm", ui::Format("Highest film number: %lld", s.highestFilm)},
      {"members", ui::Format("Members on the system: %lld", s.liveMembers)},
      {"activeMembers", ui::Format("Active: %lld", f.activeMembers)},
      {"highestMember", ui::Format("Highest member number: %lld", s.highestMember)},
      {"rentToday", ui::Format("Today Rent: %lld", static_cast<long long>(c.rentalsLog[0]))},
      {"rentYesterday", ui::Format("Yesterday Rent: %lld", static_cast<long long>(c.Setting(
                                                               store::setting::kRentalsLastDay)))},
      {"returnToday", ui::Format("Today Return: %lld", static_cast<long long>(c.returnsLog[0]))},
      {"returnYesterday",
       ui::Format("Yesterday Return: %lld",
                  static_cast<long long>(c.Setting(store::setting::kReturnsLastDay)))},
      {"overdue", ui::Format("Overdue: %lld", f.overdue)},
      {"takingsToday", ui::Format("Today's takings: %.2f", static_cast<double>(c.takingsToday))},
      {"takingsLastWeekday",
       ui::Format("Last %s: %.2f", std::string(WeekdayName(s.now.weekday)).c_str(),
                  static_cast<double>(c.TakingsHistory(7)))},
      {"takingsYesterday",
       ui::Format("Yesterday's takings: %.2f", static_cast<double>(c.takingsLastDay))},
      {"currentWeek", ui::Format("W/E %d/%d/%d: %-4.2f", w1.day, w1.month, w1.year, f.currentWeek)},
      {"lastWeek", ui::Format("W/E %d/%d/%d total: %-4.2f", w2.day, w2.month, w2.year, f.lastWeek)},
      {"weekComparison", comparison},
      {"owed", ui::Format("Total owed: %.2f", f.totalOwed)},
      {"debits", ui::Format("Total debits: %.2f", std::fabs(f.totalCredit))},
      {"format1", FormatShareLine(c, 1)},
      {"format2", FormatShareLine(c, 2)},
      {"itemsSold", ItemsSoldLine(c)},
      {"stockSales", ui::Format("Stock sales: %.2f",
                                static_cast<double>(c.DayFigure(store::figure::kStockSalesToday)))},
  };
}

ui::Form DailyOverviewForm(const StatusSnapshot& s, const StatusFigures& figures) {
  ui::Form form;
  form.id = "STATUS";
  form.caption = "KAVENDO STATUS " + LongDate(s.now) + " ";
  // A table: each line's label on the left, its figure right-aligned in one column, and the
  // day's figure compared beside today's; two columns of one figure width each, so that the
  // figures line up and the whole reads without scrolling.
  struct Place {
    const char* id;
    // Below is the default, so the tables name a place only where a field starts a column or
    // stands beside another.
    ui::Place place = ui::Place::Below;
  };
  // The order here, not that of DailyOverviewLines, decides the order in the window. An entry
  // marked Beside has to follow directly after the figure it is compared with.
  static constexpr Place kCounts[] = {
      {"films"},         {"activeFilms"},
      {"highestFilm"},   {"members"},
      {"activeMembers"}, {"highestMember"},
      {"rentToday"},     {"rentYesterday", ui::Place::Beside},
      {"returnToday"},   {"returnYesterday", ui::Place::Beside},
      {"overdue"},
  };
  // The first entry opens the second column, so a line put ahead of it would land in the first.
  static constexpr Place kMoney[] = {
      {"takingsToday", ui::Place::NewColumn},
      {"takingsYesterday"},
      {"takingsLastWeekday"},
      {"currentWeek"},
      {"lastWeek"},
      {"weekComparison"},
      {"owed"},
      {"debits"},
      {"format1"},
      {"format2"},
      {"itemsSold"},
      {"stockSales"},
      {"ontime"},
      {"offtime"},
      {"backup"},
  };
  const auto lines = DailyOverviewLines(s, figures);
  // Adds the line whose id matches the table entry; an id that no line has adds nothing.
  auto add = [&](const Place& place, int width) {
    for (const auto& [id, line] : lines) {
      if (id != place.id) continue;
      ui::Field f;
      f.id = id;
      f.kind = ui::FieldKind::Label;
      // Only the first ": " splits the line, so times keep their own colons: "Ontime: 09:05"
      // becomes "Ontime" and "09:05". A text without it becomes a label with an empty figure.
      const auto colon = line.find(": ");
      f.label = line.substr(0, colon);
      f.text = colon == std::string::npos ? std::string() : line.substr(colon + 2);
      f.alignRight = true;
      f.width = width;
      f.place = place.place;
      form.Add(std::move(f));
    }
  };
  for (const Place& p : kCounts) add(p, 7);
  // The second column is wider because it also holds texts such as "40% (2 rented)", which takes
  // 14 characters.
  for (const Place& p : kMoney) add(p, 15);
  form.AddButton("ok", "OK", true);
  return form;
}

void ShowDailyOverview(store::Shop& shop) {
  const StatusFigures figures = ComputeStatusFigures(shop);
  ui::Form form = DailyOverviewForm(TakeStatusSnapshot(shop), figures);
  shop.ui.Run(form);
}

}  // namespace kv::reports
