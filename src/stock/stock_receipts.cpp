#include "stock/stock_receipts.h"

#include <cstdio>

#include "printing/receipt_parts.h"
#include "ui/typed_numbers.h"

namespace kv::stock {

namespace {

constexpr int kFirstLine = 2;
constexpr int kHeadingLines = 6;

// "%s  %.2f": one basket place.
std::string UnitLine(const SoldUnit& unit) {
  return unit.description + "  " + store::MoneyText(unit.price);
}

// "%s: %.2f", or "Tax n: %.2f" when the tax has no description.
std::string TaxLine(const std::string& description, int n, const std::string& amount) {
  const std::string name = description.empty() ? "Tax " + std::to_string(n) : description;
  return name + ": " + store::MoneyText(ui::LeadingAmount(amount));
}

std::string TotalLine(const SaleReceipt& r) {
  return "Total: " + r.currency + store::MoneyText(ui::LeadingAmount(r.amounts.total));
}

// Draws text on numbered lines of one line height.
class Lines {
 public:
  explicit Lines(ui::Canvas& canvas) : canvas_(canvas), height_(canvas.TextHeight()) {}
  void Centre(int n, std::string_view text) {
    canvas_.Text(canvas_.PageSize().width / 2, n * height_, text, ui::Align::Centre);
  }
  void Left(int n, std::string_view text) { canvas_.Text(0, n * height_, text, ui::Align::Left); }
  void Right(int n, std::string_view text) {
    canvas_.Text(canvas_.PageSize().width - 2, n * height_, text, ui::Align::Right);
  }
  int Height() const { return height_; }

 private:
  ui::Canvas& canvas_;
  int height_;
};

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
  r.tax1Rate = c.Setting(store::setting::kTax1Rate);
  r.tax2Rate = c.Setting(store::setting::kTax2Rate);
  r.tax1Description = c.tax1Description.Str();
  r.tax2Description = c.tax2Description.Str();
  r.currency = c.currencySymbol.Str();
  r.footer = c.receiptFooter.Str();
  return r;
}

void DrawTillReceipt(ui::Canvas& canvas, const SaleReceipt& r) {
  canvas.SelectFont(ui::FontSpec{});
  Lines lines(canvas);
  int n = kFirstLine;
  for (int i = 0; i < kHeadingLines; ++i) lines.Centre(n++, r.heading.lines[i].View());
  n += 1;  // two lines below the heading's last line
  lines.Centre(n, printing::ReceiptDate(r.now));
  n += 2;
  lines.Centre(n, "RECEIPT");
  lines.Centre(++n, "=======");
  n += 2;
  for (const SoldUnit& unit : r.units) lines.Centre(n++, UnitLine(unit));
  int last = n - 1;
  // The first tax line stands one empty line below the items.
  bool taxed = false;
  if (r.tax1Rate != 0) {
    last += 2;
    lines.Centre(last, TaxLine(r.tax1Description, 1, r.amounts.tax1));
    taxed = true;
  }
  if (r.tax2Rate != 0) {
    last += taxed ? 1 : 2;
    lines.Centre(last, TaxLine(r.tax2Description, 2, r.amounts.tax2));
    taxed = true;
  }
  last += taxed ? 1 : 2;
  lines.Centre(last, "==============");
  lines.Centre(++last, TotalLine(r));
  last += 2;
  lines.Centre(last, r.footer);
  lines.Centre(++last, "  ");
  lines.Centre(++last, "  ");
}

void DrawPageReceipt(ui::Canvas& canvas, const SaleReceipt& r) {
  canvas.SelectFont(ui::FontSpec{});
  Lines lines(canvas);
  printing::DrawPageHeading(canvas, r.heading, r.dataDir, lines.Height());
  int n = kFirstLine + kHeadingLines - 1 + 8;
  const store::MemberRecord& m = r.member;
  lines.Left(n, m.title.Str() + " " + m.firstName.Str() + " " + m.lastName.Str());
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
  if (r.tax1Rate != 0) lines.Centre(n++, TaxLine(r.tax1Description, 1, r.amounts.tax1));
  if (r.tax2Rate != 0) lines.Centre(n++, TaxLine(r.tax2Description, 2, r.amounts.tax2));
  lines.Centre(n, TotalLine(r));
  lines.Centre(n + 2, r.footer);
}

}  // namespace kv::stock
