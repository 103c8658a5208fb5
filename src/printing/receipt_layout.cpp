/*
 * Places receipt text by line number and builds the tax and total lines from terms copied out of
 * the settings. ReceiptLines reads the font height and page width once, when constructed, so a
 * font change on the canvas afterwards does not move its lines; it keeps a reference, so the
 * canvas must outlive it. A counter sale calls DrawSaleTillTop, draws its items from the line
 * returned, then passes the next free line to DrawSaleTillBottom.
 */
#include "printing/receipt_layout.h"

#include <algorithm>

#include "printing/receipt_parts.h"
#include "store/tax.h"

namespace kv::printing {

namespace {

constexpr int kHeadingLines = 6;
constexpr int kFirstLine = 2;

}  // namespace

// Takes no lock itself: pass a copy of the settings, or hold the data lock when passing the shared
// config.
ReceiptTerms ReadReceiptTerms(const store::ConfigRecord& config) {
  ReceiptTerms t;
  t.tax1Rate = config.Setting(store::setting::kTax1Rate);
  t.tax2Rate = config.Setting(store::setting::kTax2Rate);
  t.tax1Description = config.tax1Description.Str();
  t.tax2Description = config.tax2Description.Str();
  t.currency = config.currencySymbol.Str();
  t.footer = config.receiptFooter.Str();
  return t;
}

std::string TaxName(const ReceiptTerms& terms, int n) {
  const std::string& description = n == 1 ? terms.tax1Description : terms.tax2Description;
  return description.empty() ? "Tax " + std::to_string(n) : description;
}

std::string TaxLine(const ReceiptTerms& terms, int n, double amount) {
  return TaxName(terms, n) + ": " + store::MoneyText(amount);
}

std::string TotalLine(const ReceiptTerms& terms, double amount) {
  return "Total: " + terms.currency + store::MoneyText(amount);
}

// A font without height would stack every line on the first.
ReceiptLines::ReceiptLines(ui::Canvas& canvas)
    : canvas_(canvas), height_(std::max(1, canvas.TextHeight())), width_(canvas.PageSize().width) {}

void ReceiptLines::Centre(int n, std::string_view text) {
  canvas_.Text(width_ / 2, n * height_, text, ui::Align::Centre);
}

void ReceiptLines::Left(int n, std::string_view text, int x) {
  canvas_.Text(x, n * height_, text, ui::Align::Left);
}

void ReceiptLines::Right(int n, std::string_view text) {
  canvas_.Text(width_ - 2, n * height_, text, ui::Align::Right);
}

void ReceiptLines::CentredHeading(const store::StoreHeading& heading) {
  for (int i = 0; i < kHeadingLines; ++i) Centre(kFirstLine + i, heading.lines[i].View());
}

int DrawSaleTillTop(ReceiptLines& lines, const store::StoreHeading& heading,
                    const ui::LocalTime& now) {
  lines.CentredHeading(heading);
  int n = kFirstLine + kHeadingLines + 1;
  lines.Centre(n, ReceiptDate(now));
  n += 2;
  lines.Centre(n, "RECEIPT");
  lines.Centre(++n, "=======");
  return n + 2;
}

void DrawSaleTillBottom(ReceiptLines& lines, int rule, const ReceiptTerms& terms, double total) {
  lines.Centre(rule, "==============");
  lines.Centre(rule + 1, TotalLine(terms, total));
  lines.Centre(rule + 3, terms.footer);
  lines.Centre(rule + 4, "  ");
  lines.Centre(rule + 5, "  ");
}

}  // namespace kv::printing
