/*
 * Binds each stock command number to the function that carries it out, so the table calls that
 * function directly with the shop.
 */
#include "stock/stock_commands.h"

#include "stock/stock_lines.h"
#include "stock/stock_lists.h"
#include "stock/stock_sale.h"

namespace kv::stock {

void RegisterStockCommands(commands::CommandTable& t) {
  using namespace cmd;
  t.Register(kStockSale, StockSale);
  t.Register(kNewStockLine, NewStockLine);
  t.Register(kAmendStockLine, AmendStockLine);
  t.Register(kDeleteStockLine, DeleteStockLine);
  t.Register(kListStock, ListStock);
  t.Register(kPrintStock, PrintStock);
}

}  // namespace kv::stock
