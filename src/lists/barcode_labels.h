// "Print Barcodes": labels with the barcode of a film number, a member number or any number of a
// range, in Code 39 or EAN-13 (UPC-A when the first digit is 0), one column of video-spine
// labels or two or three columns a sheet. Positions are hundredths of a millimetre with the y
// axis pointing up from the page's top edge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/shop.h"
#include "ui/canvas.h"

namespace kv::lists {

enum class BarcodeSource { Films, Members, Range };
enum class LabelLayout { VideoSpine, TwoColumn, ThreeColumn };
enum class Symbology { Ean, Code39 };

struct BarcodeJob {
  std::int64_t start = 1;
  std::int64_t finish = 2;
  BarcodeSource source = BarcodeSource::Films;
  LabelLayout layout = LabelLayout::VideoSpine;
  Symbology symbology = Symbology::Code39;
  int elementWidth = 40;
  int originX = 3600;
  int originY = 400;
  int labelHeight = 1690;
  int labelsPerSheet = 16;
  int columnOffset = 5600;
  std::int64_t fontSize = 0;  // 0: the printer's default font
};

// Code 39 of a row of digits: "*", the digits and "*", 12 modules a character and one module of
// space after each; true for a bar.
std::vector<bool> Code39Modules(std::string_view digits);
// The 13 EAN digits of a number: its decimal digits padded on the left with zeros to 12 (only
// the first 12 of a longer number), then the check digit.
std::string EanDigitsOf(std::int64_t number);

// One label: the number and the caption text (title or last name; empty for range values).
struct Label {
  std::int64_t number = 0;
  std::string name;
};

// Draws the labels of one page (at most `labelsPerSheet`) on a canvas.
void DrawLabels(ui::Canvas& canvas, const BarcodeJob& job, const std::vector<Label>& labels);

// The next labels from `next` on, at most `count`: from the film or member index (reading each
// record for its name) or the range values. `next` moves past the last one. False when the data
// file could not be read.
[[nodiscard]] bool NextLabels(const store::DataLock& lock, const store::Shop& shop,
                              const BarcodeJob& job, std::int64_t& next, std::size_t count,
                              std::vector<Label>& labels) REQUIRES(shop.dataMutex);

// The dialog "BARKODE" (caption "Barcode"); nothing on Cancel or after "Invalid range".
std::optional<BarcodeJob> AskBarcodeJob(store::Shop& shop);
// Prints the labels of a job: a page per sheet until the source is exhausted.
void PrintBarcodeLabels(store::Shop& shop, const BarcodeJob& job);
// The Utilities command.
void PrintBarcodes(store::Shop& shop);

}  // namespace kv::lists
