// The receipts of a counter sale: the till receipt for a narrow receipt printer and the page
// receipt for a full page.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "printing/receipt_layout.h"
#include "stock/sale_basket.h"
#include "store/shop.h"
#include "ui/canvas.h"

namespace kv::stock {

// Everything a sale receipt prints, taken once after the sale so printing needs no lock.
struct SaleReceipt {
  store::StoreHeading heading{};
  std::filesystem::path dataDir;
  ui::LocalTime now;
  std::vector<SoldUnit> units;
  SaleAmounts amounts;
  printing::ReceiptTerms terms;
  store::MemberRecord member{};  // the current member, addressed on the page receipt
};

SaleReceipt MakeSaleReceipt(store::Shop& shop, const Basket& basket);

void DrawTillReceipt(ui::Canvas& canvas, const SaleReceipt& receipt);
void DrawPageReceipt(ui::Canvas& canvas, const SaleReceipt& receipt);

}  // namespace kv::stock
