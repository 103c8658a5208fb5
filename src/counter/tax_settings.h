// The "TAX CONTROL" and "Custom receipt" settings forms.
#pragma once

#include <array>
#include <string_view>

#include "store/shop.h"

namespace kv::counter {

// The items of the custom receipt in the order of the `customReceipt` entries 0-15.
inline constexpr std::array<std::string_view, 16> kCustomReceiptItems = {"Store name",
                                                                         "Store Address 1",
                                                                         "Store Address 2",
                                                                         "Store Address 3",
                                                                         "Store Address 4",
                                                                         "Store telephone",
                                                                         "Date",
                                                                         "By line",
                                                                         "Member number",
                                                                         "Member name",
                                                                         "Arrears",
                                                                         "Rentals",
                                                                         "Tax 1",
                                                                         "Tax 2",
                                                                         "Total",
                                                                         "Sundries"};
// The lowest line a custom receipt item can be drawn on is 1; from 41 on an entry is refused.
inline constexpr int kCustomReceiptLines = 40;

// "Tax configuration": the two taxes, their options and descriptions.
void TaxSettings(store::Shop& shop);
// "Custom receipt": the line of each item of the custom receipt layout.
void CustomReceiptSettings(store::Shop& shop);

}  // namespace kv::counter
