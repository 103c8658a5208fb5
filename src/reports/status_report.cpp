/*
 * Builds the status report as a list of text rows, then draws them down one page. StatusReportRows
 * works only from the snapshot and the figures it is given, so the text does not depend on the
 * printer; DrawStatusReport knows nothing of what the rows mean. PrintStatusReport joins the two
 * inside the print job's callback. The monthly totals come from the takings history, which is
 * addressed by days before today, and TaxParts splits the tax out of them.
 */
#include "reports/status_report.h"

#include <cstdlib>

#include "printing/print_job.h"
#include "reports/report_format.h"
#include "reports/takings_history.h"
#include "store/dates.h"
#include "ui/text.h"

namespace kv::reports {

namespace {

namespace setting = store::setting;
namespace figure = store::figure;

double Figure(const store::ConfigRecord& c, int element) {
  return c.DayFigure(element);
}

// "January    2026: 123.45"
std::string MonthLine(int month, int year, double total) {
  return ui::Format("%-10s %d: %.2f", std::string(store::MonthName(month)).c_str(), year, total);
}

}  // namespace

// Takes the tax out of a total that already includes it. Rates are in hundredths of a percent and
// a switch value of 2 means active. With tax 1 alone at 2000 and a total of 120.00, the net is 120
// * 10000 / 12000 = 100.00 and the part shown is 20.00. Combinations outside the three cases give
// an empty string.
std::string TaxParts(const store::ConfigRecord& c, double total) {
  const std::int64_t r1 = c.Setting(setting::kTax1Rate);
  const std::int64_t r2 = c.Setting(setting::kTax2Rate);
  const bool tax1 = c.Setting(setting::kTax1Active) == 2;
  const bool tax2 = c.Setting(setting::kTax2Active) == 2;
  const double t = total;
  if (r1 > 0 && tax1 && !tax2)
    return ui::Format(" (T1: %.2f)", t * 10000 / static_cast<double>(r1 + 10000) *
                                         static_cast<double>(r1) / 10000);
  if (r1 == 0 && tax2 && !tax1)
    return ui::Format(" (T2: %.2f)", t * 10000 / static_cast<double>(r2 + 10000) *
                                         static_cast<double>(r2) / 10000);
  if (r1 > 0 && r2 > 0 && tax1 && tax2) {
    // With rates 1000 and 500 the divisor is 11500, so 115.00 holds a net of 100.00. With tax 2
    // charged on tax 1, (500000 + 500) / 10000 adds 50, and 115.50 holds the same net.
    std::int64_t divisor = r1 + r2 + 10000;
    // Tax 2 charged on the total with tax 1: the 64-bit product plus r2, divided as whole numbers.
    if (c.Setting(setting::kTax2OnTax1) == 2) divisor += (r1 * r2 + r2) / 10000;
    // The net amount carries two decimals, as the printed figure reads back.
    const double net =
        std::strtod(ui::Format("%.2f", t * 10000 / static_cast<double>(divisor)).c_str(), nullptr);
    const double t1 = static_cast<double>(r1) * net / 10000;
    // With unequal rates tax 2 takes what is left of the total, so the rounding of the net and any
    // tax on tax 1 end up in it and the parts still add up.
    const double t2 = r1 == r2 ? t1 : t - net - t1;
    return ui::Format(" (T1: %.2f, T2: %.2f)", t1, t2);
  }
  return "";
}

std::vector<ReportRow> StatusReportRows(const StatusSnapshot& s, const StatusFigures& f) {
  const store::ConfigRecord& c = s.config;
  const ui::LocalTime& now = s.now;
  std::vector<ReportRow> rows;
  auto row = [&rows](std::string text, bool bold = false) {
    rows.push_back(ReportRow{std::move(text), {}, bold});
  };
  const std::string hhmm = ui::Format("%02d:%02d", now.hour, now.minute);
  row(ui::Format("%s powerdown %s %s", s.siteName.c_str(), hhmm.c_str(), LongDate(now).c_str()),
      true);
  row(ui::Format("Today's takings: %.2f", static_cast<double>(c.takingsToday)), true);
  row("Status:");
  row(ui::Format("Ontime: %02d:%02d  Transaction number: %d", s.started.hour, s.started.minute,
                 static_cast<int>(c.transactionNumber)));
  row(ui::Format("Films on the system: %lld, Members on the system: %lld", s.liveFilms,
                 s.liveMembers));
  row(ui::Format("New members: %lld",
                 static_cast<long long>(c.Setting(setting::kNewMembersToday))));
  row(ui::Format("Active Members: %lld, Active films: %lld", f.activeMembers, f.activeFilms));
  row(ui::Format("Overdue: %lld", f.overdue));
  row(ui::Format("Today Rent: %lld Return: %lld", static_cast<long long>(c.rentalsLog[0]),
                 static_cast<long long>(c.returnsLog[0])));
  row(ui::Format("Yesterday Rent: %lld Return: %lld",
                 static_cast<long long>(c.Setting(setting::kRentalsLastDay)),
                 static_cast<long long>(c.Setting(setting::kReturnsLastDay))));
  // Element 7 is the same weekday one week ago, hence today's weekday name in the label. The
  // percentage goes into `after`, to be placed by the measured width of the text.
  rows.push_back({ui::Format("Today vs. last %s: ", std::string(WeekdayName(now.weekday)).c_str()),
                  PercentOf(c.takingsToday, c.TakingsHistory(7))});
  rows.push_back({"Current vs. last week: ", PercentOf(f.currentWeek, f.lastWeek)});
  row(ui::Format("Last weeks total: %.2f", f.lastWeek));
  row(ui::Format("Current weeks total: %.2f", f.currentWeek));

  row("");
  row(FormatShareLine(c, 1));
  row(FormatShareLine(c, 2));
  row("");
  // The offers are numbered from 1, so the first one stands one element after kOfferRentalsToday.
  // The stock lines below are addressed the same way.
  for (int k = 1; k <= 4; ++k)
    row(ui::Format("Special offer %d rentals: %d", k,
                   static_cast<int>(Figure(c, figure::kOfferRentalsToday + k))));
  row("");
  row(ItemsSoldLine(c));
  row("");
  row(ui::Format("Stock sales (%.2f):", Figure(c, figure::kStockSalesToday)));
  for (int line = 1; line <= 10; ++line)
    row(ui::Format(line < 10 ? "Line %d   %.2f" : "Line %d  %.2f", line,
                   Figure(c, figure::kStockLineSalesToday + line)));

  row("");
  row("Monthly totals:", true);
  // Each month from the current month of last year that ended at most 366 days ago.
  const Day today = Day::Of(now);
  // The added 1 turns the position back into the full distance: on 15 December 2026 the first of
  // December 2025 is 379 days back. From there `day` goes forward as `back` goes down, so the two
  // must change together; `back` 1 is yesterday.
  const int start = YearStartPosition(now) + 1;
  Day day{1, now.month, now.year - 1};
  for (int back = start; back >= 1; --back, day = NextDay(day)) {
    if (!IsLastDayOfMonth(day) || back > 366) continue;
    // The sum starts at the month's last day and runs into older elements: for December 2025 in
    // that example, elements 349 to 379.
    const double total = MonthTakings(c, back, store::DaysInMonth(day.month, day.year));
    row(MonthLine(day.month, day.year, total) + TaxParts(c, total), true);
  }
  // This month so far, today included.
  double month = c.takingsToday;
  // On the 15th this adds elements 1 to 14; on the 1st it adds none and only today's takings
  // count.
  for (int back = 1; back < today.day; ++back) month += c.TakingsHistory(back);
  row(MonthLine(now.month, now.year, month), true);
  return rows;
}

void DrawStatusReport(ui::Canvas& canvas, const std::vector<ReportRow>& rows) {
  const ui::Size page = canvas.PageSize();
  bool bold = !rows.empty() && rows.front().bold;
  auto select = [&](bool b) {
    canvas.SelectFont(ui::FontSpec{page.height / 80, page.width / 80, b});
  };
  // A font has to be selected before the loop, which selects one only when the weight changes.
  select(bold);
  int y = 0;
  for (const ReportRow& r : rows) {
    // The switch comes before the height is measured, so that each row moves down by the height of
    // its own font.
    if (r.bold != bold) select(bold = r.bold);
    y += canvas.TextHeight();
    canvas.Text(0, y, r.text);
    if (!r.after.empty()) canvas.Text(canvas.TextExtent(r.text).width + 10, y, r.after);
  }
}

void PrintStatusReport(store::Shop& shop) {
  printing::PrintJob(shop, [&shop](ui::Canvas& canvas, int&) {
    const StatusSnapshot snapshot = TakeStatusSnapshot(shop);
    // Takes the data lock itself, so it must be called without it. If a file fails, the message
    // appears here and the page is still drawn with what was counted.
    const StatusFigures figures = ComputeStatusFigures(shop);
    DrawStatusReport(canvas, StatusReportRows(snapshot, figures));
  });
}

}  // namespace kv::reports
