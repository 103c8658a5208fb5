/*
 * Names days for print and steps through the calendar on bare day, month and year numbers. NextDay
 * and DaysBefore take month lengths from store::DaysInMonth, while DaysBetween subtracts
 * store::DayNumber values, so a walk that counts both ways relies on the two following the same
 * calendar.
 */
#include "reports/report_format.h"

#include "settings/settings_forms.h"
#include "store/dates.h"
#include "ui/text.h"

namespace kv::reports {

std::string_view WeekdayName(int weekday) {
  // The closed-day setting names the week's days from 1 = Sunday.
  return settings::ClosedDayName(((weekday % 7) + 7) % 7 + 1);
}

std::string LongDate(const ui::LocalTime& t) {
  return ui::Format("%s %s %d %d", std::string(WeekdayName(t.weekday)).c_str(),
                    std::string(store::MonthName(t.month)).c_str(), t.day, t.year);
}

Day NextDay(Day d) {
  if (++d.day > store::DaysInMonth(d.month, d.year)) {
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

Day DaysBefore(const ui::LocalTime& today, int back) {
  // On 3 March with `back` 14 the day is -11; adding February's 28 gives 17 February. One month's
  // length is enough because `back` stays within 28.
  Day d{today.day - back, today.month, today.year};
  if (d.day < 1) {
    if (--d.month < 1) {
      d.month = 12;
      --d.year;
    }
    d.day += store::DaysInMonth(d.month, d.year);
  }
  return d;
}

long DaysBetween(const Day& from, const Day& to) {
  return store::DayNumber(to.year, to.month, to.day) -
         store::DayNumber(from.year, from.month, from.day);
}

bool IsLastDayOfMonth(const Day& d) {
  return d.day == store::DaysInMonth(d.month, d.year);
}

int WeekdayOf(const Day& d) {
  return ui::WeekdayOf(d.year, d.month, d.day);
}

}  // namespace kv::reports
