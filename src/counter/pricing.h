// Prices, rental periods, due dates and lateness of rental items.
//
// Everything here is a pure calculation over the settings, the item and the time read from the
// Clock; nothing takes the DataMutex or asks anything. A rental uses it like this:
//
//   std::int64_t carried = StartingCarriedDays(config, rate, now);     // when the form opens
//   ... for each item added (k = 1 + items already added in this rental):
//   total = ItemCharge(config, shop.blanketPrices, rate, item, k, daysField, carried, total,
//                      {.free = isFree, .rentalCredits = member.rentalCredits});
//   std::string due = ItemDueStamp(config, rate, item, daysField, carried, now);
//
// Both calls take the form's "Days" text and the carried day count; taking the Days value into
// the carried count is idempotent, so the order of the two calls does not matter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/config_record.h"
#include "store/film_record.h"
#include "store/shop.h"
#include "store/tax.h"
#include "ui/clock.h"

namespace kv::counter {

using store::Money;

// How a rental was started. "Bands" is not a rate type of its own: the settings decide it.
enum class RateType { Normal, Offer1, Offer2, Offer3, Offer4, DayReturn };

// Offer 1..4 as a rate type; Normal for any other number.
RateType OfferRate(int offer);
// 1..4 for an offer rental, else 0.
int OfferNumber(RateType rate);
inline bool IsOffer(RateType rate) {
  return OfferNumber(rate) != 0;
}

// The rental form's "Type" word: the last that applies of "Normal", "Offer 1".."Offer 4",
// "Bands" (band days active) and "Day return".
std::string_view RateTypeWord(const store::ConfigRecord& config, RateType rate);

// True when each band's own period and flat band price rule the rental: band days active, in a
// rental that is neither an offer nor a day return.
bool BandDaysRule(const store::ConfigRecord& config, RateType rate);

// --- periods and due dates ---------------------------------------------------------------

inline constexpr std::int64_t kMaxDaysField = 60;

// The "Days" field counts when it holds a whole number from 1 to 60.
std::optional<std::int64_t> DaysFieldValue(std::string_view text);

// What the "Days" field shows when the rental form opens: the offer's Days in an offer rental,
// else the Default rental period (not extended for closed days).
std::int64_t StartingDays(const store::ConfigRecord& config, RateType rate);
// The carried day count when the form opens: StartingDays after ExtendForClosedDay.
std::int64_t StartingCarriedDays(const store::ConfigRecord& config, RateType rate,
                                 const ui::LocalTime& now);
// Takes a counting "Days" value into the carried day count (without closed days).
void CarryDaysField(std::string_view daysField, std::int64_t& carried);

// Days one item is rented for, before closed days; 0 in a day return (due now). Updates the
// carried count from the "Days" field.
std::int64_t RentalPeriod(const store::ConfigRecord& config, RateType rate,
                          const store::FilmRecord& item, std::string_view daysField,
                          std::int64_t& carried);

// `days` with one day added for each closed day among the `days` days that follow today. The
// days added are not themselves tested.
std::int64_t ExtendForClosedDay(const store::ConfigRecord& config, std::int64_t days,
                                const ui::LocalTime& now);

// The time stamp of today plus `days` days, at the current hour and minute
// ("%02d:%02d%02d/%02d/%d"). Every fourth year is a leap year, as the shop's calendar counts.
std::string DueStampAfter(std::int64_t days, const ui::LocalTime& now);

// The due stamp of one item added now: RentalPeriod, ExtendForClosedDay, DueStampAfter.
std::string ItemDueStamp(const store::ConfigRecord& config, RateType rate,
                         const store::FilmRecord& item, std::string_view daysField,
                         std::int64_t& carried, const ui::LocalTime& now);

// "Due: %s" with the due date in readable form, or the stamp's DD/MM/YYYY text.
std::string DueText(std::string_view dueStamp);

// --- charges -------------------------------------------------------------------------------

// What decides whether an item is charged at all.
struct ItemTerms {
  bool free = false;               // added with "Free item"
  std::int64_t rentalCredits = 0;  // the member's rentalCredits when the item is added
};

// True when the member's rental credits pay for the item on line `lineCount`.
inline bool CoveredByCredits(std::int64_t rentalCredits, int lineCount) {
  return rentalCredits >= lineCount;
}

// The running total after the item on line `lineCount` (1 + the items already entered in this
// rental) is added. Updates the carried day count from the "Days" field first, since a price
// multiplied by the days uses the count that includes this item's Days value.
Money ItemCharge(const store::ConfigRecord& config, const store::BlanketPrices& blanket,
                 RateType rate, const store::FilmRecord& item, int lineCount,
                 std::string_view daysField, std::int64_t& carried, Money runningTotal,
                 const ItemTerms& terms = {});

// Whole days late of an item due at `dueStamp`, judged by the Return deadline: on the due date
// from the deadline minute on, on a later day one more after the deadline minute. 0 for a stamp
// whose date does not read.
std::int64_t OverdueDays(const store::ConfigRecord& config, std::string_view dueStamp,
                         const ui::LocalTime& now);

// `days` late at the overdue rate of the item's band. No charge for 0 days or for band 9, which
// has no overdue rate.
Money OverdueCharge(const store::ConfigRecord& config, const store::FilmRecord& item,
                    std::int64_t days);

}  // namespace kv::counter
