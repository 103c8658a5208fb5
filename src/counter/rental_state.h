// What one counter rental keeps in memory from the member choice to the commit or the abandon:
// the marks of its loan slots, its money figures and the settlements made on the way. The
// rental, the payments and the receipts all work on it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "counter/pricing.h"
#include "store/tax.h"

namespace kv::counter {

class ShopRecords;

inline constexpr int kLoanSlots = 10;

// Sub total, tax 1 and tax 2 of the paid or the owed part of an amended total, as entered.
struct PartTexts {
  std::string subTotal;
  std::string tax1;
  std::string tax2;
};

// Retail sales made inside the rental.
struct Sundries {
  std::string subTotal;  // "%.2f" of the sales' sub totals: the receipts' "Sundries" figure
  std::string tax1;      // "%.2f"
  std::string tax2;      // "%.2f"
  Money total = 0;
};

struct RentalTransaction {
  RateType rate = RateType::Normal;
  // Where the member and the items are looked up and the rental is committed; this PC's own
  // data files when not set.
  ShopRecords* records = nullptr;
  // Per loan slot: an item added in this rental, and added as a free item.
  std::array<bool, kLoanSlots> newSlot{};
  std::array<bool, kLoanSlots> freeSlot{};
  int added = 0;                       // items added in this rental
  int onLoanCount = 0;                 // items the member held when the form opened
  int creditsUsed = 0;                 // items paid for by rental credits
  std::vector<std::string> itemTexts;  // "%I64d, %s" of each added item
  // The member's loans when the member was chosen: a terminal's commit since then is caught.
  std::array<std::int64_t, kLoanSlots> loanSnapshot{};
  std::int64_t carriedDays = 0;

  Money previousValue = 0;  // `transactionTotal` when the form opened (0 without loans)
  Money balanceBefore = 0;  // the balance before any settlement

  // The arrears settlement at the start.
  std::string arrearsText;
  Money arrearsPaid = 0;

  // " ", "Total amended on main dialog" or the reason typed for a new total.
  std::string reasonText = " ";
  bool amended = false;       // an "Amend / Owe total" choice completed
  Money amendedValue = 0;     // the rental's value it left
  bool finished = false;      // Finish, OK, an empty entry or a negative number
  store::TaxTexts totals;     // the form's texts when it closed
  std::string recordedTotal;  // the "Total" text after the last item was added
  PartTexts paidPart;
  PartTexts owedPartTexts;
  Money owedPart = 0;

  Sundries sundries;
  // Cash the "Cash tendered" form shows as the rental payment when a credit settlement took
  // money; negative when no cash is expected and the form is not shown.
  Money tenderAmount = 0;
  // What this rental adds to today's takings; it reaches them only when the rental commits.
  double takings = 0;
};

// The number of slots marked new.
inline int NewSlotCount(const RentalTransaction& t) {
  int n = 0;
  for (bool b : t.newSlot) n += b ? 1 : 0;
  return n;
}

// An amount typed by the clerk: blanks around it, an optional sign, digits with at most one
// decimal point. Nothing for anything else (letters, commas, "NAN", "INF", exponents) and for
// amounts beyond 1,000,000 either way, so a slip of the keyboard never reaches the files.
std::optional<double> ReadMoneyEntry(std::string_view text);
inline constexpr double kMaxMoneyEntry = 1000000.0;

}  // namespace kv::counter
