/*
 * Gives each stock line two shapes, separate cells for the window and one padded string for paper,
 * and passes the matching formatter to the shared list code. The screen list starts at number 1,
 * while printing first asks where to start.
 */
#include "stock/stock_lists.h"

#include "lists/index_list.h"
#include "lists/list_text.h"
#include "lists/printed_list.h"
#include "ui/typed_numbers.h"

namespace kv::stock {

lists::ListRow StockRow(const store::StockRecord& s) {
  return {std::to_string(s.number.Get()), s.description.Str(),
          lists::Line("%.2f, %.2f", static_cast<double>(s.costPrice.Get()),
                      static_cast<double>(s.salePrice.Get())),
          std::to_string(s.quantity.Get())};
}

std::string StockLine(const store::StockRecord& s) {
  // The widths pad but do not cut: a description over 42 characters pushes the prices and quantity
  // to the right.
  return lists::Line("%-16lld  %-42s  %.2f, %.2f    %d", static_cast<long long>(s.number.Get()),
                     s.description.Str().c_str(), static_cast<double>(s.costPrice.Get()),
                     static_cast<double>(s.salePrice.Get()), static_cast<int>(s.quantity.Get()));
}

void ListStock(store::Shop& shop) {
  // Stock rows name no record a click could open.
  lists::RunIndexList<store::StockRecord>(
      shop, "Stock list", 1,
      [](const store::StockRecord& s, bool) { return lists::OneRow(StockRow(s)); });
}

void PrintStock(store::Shop& shop) {
  const auto entry = shop.ui.Prompt("Print stock lines from number:", "1");
  if (!entry) return;
  const auto from = ui::ReadWholeNumber(*entry);
  // Text that is not a whole number ends the command silently, as a negative number does; 0 is
  // accepted.
  if (!from || *from < 0) return;
  lists::IndexPrint<store::StockRecord> list(
      "Numeric stock list: ", lists::PrintRange{*from, lists::kMaxListNumber},
      [](const store::StockRecord& s) { return lists::OneLine(StockLine(s)); });
  lists::PrintList(shop, list);
}

}  // namespace kv::stock
