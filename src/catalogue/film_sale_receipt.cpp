/*
 * Builds and draws the till receipt for an item sold from stock. MakeFilmSaleReceipt gathers
 * values while SellFilm holds the data lock, and DrawFilmSaleReceipt later works from that copy
 * alone, so printing needs no lock.
 */
#include "catalogue/film_sale_receipt.h"

#include <cstdlib>

namespace kv::catalogue {

namespace {

double Amount(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

FilmSaleReceipt MakeFilmSaleReceipt(const store::ConfigRecord& config,
                                    const store::StoreHeading& heading, const ui::LocalTime& now,
                                    std::string title, store::TaxTexts amounts) {
  FilmSaleReceipt r;
  r.heading = heading;
  r.now = now;
  r.title = std::move(title);
  r.amounts = std::move(amounts);
  r.terms = printing::ReadReceiptTerms(config);
  return r;
}

void DrawFilmSaleReceipt(ui::Canvas& canvas, const FilmSaleReceipt& r) {
  canvas.SelectFont(ui::FontSpec{});
  printing::ReceiptLines lines(canvas);
  const int n = printing::DrawSaleTillTop(lines, r.heading, r.now);
  lines.Centre(n, r.title + "  " + store::MoneyText(Amount(r.amounts.subTotal)));
  // The tax lines stand two lines below the item; one empty line follows the last line above
  // the rule.
  int last = n;
  if (r.terms.tax1Rate != 0) {
    last = n + 2;
    lines.Centre(last, printing::TaxLine(r.terms, 1, Amount(r.amounts.tax1)));
  }
  if (r.terms.tax2Rate != 0) {
    last = last == n ? n + 2 : last + 1;
    lines.Centre(last, printing::TaxLine(r.terms, 2, Amount(r.amounts.tax2)));
  }
  printing::DrawSaleTillBottom(lines, last + 2, r.terms, Amount(r.amounts.total));
}

}  // namespace kv::catalogue
