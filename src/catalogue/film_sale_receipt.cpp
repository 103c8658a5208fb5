#include "catalogue/film_sale_receipt.h"

#include <cstdlib>

#include "printing/receipt_parts.h"

namespace kv::catalogue {

namespace {

constexpr int kFirstLine = 2;
constexpr int kHeadingLines = 6;

double Amount(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// "%s: %.2f", or "Tax n: %.2f" when the tax has no description.
std::string TaxLine(const std::string& description, int n, const std::string& amount) {
  const std::string name = description.empty() ? "Tax " + std::to_string(n) : description;
  return name + ": " + store::MoneyText(Amount(amount));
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
  r.tax1Rate = config.Setting(store::setting::kTax1Rate);
  r.tax2Rate = config.Setting(store::setting::kTax2Rate);
  r.tax1Description = config.tax1Description.Str();
  r.tax2Description = config.tax2Description.Str();
  r.currency = config.currencySymbol.Str();
  r.footer = config.receiptFooter.Str();
  return r;
}

void DrawFilmSaleReceipt(ui::Canvas& canvas, const FilmSaleReceipt& r) {
  canvas.SelectFont(ui::FontSpec{});
  const int height = canvas.TextHeight();
  const int middle = canvas.PageSize().width / 2;
  auto centre = [&](int line, std::string_view text) {
    canvas.Text(middle, line * height, text, ui::Align::Centre);
  };
  int n = kFirstLine;
  for (int i = 0; i < kHeadingLines; ++i) centre(n++, r.heading.lines[i].View());
  n += 1;  // two lines below the heading's last line
  centre(n, printing::ReceiptDate(r.now));
  n += 2;
  centre(n, "RECEIPT");
  centre(++n, "=======");
  n += 2;
  centre(n, r.title + "  " + store::MoneyText(Amount(r.amounts.subTotal)));
  // The tax lines stand two lines below the item; one empty line follows the last line above
  // the rule.
  int last = n;
  if (r.tax1Rate != 0) {
    last = n + 2;
    centre(last, TaxLine(r.tax1Description, 1, r.amounts.tax1));
  }
  if (r.tax2Rate != 0) {
    last = last == n ? n + 2 : last + 1;
    centre(last, TaxLine(r.tax2Description, 2, r.amounts.tax2));
  }
  last += 2;
  centre(last, "==============");
  centre(++last, "Total: " + r.currency + store::MoneyText(Amount(r.amounts.total)));
  last += 2;
  centre(last, r.footer);
  centre(++last, "  ");
  centre(++last, "  ");
}

}  // namespace kv::catalogue
