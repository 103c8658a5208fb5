// Rentals and returns committed by the shop's other counter terminals, and the record update of
// one rented item that every rental shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/shop.h"

namespace kv::counter {

struct ClientRentalRequest {
  char clientText[512];
  store::I64 member;
  store::I64 items[store::kLoanSlots];  // 0: empty entry
  store::I32 days[store::kLoanSlots];   // 0: due at the moment of the rental
  store::I32 offer;                     // 1-4: an offer rental
  store::F32 balanceBefore;
  store::F32 balanceAfter;
  store::F32 rentalValue;
  store::F32 takings;
  store::I32 spare;
  store::I32 rentalCredits;
};
static_assert(sizeof(ClientRentalRequest) == 668 && alignof(ClientRentalRequest) == 1);
static_assert(offsetof(ClientRentalRequest, member) == 512);
static_assert(offsetof(ClientRentalRequest, days) == 600);
static_assert(offsetof(ClientRentalRequest, offer) == 640);
static_assert(offsetof(ClientRentalRequest, balanceBefore) == 644);
static_assert(offsetof(ClientRentalRequest, rentalCredits) == 664);

struct ClientReturnRequest {
  char clientText[512];
  store::I64 member;
  store::I64 items[store::kLoanSlots];
  store::F32 balanceBefore;
  store::F32 balanceAfter;
  store::F32 takings;
};
static_assert(sizeof(ClientReturnRequest) == 612 && alignof(ClientReturnRequest) == 1);
static_assert(offsetof(ClientReturnRequest, balanceBefore) == 600);

// Result codes of the client transactions.
namespace client_code {
inline constexpr std::int32_t kCommitted = 0;
inline constexpr std::int32_t kOutOfRange = 2;  // also member.dat missing in a rental
inline constexpr std::int32_t kNotFound = 3;
inline constexpr std::int32_t kFileError = 4;
inline constexpr std::int32_t kLimit = 8;       // more than 10 items, or nothing on loan
inline constexpr std::int32_t kLoanState = 12;  // on loan already, or not on loan to the member
}  // namespace client_code

[[nodiscard]] std::int32_t ClientRental(store::Shop& shop, const ClientRentalRequest& request);
[[nodiscard]] std::int32_t ClientReturn(store::Shop& shop, const ClientReturnRequest& request);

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

// The balance rule of client commits: a balance changed meanwhile by someone else moves by the
// terminal's difference; otherwise it takes the terminal's new value.
float ClientBalance(float onFile, float before, float after);

}  // namespace kv::counter
