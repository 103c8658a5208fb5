#include "reports/report_format.h"

#include <cstdarg>
#include <cstdio>

#include "store/dates.h"
#include "store/settings_commands.h"

namespace kv::reports {

std::string Format(const char* pattern, ...) {
  char buf[256];
  va_list args;
  va_start(args, pattern);
  const int n = std::vsnprintf(buf, sizeof buf, pattern, args);
  va_end(args);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof buf)
    return std::string(buf, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  va_start(args, pattern);
  std::vsnprintf(out.data(), out.size(), pattern, args);
  va_end(args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string_view WeekdayName(int weekday) {
  // The closed-day setting names the week's days from 1 = Sunday.
  return store::ClosedDayName(((weekday % 7) + 7) % 7 + 1);
}

std::string LongDate(const ui::LocalTime& t) {
  return Format("%s %s %d %d", std::string(WeekdayName(t.weekday)).c_str(),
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
