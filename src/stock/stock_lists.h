// The stock lines on screen ("Stock list") and on paper ("Numeric stock list: ").
#pragma once

#include "lists/list_window.h"
#include "store/shop.h"

namespace kv::stock {

// Number, description, "%.2f, %.2f" of cost and sale price, quantity.
lists::ListRow StockRow(const store::StockRecord& s);
// "%-16I64d  %-42s  %.2f, %.2f    %d".
std::string StockLine(const store::StockRecord& s);

// Retail, List: every stock line from the first.
void ListStock(store::Shop& shop);
// Retail, Print: "Print stock lines from number:"; a negative number ends the command.
void PrintStock(store::Shop& shop);

}  // namespace kv::stock
