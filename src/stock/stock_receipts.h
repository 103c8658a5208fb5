// The receipts of a counter sale: the till receipt for a narrow receipt printer and the page
// receipt for a full page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
  std::int64_t tax1Rate = 0;
  std::int64_t tax2Rate = 0;
  std::string tax1Description;
  std::string tax2Description;
  std::string currency;
  std::string footer;
  store::MemberRecord member{};  // the current member, addressed on the page receipt
};

SaleReceipt MakeSaleReceipt(store::Shop& shop, const Basket& basket);

void DrawTillReceipt(ui::Canvas& canvas, const SaleReceipt& receipt);
void DrawPageReceipt(ui::Canvas& canvas, const SaleReceipt& receipt);

}  // namespace kv::stock
