#include "store/dates.h"

#include <gtest/gtest.h>

#include "support/temp_shop.h"

namespace kv::store {
namespace {

ui::LocalTime Day(int day, int month, int year) {
  return ui::LocalTime{year, month, day, 12, 0, 0, ui::WeekdayOf(year, month, day)};
}

TEST(Dates, DaysSinceStamp) {
  struct Case {
    const char* stamp;
    ui::LocalTime today;
    int want;
  };
  const Case cases[] = {
      {"10:3015/12/2026", Day(15, 12, 2026), 0},
      {"23:5931/12/2026", Day(2, 1, 2027), 2},  // over the year end
      {"09:0028/02/2028", Day(1, 3, 2028), 2},  // 29 February in a year divisible by 4
      {"09:0028/02/2027", Day(1, 3, 2027), 1},
      {"09:0025/01/2026", Day(3, 2, 2026), 9},  // a later day of an earlier month
      {"09:0015/11/2026", Day(15, 12, 2026), 30},
      {"09:0014/11/2026", Day(15, 12, 2026), 40},  // 31 days
      {"09:0016/12/2026", Day(15, 12, 2026), 40},  // tomorrow
      {"09:0015/12/2027", Day(15, 12, 2026), 40},
      {"09:0015/12/2025", Day(15, 12, 2026), 40},
      {"", Day(15, 12, 2026), 40},
      {"09:0015/12/", Day(15, 12, 2026), 40},  // fewer than 12 characters
      {"09:0000/12/2026", Day(15, 12, 2026), 40},
      {"09:0015/13/2026", Day(15, 12, 2026), 40},
      {"09:0015/12/1979", Day(15, 12, 2026), 40},
      {"NEW", Day(15, 12, 2026), 40},
  };
  for (const Case& c : cases) EXPECT_EQ(DaysSinceStamp(c.stamp, c.today), c.want) << c.stamp;
}

TEST(Dates, ReadableDate) {
  // The C locale's names; the program runs under the system locale.
  EXPECT_EQ(ReadableBareDate("05/10/2007"), "Fri 5 Oct 07");
  EXPECT_EQ(ReadableDate("10:3015/12/2026"), "Tue 15 Dec 26");
  EXPECT_EQ(ReadableDate("00:0001/01/1900"), "Mon 1 Jan 00");
  for (const char* bad : {"00:0000/10/2007", "00:0032/10/2007", "00:0005/00/2007",
                          "00:0005/13/2007", "00:0005/10/1899", "", "NEW"})
    EXPECT_FALSE(ReadableDate(bad).has_value()) << bad;
}

TEST(Dates, StampDisplayTextIsOneRuleForEveryDisplay) {
  EXPECT_EQ(StampDisplayText("10:3015/12/2026"), "10:30 Tue 15 Dec 26");
  // An unreadable date: the time, three blanks and the stored date, nothing more.
  EXPECT_EQ(StampDisplayText("10:3032/12/2026"), "10:30   32/12/2026");
  EXPECT_EQ(StampDisplayText("10:30XX/12/2026EXTRA"), "10:30   XX/12/2026");
  EXPECT_EQ(StampDisplayText("10:30XX"), "10:30   XX");
}

TEST(Dates, CountRentalDays) {
  const ui::LocalTime today = Day(15, 12, 2026);
  struct Case {
    const char* lastRental;
    std::uint32_t map30;
    std::uint8_t map7;
    int in7, in30;
  };
  const Case cases[] = {
      {"10:0015/12/2026", 1, 1, 1, 1},                  // rented only today
      {"10:0007/12/2026", 1, 1, 0, 1},                  // 8 days ago and never since
      {"10:0015/11/2026", 1, 1, 0, 1},                  // exactly 30 days ago: bit 0 stays
      {"10:0014/11/2026", 1, 1, 0, 0},                  // 31 days
      {"", 0xffffffffu, 0xff, 0, 0},                    // unreadable stamp
      {"10:0013/12/2026", 0b1010101, 0b1010101, 3, 4},  // bit 6 ages out of the 7 days
      {"10:0013/12/2026", 0xffffffffu, 0xff, 5, 28},    // bits 28, 29 age out; 30, 31 never count
  };
  for (const Case& c : cases) {
    FilmRecord f = NewFilmRecord();
    f.lastRental = c.lastRental;
    f.SetRentalMap30(c.map30);
    f.rentalDays7 = c.map7;
    EXPECT_EQ(CountRentalDays(f, 7, today), c.in7) << c.lastRental << " " << c.map30;
    EXPECT_EQ(CountRentalDays(f, 30, today), c.in30) << c.lastRental << " " << c.map30;
  }
}

TEST(Dates, MonthLengthsAndNames) {
  EXPECT_EQ(DaysInMonth(2, 2028), 29);
  EXPECT_EQ(DaysInMonth(2, 2100), 29);  // every fourth year, as the shop's calendar counts
  EXPECT_EQ(DaysInMonth(2, 2027), 28);
  EXPECT_EQ(DaysInMonth(11, 2027), 30);
  EXPECT_EQ(MonthName(1), "January");
  EXPECT_EQ(MonthName(12), "December");
}

}  // namespace
}  // namespace kv::store
