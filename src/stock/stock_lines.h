// Retail stock lines: the lines of mans.dat found through the stock index, and the three
// commands of the Retail menu that keep them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "store/file_names.h"
#include "store/shop.h"
#include "store/stock_record.h"
#include "ui/form.h"

namespace kv::stock {

using store::kStockNotPresent;

// Position of the index entry holding a live line number; nothing when it is not a live line.
[[nodiscard]] std::optional<std::size_t> FindStockLine(const store::DataLock&,
                                                       const store::Shop& shop, std::int64_t number)
    REQUIRES(shop.dataMutex);
// The number proposed for a new line: one past the unbroken run 1, 2, 3, ... or 1.
std::int64_t ProposedStockNumber(const store::DataLock&, const store::Shop& shop)
    REQUIRES(shop.dataMutex);

// "&New line", "&Amend" and "&Delete" of the Retail menu.
void NewStockLine(store::Shop& shop);
void AmendStockLine(store::Shop& shop);
void DeleteStockLine(store::Shop& shop);

// --- the stock-line form ----------------------------------------------------------------
ui::Form StockLineForm(std::string caption, const store::StockRecord& line);
// Reads the form over a line. The number reads as 0 when it is not a whole number; a quantity
// or price that is not a number, or too large to keep, leaves the line's value as it was.
void ReadStockLineForm(const ui::Form& form, store::StockRecord& line);

}  // namespace kv::stock
