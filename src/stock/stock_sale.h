// The counter sale of retail stock: the "Sale" command, and the same sale run from the rental
// form's "Retail" button.
#pragma once

#include <optional>

#include "store/shop.h"
#include "store/tax.h"

namespace kv::stock {

// What a committed sale inside a rental hands back to the rental: its units and its four
// amounts as shown on the sale screen.
struct RetailSale {
  int units = 0;
  store::Money subTotal = 0;
  store::Money tax1 = 0;
  store::Money tax2 = 0;
  store::Money total = 0;
};

// The "Sale" command (Retail menu, Ctrl+S): the sale screen, and after a commit the
// cash-tendered calculator with its receipts, the log entry, panel lines and the till drawer.
void StockSale(store::Shop& shop);

// The "Retail" button of the rental form: the sale screen inside the rental, committed at once
// (stock lowered, takings, the stock-sales figures, the "Sale" log entry, panel lines and the till
// drawer). Nothing when the clerk cancels or commits an empty basket.
std::optional<RetailSale> RetailInRental(store::Shop& shop);

}  // namespace kv::stock
