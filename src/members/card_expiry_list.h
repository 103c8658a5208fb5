// "Credit card expired": the members whose card expired before this month.
#pragma once

#include <string_view>

#include "store/shop.h"

namespace kv::members {

enum class ExpiryFormat { MonthYear, YearMonth };  // "MM/YY", "YY/MM"

// Whether a stored expiry text names a month before the current one. A text whose first,
// second, fourth and fifth characters are not digits is never expired; years are 2000 + YY.
bool CardExpired(std::string_view expiry, ExpiryFormat format, const ui::LocalTime& today);

// The format dialog "CCEXPIRE", then the printed list.
void CreditCardExpired(store::Shop& shop);
// The printed list in a format already chosen.
void PrintCardExpiry(store::Shop& shop, ExpiryFormat format);

}  // namespace kv::members
