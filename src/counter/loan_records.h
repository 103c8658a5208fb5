// The record changes every rental and return makes, at the counter and for a terminal alike:
// the member's loan slots, the item's rental history and the shop's rental figures.
#pragma once

#include <string>
#include <string_view>

#include "store/config_record.h"
#include "store/film_record.h"
#include "store/member_record.h"
#include "ui/clock.h"

namespace kv::counter {

// One item going out on loan.
struct ItemRental {
  std::string rented;  // the rental time stamp
  std::string due;     // the due time stamp
  float revenue = 0;   // added to the item's total revenue (0 for a free item)
  bool dayReturn = false;
  int offer = 0;  // 1-4 in an offer rental
};

// The record update of one rented item, shared by the counter and the client rental: the item
// takes the member's loan slot holding it, or else the first free one (its stamps are set);
// the item's count, revenue, day maps, last rental, loan, due time and renters move on; and the
// shop's rental figures count it. Returns the slot, or -1 when all ten are taken.
int RecordItemRental(store::ConfigRecord& config, store::MemberRecord& member,
                     store::FilmRecord& item, const ItemRental& rental, const ui::LocalTime& now);

// The member's and the shop's side of one item coming back, shared by the counter and the client
// return: the member's slot holding it is cleared (nothing is cleared when none does), the return
// time and the return history take it, and the shop's return figures count it. The item record
// itself is the caller's.
void RecordItemReturn(store::ConfigRecord& config, store::MemberRecord& member,
                      store::ItemNumber item, std::string_view rented, std::string_view returned);
// True when any of the member's ten loan slots is occupied.
bool HoldsItems(const store::MemberRecord& member);

}  // namespace kv::counter
