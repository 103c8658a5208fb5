/*
 * Applies one item's rental or return to records the caller has already read; it works in memory
 * only, so writing them back is left to the caller. A rental changes the member, the item and the
 * shop's figures together, while a return changes the member and the figures. Both feed a
 * recent-items log through PushRecent. A loan slot counts as free when its item number is 0, and
 * the slot search, the clearing and HoldsItems all rest on that.
 */
#include "counter/loan_records.h"

#include <cstdint>

#include "store/dates.h"

namespace kv::counter {

using store::FilmRecord;
using store::MemberRecord;

namespace {

// Entries 2-19 of a recent-items log drop the oldest and take the item as the newest.
void PushRecent(store::I64 (&log)[20], store::ItemNumber item) {
  // The copy must run upwards: entry 2 takes entry 3, and so on until 18 takes 19, so the old
  // entry 2 drops out and 19 is free for the new item. Entry 0 holds a running count, raised by
  // the callers.
  for (int i = 2; i < 19; ++i) log[i] = log[i + 1].Get();
  log[19] = item;
}

}  // namespace

int RecordItemRental(store::ConfigRecord& c, MemberRecord& member, FilmRecord& item,
                     const ItemRental& rental, const ui::LocalTime& now) {
  const store::ItemNumber number = item.number;
  int s = -1;
  // A slot that already lists the item is preferred to a free one, so the item does not end up in
  // two slots.
  for (int i = 0; i < store::kLoanSlots && s < 0; ++i)
    if (member.onLoan[i] == number) s = i;
  for (int i = 0; i < store::kLoanSlots && s < 0; ++i)
    if (member.onLoan[i] == 0) s = i;
  // This exit comes before the first change, so on -1 the member, the item and the figures are
  // untouched.
  if (s < 0) return -1;
  member.onLoan[s] = number;
  member.onLoanRented[s] = rental.rented;
  member.onLoanDue[s] = rental.due;

  item.rentalCount += 1;
  item.totalRevenue += rental.revenue;
  // The day maps age by the days since the last rental, and today's bit is set.
  const int d = store::DaysSinceStamp(item.lastRental.View(), now);
  // A second rental on the same day leaves both maps as they are.
  if (d != 0) {
    std::uint32_t map30 = item.RentalMap30();
    // Bit 0 stands for today. With the last rental 3 days ago and a map of 1, the result is (1 <<
    // 3) | 1 = 9: today and three days back. A gap outside 1-30, negative ones included, restarts
    // the map at 1 and keeps the shift within the 32 bits.
    item.SetRentalMap30(d >= 1 && d <= 30 ? (map30 << d) | 1u : 1u);
    auto map7 = static_cast<std::uint8_t>(item.rentalDays7);
    item.rentalDays7 = d >= 1 && d <= 6 ? static_cast<std::uint8_t>((map7 << d) | 1u) : 1u;
  }
  // The stamp may only be replaced after the day gap above has been taken from the old one.
  item.lastRental = rental.rented;
  item.onLoanTo = member.number.Get();
  item.dueBack = rental.due;
  // Index 2 is the newest renter; the oldest, at index 0, drops out.
  item.lastRenters[0] = item.lastRenters[1].Get();
  item.lastRenters[1] = item.lastRenters[2].Get();
  item.lastRenters[2] = member.number.Get();

  // The day's and the month's rental figures.
  PushRecent(c.rentalsLog, number);
  c.rentalsLog[0] += 1;
  const int band = item.chargeBand;
  // Day returns and bands outside 1-9 are counted under 9. A normal rental in band 4 raises the
  // total and the total's index + 4, for the day and for the month.
  const int b = !rental.dayReturn && band >= 1 && band <= 9 ? band : 9;
  for (int all : {store::counters::kRentalsToday, store::counters::kRentalsMonth}) {
    c.counters[all] += 1;
    c.counters[all + b] += 1;
  }
  const std::string category(item.category.View().substr(0, 3));
  // Each pass checks a lower and an upper code, so k = 1 covers codes 1 and 10. Empty codes are
  // skipped, otherwise an item without a category would match them.
  for (int k = 1; k <= 9; ++k) {
    std::string code1 = c.CategoryCode(k), code2 = c.CategoryCode(9 + k);
    if (!code1.empty() && code1 == category) {
      c.counters[store::counters::kCategoryRentalsToday + k] += 1;
      c.counters[store::counters::kCategoryRentalsMonth + k] += 1;
    }
    if (!code2.empty() && code2 == category) {
      c.counters[store::counters::kUpperCategoryRentalsToday + k] += 1;
      c.counters[store::counters::kUpperCategoryRentalsMonth + k] += 1;
    }
  }
  if (!item.format.Empty() && item.format.View() == c.filmFormat.View())
    c.DayFigure(store::figure::kFormat1RentalsToday) += 1.0f;
  if (!item.format.Empty() && item.format.View() == c.gameFormat.View())
    c.DayFigure(store::figure::kFormat2RentalsToday) += 1.0f;
  if (rental.offer >= 1 && rental.offer <= 4)
    c.DayFigure(store::figure::kOfferRentalsToday + rental.offer) += 1.0f;
  return s;
}

void RecordItemReturn(store::ConfigRecord& config, MemberRecord& member, store::ItemNumber item,
                      std::string_view rented, std::string_view returned) {
  for (int s = 0; s < 10; ++s) {
    if (member.onLoan[s] == item) {
      // Only the number is cleared; the slot's rented and due stamps stay until the next rental
      // overwrites them.
      member.onLoan[s] = 0;
      break;
    }
  }
  member.lastReturned = returned;
  store::PushReturnHistory(member, item, rented, returned);
  PushRecent(config.returnsLog, item);
  config.returnsLog[0] += 1;
}

bool HoldsItems(const MemberRecord& member) {
  for (int s = 0; s < 10; ++s)
    if (member.onLoan[s] != 0) return true;
  return false;
}

}  // namespace kv::counter
