// The layout every receipt is drawn in: text on numbered lines one printer font height apart,
// and the receipt terms the settings give (the taxes' rates and names, the currency symbol and
// the by line). The rental's six layouts, the film sale's and the stock sale's receipts all draw
// through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/config_record.h"
#include "ui/canvas.h"
#include "ui/clock.h"

namespace kv::printing {

// What a receipt prints from the settings, taken once so drawing needs no lock.
struct ReceiptTerms {
  std::int64_t tax1Rate = 0;  // hundredths of a percent; 0 prints no line for the tax
  std::int64_t tax2Rate = 0;
  std::string tax1Description;
  std::string tax2Description;
  std::string currency;
  std::string footer;  // the by line
};
ReceiptTerms ReadReceiptTerms(const store::ConfigRecord& config);

// A tax as a receipt names it (n is 1 or 2): its description, or "Tax n" without one.
std::string TaxName(const ReceiptTerms& terms, int n);
// "<tax name>: %.2f", a sale's tax line.
std::string TaxLine(const ReceiptTerms& terms, int n, double amount);
// "Total: <currency>%.2f".
std::string TotalLine(const ReceiptTerms& terms, double amount);

// Line n is drawn at y = n x the font's height; centred text is centred on the middle of the
// page, left-aligned text starts at x (0 unless given), right-aligned text ends 2 units short of
// the right edge.
class ReceiptLines {
 public:
  explicit ReceiptLines(ui::Canvas& canvas);

  ui::Canvas& Canvas() const { return canvas_; }
  int Height() const { return height_; }
  int Width() const { return width_; }

  void Centre(int n, std::string_view text);
  void Left(int n, std::string_view text, int x = 0);
  void Right(int n, std::string_view text);

  // Heading lines 1-6 centred on lines 2-7.
  void CentredHeading(const store::StoreHeading& heading);

 private:
  ui::Canvas& canvas_;
  int height_;
  int width_;
};

// The till receipt of a counter sale, top and bottom; the sale draws its items and tax lines
// between them. The top: the heading centred, two lines lower the date, two lines lower
// "RECEIPT" over "======="; returns the line of the first item, two lines lower.
int DrawSaleTillTop(ReceiptLines& lines, const store::StoreHeading& heading,
                    const ui::LocalTime& now);
// The bottom: "==============" on line `rule`, the total on the next, one empty line, the by
// line, then two lines of two blanks.
void DrawSaleTillBottom(ReceiptLines& lines, int rule, const ReceiptTerms& terms, double total);

}  // namespace kv::printing
