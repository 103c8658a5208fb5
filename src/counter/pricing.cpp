/*
 * Works out when an item is due, what it adds to a rental's running total and what lateness costs.
 * Dates become day numbers, so that adding a period is plain addition, and are then turned back
 * into a stamp, which OverdueDays later reads by fixed character positions. Prices are held in
 * pence and become Money through a factor of 0.01. The carried day count belongs to the caller:
 * ItemCharge and RentalPeriod both update it from the "Days" text, and it serves as the period as
 * well as the price multiplier.
 */
#include "counter/pricing.h"

#include <algorithm>
#include <optional>

#include "store/dates.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::counter {

namespace {

// `month` must be 1 to 12, since it indexes the table directly.
int MonthLength(int month, bool leap) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap ? 29 : kLengths[month - 1];
}

// Whole days from 1 January of year 0 under the shop's calendar: every fourth year is a leap
// year, as store::IsLeapYear counts.
std::int64_t DayNumber(std::int64_t year, int month, int day) {
  // (year + 3) / 4 counts the leap years before `year`, year 0 among them: 1 for year 4, 2 for
  // year 5. As `day` is added unreduced, 1 January of year 0 is number 1, not 0.
  std::int64_t n = 365 * year + (year + 3) / 4;
  for (int m = 1; m < month; ++m) n += MonthLength(m, year % 4 == 0);
  return n + day;
}

struct Date {
  std::int64_t year;
  int month;
  int day;
};

// The inverse of DayNumber; a change to the calendar must be made in both. Four years have 1461
// days, of which the first 366 are the leap year. For n = 367, `rest` is 366, which leaves 0 after
// the leap year: 1 January of year 1.
Date DateOfDayNumber(std::int64_t n) {
  std::int64_t rest = n - 1;
  std::int64_t year = 4 * (rest / 1461);
  rest %= 1461;
  if (rest >= 366) {  // the leap year opens each four-year cycle
    rest -= 366;
    year += 1 + rest / 365;
    rest %= 365;
  }
  const bool leap = year % 4 == 0;
  int month = 1;
  while (rest >= MonthLength(month, leap)) rest -= MonthLength(month++, leap);
  return Date{year, month, static_cast<int>(rest) + 1};
}

// A share of a price in whole pence, rounded down.
std::int64_t PenceShare(std::int64_t pence, int parts) {
  return pence / parts;
}

std::string_view UpToZero(std::string_view s) {
  std::size_t z = s.find('\0');
  return z == std::string_view::npos ? s : s.substr(0, z);
}

// A period far beyond any stored setting still gives a date rather than an overflow.
constexpr std::int64_t kMaxPeriod = 1000000000;

}  // namespace

RateType OfferRate(int offer) {
  switch (offer) {
    case 1:
      return RateType::Offer1;
    case 2:
      return RateType::Offer2;
    case 3:
      return RateType::Offer3;
    case 4:
      return RateType::Offer4;
    default:
      return RateType::Normal;
  }
}

int OfferNumber(RateType rate) {
  switch (rate) {
    case RateType::Offer1:
      return 1;
    case RateType::Offer2:
      return 2;
    case RateType::Offer3:
      return 3;
    case RateType::Offer4:
      return 4;
    default:
      return 0;
  }
}

// The header's order of precedence is tested backwards here, so the word that wins is returned
// first.
std::string_view RateTypeWord(const store::ConfigRecord& config, RateType rate) {
  static constexpr std::string_view kOffers[] = {"Offer 1", "Offer 2", "Offer 3", "Offer 4"};
  if (rate == RateType::DayReturn) return "Day return";
  if (config.BandDaysActive()) return "Bands";
  if (int k = OfferNumber(rate)) return kOffers[k - 1];
  return "Normal";
}

bool BandDaysRule(const store::ConfigRecord& config, RateType rate) {
  return config.BandDaysActive() && rate == RateType::Normal;
}

// --- periods and due dates ---------------------------------------------------------------

std::optional<std::int64_t> DaysFieldValue(std::string_view text) {
  return ui::ReadNumberInRange(UpToZero(text), 1, kMaxDaysField);
}

std::int64_t StartingDays(const store::ConfigRecord& config, RateType rate) {
  if (int k = OfferNumber(rate)) return config.OfferDays(k);
  return config.Setting(store::setting::kDefaultRentalDays);
}

// This extended count lasts until a "Days" text that counts is carried; CarryDaysField then
// replaces it with the plain number typed.
std::int64_t StartingCarriedDays(const store::ConfigRecord& config, RateType rate,
                                 const ui::LocalTime& now) {
  return ExtendForClosedDay(config, StartingDays(config, rate), now);
}

// A text that does not count leaves the count as it was, so a blank field keeps the days of the
// item before.
void CarryDaysField(std::string_view daysField, std::int64_t& carried) {
  if (auto days = DaysFieldValue(daysField)) carried = *days;
}

std::int64_t RentalPeriod(const store::ConfigRecord& config, RateType rate,
                          const store::FilmRecord& item, std::string_view daysField,
                          std::int64_t& carried) {
  // Returns before the field is carried, so a day return leaves the count untouched here.
  if (rate == RateType::DayReturn) return 0;
  CarryDaysField(daysField, carried);
  // A typed "Days" value overrides the band's own period.
  if (BandDaysRule(config, rate) && !DaysFieldValue(daysField))
    return config.BandDays(item.chargeBand) + 1;
  return carried;
}

std::int64_t ExtendForClosedDay(const store::ConfigRecord& config, std::int64_t days,
                                const ui::LocalTime& now) {
  const int closed = config.closedDay;
  // A setting outside 1 to 7 means that no weekday is closed. A day return, with 0 days, stays due
  // today.
  if (closed < 1 || closed > 7 || days <= 0) return days;
  // The first day examined is tomorrow; count how often the closed weekday falls among them.
  const int first = (ui::WeekdayOf(now.year, now.month, now.day) + 1) % 7;
  // Days from tomorrow to the first closed day; closedDay 1 stands for weekday 0. With weekday 4
  // today and closedDay 1, `first` is 5 and `offset` 2. Ten days then hold one full week plus 3
  // days, and 2 < 3 adds another, giving 12.
  const int offset = (closed - 1 - first + 7) % 7;
  return days + days / 7 + (offset < days % 7 ? 1 : 0);
}

// The stamp has no separator between minute and day, as in "14:0503/06/2024": the day starts at
// character 5, the month at 8 and the year at 11. OverdueDays and the receipts rely on these
// positions.
std::string DueStampAfter(std::int64_t days, const ui::LocalTime& now) {
  days = std::clamp<std::int64_t>(days, 0, kMaxPeriod);
  Date due = DateOfDayNumber(DayNumber(now.year, now.month, now.day) + days);
  return ui::Format("%02d:%02d%02d/%02d/%lld", now.hour, now.minute, due.day, due.month,
                    static_cast<long long>(due.year));
}

std::string ItemDueStamp(const store::ConfigRecord& config, RateType rate,
                         const store::FilmRecord& item, std::string_view daysField,
                         std::int64_t& carried, const ui::LocalTime& now) {
  std::int64_t period = RentalPeriod(config, rate, item, daysField, carried);
  return DueStampAfter(ExtendForClosedDay(config, period, now), now);
}

std::string DueText(std::string_view dueStamp) {
  dueStamp = UpToZero(dueStamp);
  if (auto readable = store::ReadableDate(dueStamp)) return "Due: " + *readable;
  // The start is capped at the text's length because substr throws when it begins beyond the end.
  return "Due: " + std::string(dueStamp.substr(std::min<std::size_t>(5, dueStamp.size()), 10));
}

// --- charges -------------------------------------------------------------------------------

Money ItemCharge(const store::ConfigRecord& config, const store::BlanketPrices& blanket,
                 RateType rate, const store::FilmRecord& item, int lineCount,
                 std::string_view daysField, std::int64_t& carried, Money runningTotal,
                 const ItemTerms& terms) {
  // Done before the early return, so a free, covered or offer item still passes its days on to
  // later items.
  CarryDaysField(daysField, carried);
  if (terms.free || CoveredByCredits(terms.rentalCredits, lineCount) || IsOffer(rate))
    return runningTotal;

  double total = runningTotal;
  const int k = lineCount;
  const double price = static_cast<double>(config.BandPrice(item.chargeBand));
  if (rate == RateType::DayReturn)
    return static_cast<Money>(total + static_cast<double>(config.dayReturnPrice) * 0.01);
  // The flat band price is not multiplied by the days.
  if (BandDaysRule(config, rate)) return static_cast<Money>(total + price * 0.01);

  // A setting of 0 means the price is per day: 250 pence with 3 days carried adds 7.50.
  const double m =
      config.Setting(store::setting::kChargeTimesDays) == 0 ? static_cast<double>(carried) : 1.0;
  const std::int64_t a = blanket.allFilms, p2 = blanket.anyTwo, p3 = blanket.anyThree;

  if (a == 0 && p2 == 0 && p3 == 0) return static_cast<Money>(total + price * 0.01 * m);

  // The blanket prices are applied in turn to the same item; a later rule sees the total an
  // earlier one left.
  if (a != 0 && (p2 == 0 || k < 2) && (p3 == 0 || k < 3))
    total = static_cast<Money>(total + static_cast<double>(a) * 0.01 * m);
  if (p2 != 0) {
    if (k < 2 && a == 0)
      total = static_cast<Money>(total + price * 0.01 * m);
    else if (k == 2)
      total = static_cast<Money>(static_cast<double>(p2) * 0.01 * m);
    else if (k > 2 && p3 == 0)
      total = static_cast<Money>(total + static_cast<double>(PenceShare(p2, 2)) * 0.01 * m);
  }
  if (p3 != 0) {
    if (k < 3 && a == 0 && p2 == 0)
      total = static_cast<Money>(total + price * 0.01 * m);
    else if (k == 3)
      total = static_cast<Money>(static_cast<double>(p3) * 0.01 * m);
    else if (k > 3)
      total = static_cast<Money>(total + static_cast<double>(PenceShare(p3, 3)) * 0.01 * m);
  }
  return static_cast<Money>(total);
}

std::int64_t OverdueDays(const store::ConfigRecord& config, std::string_view dueStamp,
                         const ui::LocalTime& now) {
  dueStamp = UpToZero(dueStamp);
  auto day = ui::DigitsAt(dueStamp, 5, 2), month = ui::DigitsAt(dueStamp, 8, 2),
       year = ui::DigitsAt(dueStamp, 11, 4);
  // An unreadable due date is not taken as thousands of days late.
  if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12) return 0;

  // The deadline is read as "hh:mm", so "18:00" becomes minute 1080.
  std::string_view deadline = config.returnDeadline.View();
  const std::int64_t deadlineMinute =
      ui::LeadingNumber(deadline.substr(0, std::min<std::size_t>(2, deadline.size()))) * 60 +
      ui::LeadingNumber(deadline.size() > 3 ? deadline.substr(3, 2) : std::string_view());
  const std::int64_t nowMinute = now.hour * 60 + now.minute;

  const std::int64_t d = DayNumber(now.year, now.month, now.day) - DayNumber(*year, *month, *day);
  if (d < 0) return 0;
  // The deadline minute itself counts as late on the due date but adds nothing on later days. With
  // an 18:00 deadline, an item is 1 day late from 18:00 on the due date through 18:00 the next
  // day, and 2 days late from 18:01.
  if (d == 0) return nowMinute < deadlineMinute ? 0 : 1;
  return d + (nowMinute > deadlineMinute ? 1 : 0);
}

Money OverdueCharge(const store::ConfigRecord& config, const store::FilmRecord& item,
                    std::int64_t days) {
  if (days <= 0) return 0;
  // Multiplied in whole pence before the conversion: 3 days at 150 pence give 450, or 4.50.
  const std::int64_t pence = days * config.BandOverdue(item.chargeBand);
  return static_cast<Money>(static_cast<double>(pence) * 0.01);
}

}  // namespace kv::counter
