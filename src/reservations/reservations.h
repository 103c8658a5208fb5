// The reservation commands of the Reservations menu: add (for a chosen day or today), list,
// print, amend and delete.
#pragma once

#include <optional>

#include "store/shop.h"

namespace kv::reservations {

// One entry point for the reservation commands: cmd::kAddReservation, kAddReservationToday,
// kListReservations, kPrintReservations, kAmendReservation and kDeleteReservation.
void ReservationCommand(store::Shop& shop, int command);

// The "Select day:" list of today and the 27 days after it, each with its count of
// reservations; the day chosen (0..27), or nothing on Cancel.
std::optional<int> AskDay(store::Shop& shop);

// The "Add reservation" dialog for a day: entries typed or filled by a member or film search,
// stored by "Add and finish" or "Next".
void AddReservation(store::Shop& shop, int day);
// Prompts for new texts of one reservation of the day.
void AmendReservation(store::Shop& shop, int day);
// Removes one reservation of the day; the later ones move up.
void DeleteReservation(store::Shop& shop, int day);
// The day's reservations in the list window, or on paper.
void ListReservations(store::Shop& shop, int day);
void PrintReservations(store::Shop& shop, int day);

}  // namespace kv::reservations
