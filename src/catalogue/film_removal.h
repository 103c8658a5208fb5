// Items leaving the catalogue: deleted (worn out, lost, written off) or sold as ex-rental copies.
// Both free the item's slot for the next new item.
#pragma once

#include <string>

#include "store/config_record.h"
#include "store/shop.h"
#include "store/tax.h"

namespace kv::catalogue {

// "&Delete" (Films menu).
void DeleteFilm(store::Shop& shop);
// "&Sell" (Films menu): the sale price form, the commit with its takings, the cash-tendered
// calculator with the till receipt.
void SellFilm(store::Shop& shop);

// The sale price form's amounts after "Sale price" changed: with no tax set, or "No tax on stock
// sale", the total is the price as typed; otherwise the taxes of a price above 0 (the taxes
// showing "0" for anything else).
void ApplySaleTax(const store::ConfigRecord& config, store::TaxTexts& texts);

}  // namespace kv::catalogue
