/*
 * Checks the arithmetic of a rental: how long an item goes out, what it costs and what a late
 * return adds. The functions get the settings, the item and the time as arguments, so no shop is
 * opened and dates can be chosen freely. Periods start from a carried day count that a valid Days
 * entry replaces for the items after it, and the period then becomes a due stamp. Charges are
 * built item by item, with the running total passed back in each time. Prices are set in pence,
 * while totals come out in pounds.
 */
#include "counter/pricing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "store/dates.h"
#include "support/temp_shop.h"

namespace kv::counter {
namespace {

store::ConfigRecord ZeroConfig() {
  store::ConfigRecord c;
  // Clears every byte, so band prices, band days and the closed day are off until a test sets
  // them.
  std::memset(&c, 0, sizeof c);
  c.returnDeadline = "20:00";
  c.Setting(store::setting::kDefaultRentalDays) = 1;
  c.Setting(store::setting::kChargeTimesDays) = 1;  // price per item
  return c;
}

// The default time of 10:30 is why many expected stamps below begin with 10:30.
ui::LocalTime At(int year, int month, int day, int hour = 10, int minute = 30) {
  test::FixedClock clock;
  clock.Set(year, month, day, hour, minute);
  return clock.Now();
}

store::FilmRecord Item(int band) {
  return test::Film(1, "ITEM", band);
}

// 05/05/2007 is a Saturday, 07/05/2007 a Monday.
TEST(ExtendForClosedDay, AddsTheClosedDaysAmongTheDaysAfterToday) {
  struct Case {
    // 0 means open all week and 1 to 7 are the weekdays from Sunday, so 2 is Monday and 8 matches
    // nothing.
    int closedDay;
    int day;  // of May 2007
    // The days looked at run from tomorrow. Eight days from Saturday the 5th cover the 6th to the
    // 13th, which holds two Sundays and gives 10.
    std::int64_t days;
    std::int64_t expected;
  } cases[] = {
      {0, 5, 5, 5},                 // no closed day
      {1, 5, 1, 2},                 // Saturday, Sunday closed: due on Monday
      {1, 5, 7, 8},                 // one Sunday among the seven; the added day is not tested again
      {1, 5, 8, 10},                // two Sundays among the eight
      {2, 7, 7, 8},                 // closed on today's weekday: the same day next week is closed
      {2, 7, 6, 6},  {1, 4, 1, 1},  // Friday: tomorrow is Saturday
      {1, 4, 2, 3},  {8, 5, 3, 3},  // not a day of the week
      {1, 5, 0, 0},
  };
  for (const auto& c : cases) {
    auto config = ZeroConfig();
    config.closedDay = c.closedDay;
    EXPECT_EQ(ExtendForClosedDay(config, c.days, At(2007, 5, c.day)), c.expected)
        << "closed " << c.closedDay << " on " << c.day << "/05/2007, " << c.days << " days";
  }
}

// A stamp is the time followed directly by the date, with no gap. The time is copied from now and
// the date moves on; a count of zero or less leaves today's date.
TEST(DueStampAfter, WalksTheShopCalendarAndKeepsTheTimeOfDay) {
  struct Case {
    ui::LocalTime now;
    std::int64_t days;
    const char* expected;
  } cases[] = {
      {At(2008, 2, 28, 19, 5), 1, "19:0529/02/2008"}, {At(2007, 2, 28), 1, "10:3001/03/2007"},
      {At(2007, 12, 31), 1, "10:3001/01/2008"},       {At(2008, 2, 28), 2, "10:3001/03/2008"},
      {At(2007, 12, 30, 0, 0), 3, "00:0002/01/2008"}, {At(2008, 1, 1), 366, "10:3001/01/2009"},
      {At(2100, 2, 28), 1, "10:3029/02/2100"},  // every fourth year is a leap year here
      {At(2007, 5, 3), 0, "10:3003/05/2007"},         {At(2007, 5, 3), -4, "10:3003/05/2007"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DueStampAfter(c.days, c.now), c.expected)
        << c.now.day << "/" << c.now.month << "/" << c.now.year << " + " << c.days;
}

// The due date counts but the 09:15 in the stamp does not. On the due day 20:00 itself already
// makes one day late. On later days the next day is added after the deadline, so 20:00 still gives
// 1 and 20:01 gives 2. A blank or unreadable stamp gives 0.
TEST(OverdueDays, IsJudgedByTheReturnDeadlineNotTheStampsTime) {
  const auto config = ZeroConfig();  // deadline 20:00
  struct Case {
    const char* due;
    ui::LocalTime now;
    std::int64_t expected;
  } cases[] = {
      {"09:1503/05/2007", At(2007, 5, 3, 19, 59), 0},
      {"09:1503/05/2007", At(2007, 5, 3, 20, 0), 1},
      {"09:1503/05/2007", At(2007, 5, 3, 20, 1), 1},
      {"09:1503/05/2007", At(2007, 5, 4, 19, 59), 1},
      {"09:1503/05/2007", At(2007, 5, 4, 20, 0), 1},
      {"09:1503/05/2007", At(2007, 5, 4, 20, 1), 2},
      {"23:5903/05/2007", At(2007, 5, 2, 23, 59), 0},  // still to come
      {"10:0031/12/2007", At(2008, 1, 2, 10, 0), 2},
      {"10:0003/05/2007", At(2008, 5, 4, 10, 0), 367},  // a year and a day, 29/02/2008 inside
      {"10:0003/05/2006", At(2007, 5, 4, 10, 0), 366},  // a year and a day, no leap day
      {"10:0003/05/2006", At(2007, 5, 4, 21, 0), 367},
      {"", At(2007, 5, 4), 0},
      {"     ", At(2007, 5, 4), 0},
      {"10:00xx/05/2007", At(2007, 5, 4), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OverdueDays(config, c.due, c.now), c.expected)
        << c.due << " at " << c.now.day << "/" << c.now.month << "/" << c.now.year << " "
        << c.now.hour << ":" << c.now.minute;
}

// The stamp says 10:30, yet the item is late from 09:30, the shop's deadline.
TEST(OverdueDays, ReadsTheDeadlineDigitsAtTheirPlaces) {
  auto config = ZeroConfig();
  config.returnDeadline = "09:30";
  EXPECT_EQ(OverdueDays(config, "10:3003/05/2007", At(2007, 5, 3, 9, 29)), 0);
  EXPECT_EQ(OverdueDays(config, "10:3003/05/2007", At(2007, 5, 3, 9, 30)), 1);
}

TEST(OverdueDays, DayReturnIsLateAfterTodaysDeadline) {
  auto config = ZeroConfig();
  config.SetBandOverdue(3, 125);
  auto rented = At(2007, 5, 3, 11, 0);
  // The carried count is passed by reference and needs a variable of its own. A day return is due
  // today even with zero here.
  std::int64_t carried = 0;
  std::string due = ItemDueStamp(config, RateType::DayReturn, Item(3), "", carried, rented);
  EXPECT_EQ(due, "11:0003/05/2007");
  EXPECT_EQ(OverdueDays(config, due, At(2007, 5, 3, 19, 59)), 0);
  std::int64_t late = OverdueDays(config, due, At(2007, 5, 3, 20, 0));
  EXPECT_EQ(late, 1);
  EXPECT_FLOAT_EQ(OverdueCharge(config, Item(3), late), 1.25f);
}

TEST(OverdueCharge, UsesTheBandsOwnRateTable) {
  auto config = ZeroConfig();
  config.SetBandOverdue(2, 150);
  config.SetBandOverdue(12, 99);
  // Set to show that it plays no part: three days in band 2 cost 3 times 1.50, which is 4.50.
  config.dayReturnPrice = 80;
  EXPECT_FLOAT_EQ(OverdueCharge(config, Item(2), 3), 4.50f);
  EXPECT_FLOAT_EQ(OverdueCharge(config, Item(12), 2), 1.98f);
  EXPECT_FLOAT_EQ(OverdueCharge(config, Item(2), 0), 0.0f);
  EXPECT_FLOAT_EQ(OverdueCharge(config, Item(9), 4), 0.0f);  // band 9 has no overdue rate
}

// --- periods ---------------------------------------------------------------------------------

TEST(RentalPeriod, DaysFieldCountsFromOneToSixtyElseTheCarriedCount) {
  auto config = ZeroConfig();
  struct Case {
    const char* days;
    std::int64_t expected;
  } cases[] = {{"", 3},   {"0", 3},   {"61", 3}, {"ab", 3}, {"Film", 3},
               {"-1", 3}, {"60", 60}, {"1", 1},  {"07", 7}};
  for (const auto& c : cases) {
    // Set afresh for each case, because a valid Days entry such as 60 is written back into it.
    std::int64_t carried = 3;
    EXPECT_EQ(RentalPeriod(config, RateType::Normal, Item(1), c.days, carried), c.expected)
        << '"' << c.days << '"';
    EXPECT_EQ(carried, c.expected);
  }
}

// Two default days from Saturday pass over the closed Sunday, so the count starts at 3. The entry
// 5 then replaces it, and the unreadable entry after that gets 5, not the default.
TEST(RentalPeriod, CarriesTheLatestCountingDaysValue) {
  auto config = ZeroConfig();
  config.Setting(store::setting::kDefaultRentalDays) = 2;
  config.closedDay = 1;
  auto saturday = At(2007, 5, 5);
  std::int64_t carried = StartingCarriedDays(config, RateType::Normal, saturday);
  EXPECT_EQ(carried, 3);  // Sunday closed
  EXPECT_EQ(RentalPeriod(config, RateType::Normal, Item(1), "5", carried), 5);
  EXPECT_EQ(RentalPeriod(config, RateType::Normal, Item(1), "x", carried), 5);
  // The period goes through the closed days again on its way to the due date.
  EXPECT_EQ(ItemDueStamp(config, RateType::Normal, Item(1), "1", carried, saturday),
            "10:3007/05/2007");
}

TEST(RentalPeriod, BandDaysGiveEachBandItsPeriodUnlessDaysCounts) {
  auto config = ZeroConfig();
  config.bandDays[0] = 2;     // active: any byte but 0
  // The stored number is one less than the days it gives, so 1 means 2 days and 6 means 7.
  config.SetBandDays(2, 1);   // 2 days
  config.SetBandDays(11, 6);  // 7 days
  std::int64_t carried = 4;
  EXPECT_EQ(RentalPeriod(config, RateType::Normal, Item(2), "Film", carried), 2);
  EXPECT_EQ(RentalPeriod(config, RateType::Normal, Item(11), "Film", carried), 7);
  // A valid Days entry beats the band's 7 days and becomes the carried count as well.
  EXPECT_EQ(RentalPeriod(config, RateType::Normal, Item(11), "3", carried), 3);
  EXPECT_EQ(carried, 3);
  // An offer keeps its own period.
  carried = 4;
  EXPECT_EQ(RentalPeriod(config, RateType::Offer2, Item(2), "Film", carried), 4);
}

TEST(RentalPeriod, OfferWithBandDaysIsExtendedTwiceForClosedDays) {
  auto config = ZeroConfig();
  config.bandDays[0] = 1;
  config.closedDay = 1;  // Sunday
  config.OfferDays(1) = 1;
  auto saturday = At(2007, 5, 5);
  // The offer's one day becomes 2 here because of Sunday. The due stamp below extends those 2 days
  // again to 3, so the date moves from Monday the 7th to Tuesday the 8th.
  std::int64_t carried = StartingCarriedDays(config, RateType::Offer1, saturday);
  EXPECT_EQ(DueStampAfter(carried, saturday), "10:3007/05/2007");  // shown when the form opens
  EXPECT_EQ(ItemDueStamp(config, RateType::Offer1, Item(1), "Film", carried, saturday),
            "10:3008/05/2007");
}

// Day return wins over bands, and bands win over an offer or the normal rate.
TEST(RateTypeWord, TheLastThatAppliesIsShown) {
  auto config = ZeroConfig();
  EXPECT_EQ(RateTypeWord(config, RateType::Normal), "Normal");
  EXPECT_EQ(RateTypeWord(config, RateType::Offer3), "Offer 3");
  EXPECT_EQ(RateTypeWord(config, OfferRate(4)), "Offer 4");
  EXPECT_EQ(RateTypeWord(config, RateType::DayReturn), "Day return");
  config.bandDays[0] = 1;
  EXPECT_EQ(RateTypeWord(config, RateType::Normal), "Bands");
  EXPECT_EQ(RateTypeWord(config, RateType::Offer1), "Bands");
  EXPECT_EQ(RateTypeWord(config, RateType::DayReturn), "Day return");
}

// A year such as 1800 has no readable form, so the date is shown as it stands in the stamp.
TEST(DueText, ReadableDateOrTheStampsDate) {
  const std::string stamp = "10:3005/10/2007";
  EXPECT_EQ(DueText(stamp), "Due: " + *store::ReadableDate(stamp));
  EXPECT_EQ(DueText("10:3005/10/1800"), "Due: 05/10/1800");
}

// --- charges ---------------------------------------------------------------------------------

// Runs items through ItemCharge as a rental does and returns the running total after each.
std::vector<float> Totals(const store::ConfigRecord& config, const store::BlanketPrices& blanket,
                          RateType rate, const std::vector<int>& bands, std::int64_t carried = 1,
                          const char* days = "", std::int64_t credits = 0) {
  std::vector<float> out;
  // Each charge takes the total so far and returns the new one. The position counts from 1, since
  // the pair and triple prices depend on it.
  Money total = 0;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    total = ItemCharge(config, blanket, rate, Item(bands[i]), static_cast<int>(i) + 1, days,
                       carried, total, {.free = false, .rentalCredits = credits});
    out.push_back(total);
  }
  return out;
}

void ExpectTotals(const std::vector<float>& actual, const std::vector<float>& expected) {
  // Stops here on a different length, so the loop cannot read past the end of the expected list.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-4) << "after item " << i + 1;
}

class ItemChargeTest : public ::testing::Test {
 protected:
  ItemChargeTest() {
    config.SetBandPrice(1, 150);
    config.SetBandPrice(2, 200);
    config.SetBandPrice(12, 125);
    config.dayReturnPrice = 99;
  }
  store::ConfigRecord config = ZeroConfig();
  store::BlanketPrices blanket;
};

TEST_F(ItemChargeTest, BandPriceTimesDaysOrPerItem) {
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1, 2, 12}), {1.50f, 3.50f, 4.75f});
  // Zero multiplies by the days: three days of band 1 cost 4.50, and band 2 adds 6.00.
  config.Setting(store::setting::kChargeTimesDays) = 0;
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1, 2}, 3), {4.50f, 10.50f});
  // A counting Days value is the multiplier from that item on.
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1}, 3, "2"), {3.00f});
}

// The first film costs its band price, the second brings the total to the pair price, and later
// ones add half of it. Half of 301 is cut to 150, so the third total is 3.01 plus 1.50.
TEST_F(ItemChargeTest, AnyTwoFilmsForASetPrice) {
  blanket.anyTwo = 300;
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1, 2, 1, 2}),
               {1.50f, 3.00f, 4.50f, 6.00f});
  blanket.anyTwo = 301;  // halved on whole pence
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1, 2, 1}), {1.50f, 3.01f, 4.51f});
}

// Two films cost their band prices and the third brings the total to 5.00, up or down. A fourth
// adds a third of it in whole pence, 1.66. When days count, these amounts are doubled for two
// days.
TEST_F(ItemChargeTest, AnyThreeFilmsForASetPrice) {
  blanket.anyThree = 500;
  ExpectTotals(Totals(config, blanket, RateType::Normal, {2, 2, 1, 1}),
               {2.00f, 4.00f, 5.00f, 6.66f});
  config.Setting(store::setting::kChargeTimesDays) = 0;
  ExpectTotals(Totals(config, blanket, RateType::Normal, {2, 2, 1, 1}, 2),
               {4.00f, 8.00f, 10.00f, 13.32f});
}

TEST_F(ItemChargeTest, BlanketStepsApplyInTurnToTheSameItem) {
  blanket.allFilms = 100;
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1, 2, 12}), {1.00f, 2.00f, 3.00f});
  // The first film costs the single price of 1.00, the second lifts the total to 3.00 and the
  // third adds 1.50.
  blanket.anyTwo = 300;  // all films first, then the pair price takes over
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1, 2, 12}), {1.00f, 3.00f, 4.50f});
  blanket.anyThree = 400;  // the pair rate no longer adds halves once a triple price is set
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1, 2, 12, 1}),
               {1.00f, 3.00f, 4.00f, 5.33f});
}

// The count of 5 days and the pair price are both set to show that neither changes the plain band
// prices.
TEST_F(ItemChargeTest, BandDaysChargeTheFlatBandPriceAndIgnoreBlanketPrices) {
  config.bandDays[0] = 1;
  config.Setting(store::setting::kChargeTimesDays) = 0;
  blanket.anyTwo = 300;
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1, 2, 12}, 5), {1.50f, 3.50f, 4.75f});
}

// Both items cost 0.99, although a price for all films is set and their bands differ.
TEST_F(ItemChargeTest, DayReturnChargesTheDayReturnPriceWhateverTheBand) {
  blanket.allFilms = 100;
  ExpectTotals(Totals(config, blanket, RateType::DayReturn, {1, 12}), {0.99f, 1.98f});
}

// Under an offer the items add nothing, as the offer has its own total. Two rental credits cover
// the first two items, so the third is the first to be charged, at 1.25.
TEST_F(ItemChargeTest, NoChargeForOffersFreeItemsAndRentalCredits) {
  ExpectTotals(Totals(config, blanket, RateType::Offer1, {1, 2}), {0.0f, 0.0f});
  ExpectTotals(Totals(config, blanket, RateType::Normal, {1, 2, 12}, 1, "", 2),
               {0.0f, 0.0f, 1.25f});
  // A free item hands back the running total of 2.00 unchanged.
  std::int64_t carried = 1;
  EXPECT_FLOAT_EQ(
      ItemCharge(config, blanket, RateType::Normal, Item(1), 1, "", carried, 2.0f, {.free = true}),
      2.0f);
}

TEST_F(ItemChargeTest, TheRunningTotalIsNotRoundedToWholePence) {
  std::int64_t carried = 1;
  // A total carried over from a taxed sub-total keeps its fraction of a penny.
  EXPECT_NEAR(ItemCharge(config, blanket, RateType::Normal, Item(1), 1, "", carried, 1.175f),
              2.675f, 1e-5);
}

}  // namespace
}  // namespace kv::counter
