/*
 * Reads the machine's local time and works out weekdays by arithmetic alone.
 */
#include "ui/clock.h"

#include <ctime>

namespace kv::ui {

LocalTime SystemClock::Now() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                   tm.tm_min,         tm.tm_sec,     tm.tm_wday};
}

int WeekdayOf(int year, int month, int day) {
  // Sakamoto's method, proleptic Gregorian calendar.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, which puts the leap day last. 1 March 2024
  // sums to 2518, and 2518 % 7 is 5, Friday.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

}  // namespace kv::ui
