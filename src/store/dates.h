// Day counts, readable dates and rental-day counts from stored date texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/film_record.h"
#include "ui/clock.h"

namespace kv::store {

// Returned by DaysSinceStamp for a stamp that is unreadable, in the future or over 30 days old.
inline constexpr int kDaysUnknown = 40;

// Whole days from a time stamp's date to `today`: 0..30, or 40.
int DaysSinceStamp(std::string_view stamp, const ui::LocalTime& today);
// "ddd d MMM yy" in the system locale's names; nothing for an unreadable stamp.
std::optional<std::string> ReadableDate(std::string_view stamp);
// A time stamp as the displays show it: the time, a blank and the ReadableDate form of the date;
// when the date cannot be read, two more blanks and the stored "DD/MM/YYYY".
std::string StampDisplayText(std::string_view stamp);
// ReadableDate for a bare "DD/MM/YYYY" date.
std::optional<std::string> ReadableBareDate(std::string_view date);
// A bare "DD/MM/YYYY" date as three numbers; 0 for a part that does not read.
struct DayMonthYear {
  int day = 0, month = 0, year = 0;
};
DayMonthYear SplitBareDate(std::string_view date);

// Distinct days in the last `window` (7 or 30) days on which the item was rented.
int CountRentalDays(const FilmRecord& film, int window, const ui::LocalTime& today);

bool IsLeapYear(int year);  // every fourth year, as the shop's calendar counts
int DaysInMonth(int month, int year);
// Days since a fixed origin in the shop's calendar, for counting days between dates from 1980 on.
long DayNumber(int year, int month, int day);
// English month name, 1..12.
std::string_view MonthName(int month);
// English weekday name, 0 = Sunday .. 6 = Saturday.
std::string_view WeekdayName(int weekday);

// A calendar day without a time.
struct CalendarDate {
  int year = 2000;
  int month = 1;
  int day = 1;
};
// The day `days` (0 or more) after today, across month and year ends, by the shop's calendar.
CalendarDate DateAfterDays(const ui::LocalTime& today, int days);
// "%s %d/%d/%d": weekday name, day, month and year.
std::string WeekdayDateText(const CalendarDate& date);
// A day as the lists of the coming four weeks show it: the readable date, or WeekdayDateText
// when that cannot be made.
std::string DayChoiceText(const CalendarDate& date);

}  // namespace kv::store
