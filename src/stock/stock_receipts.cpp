/*
 * Gathers a finished sale into one SaleReceipt, then draws it in a till or a page layout. The
 * drawing functions read only that receipt, not the shop. Both place text by a running row number,
 * so optional rows move what follows, and a tax with rate 0 gets no row.
 */
#include "stock/stock_receipts.h"

#include "printing/receipt_parts.h"
#include "ui/typed_numbers.h"

namespace kv::stock {

namespace {

using printing::ReceiptLines;

constexpr int kFirstLine = 2;
constexpr int kHeadingLines = 6;

// "%s  %.2f": one basket place.
std::string UnitLine(const SoldUnit& unit) {
  return unit.description + "  " + store::MoneyText(unit.price);
}

// An n of 1 picks the first tax, any other value the second. The amount is parsed back from the
// basket's text, so it agrees with the sale screen.
std::string TaxLine(const SaleReceipt& r, int n) {
  return printing::TaxLine(r.terms, n, ui::LeadingAmount(n == 1 ? r.amounts.tax1 : r.amounts.tax2));
}

}  // namespace

SaleReceipt MakeSaleReceipt(store::Shop& shop, const Basket& basket) {
  SaleReceipt r;
  r.dataDir = shop.dataDir;
  r.now = shop.clock.Now();
  r.units = basket.Places();
  r.amounts = basket.Amounts();
  r.member = shop.currentMember;
  store::DataLock lock(shop.dataMutex);
  const store::ConfigRecord c = shop.config;  // a copy: the analysis follows no reference
  r.heading = shop.heading;
  r.terms = printing::ReadReceiptTerms(c);
  return r;
}

void DrawTillReceipt(ui::Canvas& canvas, const SaleReceipt& r) {
  canvas.SelectFont(ui::FontSpec{});
  ReceiptLines lines(canvas);
  int n = printing::DrawSaleTillTop(lines, r.heading, r.now);
  for (const SoldUnit& unit : r.units) lines.Centre(n++, UnitLine(unit));
  // The loop leaves n one past the final item, so step back to the row last used.
  int last = n - 1;
  // The first tax line stands one empty line below the items.
  bool taxed = false;
  if (r.terms.tax1Rate != 0) {
    last += 2;
    lines.Centre(last, TaxLine(r, 1));
    taxed = true;
  }
  if (r.terms.tax2Rate != 0) {
    last += taxed ? 1 : 2;
    lines.Centre(last, TaxLine(r, 2));
    taxed = true;
  }
  // With the last item on row 10, two taxes take rows 12 and 13 and the bottom starts at 14; one
  // tax takes 12 and the bottom 13; no tax starts it at 12.
  printing::DrawSaleTillBottom(lines, last + (taxed ? 1 : 2), r.terms,
                               ui::LeadingAmount(r.amounts.total));
}

void DrawPageReceipt(ui::Canvas& canvas, const SaleReceipt& r) {
  canvas.SelectFont(ui::FontSpec{});
  ReceiptLines lines(canvas);
  printing::DrawPageHeading(canvas, r.heading, r.dataDir, lines.Height());
  // The name goes on row 2 + 6 - 1 + 8 = 15.
  int n = kFirstLine + kHeadingLines - 1 + 8;
  const store::MemberRecord& m = r.member;
  lines.Left(n, m.title.Str() + " " + m.firstName.Str() + " " + m.lastName.Str());
  // Incrementing only for filled parts closes the gaps. A full address ends on row 19, putting the
  // date on 20, the title on 22 and the first item on 28.
  for (const auto* part : {&m.road, &m.town, &m.state})
    if (!part->Empty()) lines.Left(++n, part->View());
  if (!m.postCode.Empty()) lines.Left(++n, m.postCode.View());
  lines.Right(++n, printing::ReceiptDate(r.now));
  n += 2;
  lines.Centre(n, "RECEIPT");
  n += 4;
  lines.Left(n, "Items:");
  n += 2;
  for (const SoldUnit& unit : r.units) lines.Centre(n++, UnitLine(unit));
  if (r.terms.tax1Rate != 0) lines.Centre(n++, TaxLine(r, 1));
  if (r.terms.tax2Rate != 0) lines.Centre(n++, TaxLine(r, 2));
  lines.Centre(n, printing::TotalLine(r.terms, ui::LeadingAmount(r.amounts.total)));
  lines.Centre(n + 2, r.terms.footer);
}

}  // namespace kv::stock
