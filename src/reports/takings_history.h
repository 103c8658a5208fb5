// The takings history: list it from a chosen day on screen or on paper, amend one day, purge
// it; and the positions the status report and the lists count in.
//
// Element d of `takingsHistory` holds the takings of the day d days before today; list
// positions count from 0 for yesterday, so position p is element p + 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lists/list_window.h"
#include "reports/report_format.h"
#include "store/shop.h"

namespace kv::reports {

// d - 1, where d is the number of days from the first day of this month in the previous year to
// today: the first position the status report and the lists can reach.
int YearStartPosition(const ui::LocalTime& today);
// The takings of the month whose last day lies `daysBack` days before today (its days' elements
// added up).
double MonthTakings(const store::ConfigRecord& config, int daysBack, int monthLength);

enum class DateUse { List, Amend };
// The start-date prompt's question and proposed answer.
std::string StartDateQuestion(DateUse use, const ui::LocalTime& today);
std::string StartDateProposal(DateUse use, const ui::LocalTime& today);
// Reads an entry "dd-mm-yyyy" as the start date; nothing when it must be refused ("Non valid
// date"). Today is accepted only for an amendment.
std::optional<Day> ReadStartDate(std::string_view entry, DateUse use, const ui::LocalTime& today);

// A takings amount as typed: plain digits with at most one decimal point, not above
// kMaxDayTakings; nothing for text, a sign, NaN, infinity or a huge figure.
inline constexpr double kMaxDayTakings = 99999.99;
std::optional<float> ReadTakingsAmount(std::string_view text);

// One day of the takings list.
struct TakingsRow {
  Day day;
  int daysBack = 0;
  double takings = 0;
  std::optional<double> monthTotal;  // on the last day of a month at most 366 days back
};
// The walk from a start date forward to yesterday, shared by the screen and the printed list.
class TakingsWalk {
 public:
  TakingsWalk(Day start, int daysBack) : day_(start), daysBack_(daysBack) {}
  bool Done() const { return daysBack_ <= 0; }
  TakingsRow Next(const store::ConfigRecord& config);

 private:
  Day day_;
  int daysBack_;
};

// The screen list "Takings list", 13 days a page.
class TakingsList : public lists::ListKind {
 public:
  TakingsList(Day start, int daysBack) : walk_(start, daysBack) {
    headings = {"", "Day", "Takings", "Month"};
  }
  bool FillPage(store::Shop& shop, lists::ListGrid& grid) override;
  static lists::ListRow Row(const TakingsRow& row);

 private:
  TakingsWalk walk_;
};

// The printed list's line for a day.
std::string TakingsPrintLine(const TakingsRow& row);

// "Takings" (F11 in the menu text; the key logs off) and "Print takings".
void TakingsFrom(store::Shop& shop, bool print);
inline void DisplayTakings(store::Shop& shop) {
  TakingsFrom(shop, false);
}
inline void PrintTakings(store::Shop& shop) {
  TakingsFrom(shop, true);
}
// "Takings amendment".
void AmendTakings(store::Shop& shop);
// "Purge takings".
void PurgeTakings(store::Shop& shop);

}  // namespace kv::reports
