/*
 * Turns stored date texts into day counts, display texts and counts of rental days. A stamp holds
 * the time in its first five characters and "DD/MM/YYYY" from position 5; the separators are
 * skipped, not checked. DaysSinceStamp gives the age that CountRentalDays uses to shift its day
 * maps. DayNumber, DaysInMonth and DateAfterDays all rest on IsLeapYear, so they must keep the
 * same calendar, while weekdays come from ui::WeekdayOf.
 */
#include "store/dates.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "ui/typed_numbers.h"

namespace kv::store {

namespace {

// `count` decimal digits at `pos`; -1 when any is missing or not a digit.
int Digits(std::string_view s, std::size_t pos, std::size_t count) {
  // The -1 lies outside the ranges callers test for, so their range checks also reject unreadable
  // parts.
  return ui::DigitsAt(s, pos, count).value_or(-1);
}

}  // namespace

// 1 January 1980 is day 1 and 1 March 1980 is 31 + 29 + 1 = 61. Years before 1980 add nothing.
long DayNumber(int year, int month, int day) {
  long n = 0;
  for (int y = 1980; y < year; ++y) n += IsLeapYear(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) n += DaysInMonth(m, year);
  return n + day;
}

DayMonthYear SplitBareDate(std::string_view date) {
  auto part = [date](std::size_t pos, std::size_t count) {
    return ui::DigitsAt(date, pos, count).value_or(0);
  };
  return DayMonthYear{part(0, 2), part(3, 2), part(6, 4)};
}

bool IsLeapYear(int year) {
  return year % 4 == 0;
}

int DaysInMonth(int month, int year) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  return month == 2 && IsLeapYear(year) ? 29 : lengths[month - 1];
}

std::string_view MonthName(int month) {
  static const char* names[] = {"January",   "February", "March",    "April",
                                "May",       "June",     "July",     "August",
                                "September", "October",  "November", "December"};
  return month >= 1 && month <= 12 ? names[month - 1] : "";
}

std::string_view WeekdayName(int weekday) {
  static const char* names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
  // The remainder of a negative number is negative in C++: -1 gives -1 + 7 = 6, Saturday.
  return names[(weekday % 7 + 7) % 7];
}

CalendarDate DateAfterDays(const ui::LocalTime& today, int days) {
  CalendarDate d{today.year, today.month, today.day};
  for (int i = 0; i < days; ++i) {
    // Three days after 27 February 2024: 28, 29, then 30 is past the month's 29 days and becomes 1
    // March.
    if (++d.day <= DaysInMonth(d.month, d.year)) continue;
    d.day = 1;
    if (++d.month > 12) {
      d.month = 1;
      ++d.year;
    }
  }
  return d;
}

std::string WeekdayDateText(const CalendarDate& date) {
  char text[64];
  std::snprintf(text, sizeof text, "%s %d/%d/%d",
                std::string(WeekdayName(ui::WeekdayOf(date.year, date.month, date.day))).c_str(),
                date.day, date.month, date.year);
  return text;
}

std::string DayChoiceText(const CalendarDate& date) {
  char bare[32];
  // The zeros matter: ReadableBareDate reads the parts at fixed positions.
  std::snprintf(bare, sizeof bare, "%02d/%02d/%d", date.day, date.month, date.year);
  if (auto readable = ReadableBareDate(bare)) return *readable;
  return WeekdayDateText(date);
}

int DaysSinceStamp(std::string_view stamp, const ui::LocalTime& today) {
  std::size_t z = stamp.find('\0');
  if (z != std::string_view::npos) stamp = stamp.substr(0, z);
  if (stamp.size() < 12) return kDaysUnknown;
  int day = Digits(stamp, 5, 2), month = Digits(stamp, 8, 2), year = Digits(stamp, 11, 4);
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1980 || year > 2400)
    return kDaysUnknown;
  if (year > today.year || (year == today.year && month > today.month) ||
      (year == today.year && month == today.month && day > today.day))
    return kDaysUnknown;
  // Count from the earlier date; years far back are already more than 30 days.
  if (today.year - year > 1) return kDaysUnknown;
  // From 20 December 2023 to 5 January 2024 this is 365 + 5 - (334 + 20) = 16.
  long days = DayNumber(today.year, today.month, today.day) - DayNumber(year, month, day);
  return days > 30 ? kDaysUnknown : static_cast<int>(days);
}

std::optional<std::string> ReadableDate(std::string_view stamp) {
  int day = Digits(stamp, 5, 2), month = Digits(stamp, 8, 2), year = Digits(stamp, 11, 4);
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900) return std::nullopt;
  std::tm tm{};
  tm.tm_mday = day;
  tm.tm_mon = month - 1;
  tm.tm_year = year - 1900;
  // strftime takes "%a" from tm_wday alone and does not work it out from the date.
  tm.tm_wday = ui::WeekdayOf(year, month, day);
  char weekday[40], monthName[40];
  std::strftime(weekday, sizeof weekday, "%a", &tm);
  std::strftime(monthName, sizeof monthName, "%b", &tm);
  std::string out = std::string(weekday) + " " + std::to_string(day) + " " + monthName + " ";
  char yy[4] = {static_cast<char>('0' + year / 10 % 10), static_cast<char>('0' + year % 10), 0};
  out += yy;
  if (out.size() > 79) out.resize(79);
  return out;
}

std::optional<std::string> ReadableBareDate(std::string_view date) {
  // The made-up time only moves the date to position 5, where ReadableDate looks for it.
  return ReadableDate("00:00" + std::string(date));
}

std::string StampDisplayText(std::string_view stamp) {
  const std::string time(stamp.substr(0, 5));
  if (auto readable = ReadableDate(stamp)) return time + " " + *readable;
  // The std::min keeps a stamp shorter than five characters from making substr throw.
  return time + "   " + std::string(stamp.substr(std::min<std::size_t>(5, stamp.size()), 10));
}

// Bit k of a map stands for the day k days before the last rental, so that day is now k + d days
// old. With d = 2 and a window of 7, bits 5 and 6 are dropped and 0 to 4 counted. An unknown age
// of 40 gives 0 in both windows.
int CountRentalDays(const FilmRecord& film, int window, const ui::LocalTime& today) {
  int d = DaysSinceStamp(film.lastRental.View(), today);
  if (window == 7) {
    if (d >= 7) return 0;
    std::uint32_t map = film.rentalDays7 & 0x7fu;
    for (int k = 0; k < 7; ++k)
      if (k + d >= 7) map &= ~(1u << k);
    return std::popcount(map);
  }
  if (d >= 31) return 0;
  std::uint32_t map = film.RentalMap30() & 0x3fffffffu;
  // Bit 0 is not tested here, so at d = 30 the last rental's own day is the one bit that can still
  // count.
  for (int k = 29; k >= 1; --k)
    if (k + d >= 30) map &= ~(1u << k);
  return std::popcount(map);
}

}  // namespace kv::store
