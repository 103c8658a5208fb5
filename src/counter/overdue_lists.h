// The overdue lists: films overdue (on screen and on paper, all or from a number of days) and
// members with overdue items ("Member overdue list", "Overdue member list: "). Lateness is the
// counter's rule, so these lists live beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lists/list_window.h"
#include "store/shop.h"

namespace kv::counter {

// The overdue items of a member: slot positions with their days late.
struct OverdueItem {
  int slot = 0;
  std::int64_t days = 0;
};
std::vector<OverdueItem> OverdueItems(const store::ConfigRecord& config,
                                      const store::MemberRecord& member, const ui::LocalTime& now);

// The amount on a printed overdue line: the band's rental price per day late.
double OverdueListAmount(const store::ConfigRecord& config, const store::FilmRecord& film,
                         std::int64_t days);

// Films, Overdue / Overdue by days ("Overdue items").
void ListFilmsOverdue(store::Shop& shop);
void ListFilmsOverdueByDays(store::Shop& shop);
// Print, Overdue / Overdue by days ("Overdue film list: ").
void PrintFilmsOverdue(store::Shop& shop);
void PrintFilmsOverdueByDays(store::Shop& shop);
// Overdue verbose and the toolbar's list ("Member overdue list").
void ListOverdueMembers(store::Shop& shop);
// The toolbar's "Print overdue by member" ("Overdue member list: ").
void PrintOverdueMembers(store::Shop& shop);

}  // namespace kv::counter
