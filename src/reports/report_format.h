// Calendar helpers the reports share: the long date and day
// names they print, and day steps in the shop's calendar (February of 29 days every fourth year).
#pragma once

#include <string>
#include <string_view>

#include "ui/clock.h"

namespace kv::reports {

// "Sunday" .. "Saturday" for 0..6.
std::string_view WeekdayName(int weekday);
// "dddd MMMM d yyyy": "Tuesday December 15 2026".
std::string LongDate(const ui::LocalTime& t);

// A calendar day; the time fields of ui::LocalTime are not used.
struct Day {
  int day = 1;
  int month = 1;
  int year = 2000;

  static Day Of(const ui::LocalTime& t) { return {t.day, t.month, t.year}; }
  bool operator==(const Day&) const = default;
};

Day NextDay(Day d);
// `back` days (1..28) before today: the day of the month less `back`, stepping back one month
// (and year) and adding that month's length when it falls below 1.
Day DaysBefore(const ui::LocalTime& today, int back);
// Whole days from `from` to `to` (negative when `to` is earlier).
long DaysBetween(const Day& from, const Day& to);
bool IsLastDayOfMonth(const Day& d);
int WeekdayOf(const Day& d);

}  // namespace kv::reports
