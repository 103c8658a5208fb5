// Rentals and returns committed by the shop's other counter terminals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "counter/loan_records.h"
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

// The balance rule of client commits: a balance changed meanwhile by someone else moves by the
// terminal's difference; otherwise it takes the terminal's new value.
float ClientBalance(float onFile, float before, float after);

}  // namespace kv::counter
