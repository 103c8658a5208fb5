// "Extend loan": a new due date within the next four weeks for one item on loan, and the
// renewal payment.
#pragma once

#include <optional>
#include <string_view>

#include "store/shop.h"
#include "store/tax.h"

namespace kv::counter {

// The whole command: the item, the new day, the item and its holder written together, the
// renewal price into today's takings and the "Film renewed" log entry.
void ExtendLoan(store::Shop& shop);

// A typed renewal price: a plain decimal amount of 0 or more (blanks around it allowed).
// Nothing for text, a negative or non-finite amount, or an exponent.
std::optional<store::Money> ReadRenewalPrice(std::string_view text);

}  // namespace kv::counter
