// Stands in for the stock sale inside a rental until the stock subsystem provides it.
#include "stock/stock_sale.h"

namespace kv::stock {

std::optional<RetailSale> RetailInRental(store::Shop&) {
  return std::nullopt;
}

}  // namespace kv::stock
