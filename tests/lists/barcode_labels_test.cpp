// Barcodes read back from the drawn bars with the standard's own tables, and the label layouts.
#include "lists/barcode_labels.h"

#include <gtest/gtest.h>

#include <map>

#include "printing/ean13.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

using lists::BarcodeJob;
using lists::BarcodeSource;
using lists::LabelLayout;
using lists::Symbology;

// The EAN tables as the standard prints them.
const char* const kL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                          "0110001", "0101111", "0111011", "0110111", "0001011"};
// Each G pattern is the R pattern of the same digit read backwards: for 0, 1110010 becomes
// 0100111. No L pattern equals a G pattern, so a left-half code tells both its digit and its
// parity.
const char* const kG[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                          "0111001", "0000101", "0010001", "0001001", "0010111"};
// The R patterns are the L patterns with dark and light swapped: for 0, 0001101 becomes 1110010.
const char* const kR[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                          "1001110", "1010000", "1000100", "1001000", "1110100"};
// The row number is the first of the 13 digits. It has no bars of its own and is carried only by
// which of the six left digits use L and which use G; a first digit 4 gives LGLLGG.
const char* const kFirst[] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                              "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Decodes 95 modules with the tables above; empty when they do not read.
std::string DecodeEan(const std::string& m) {
  // The length is tested first so that the substr calls stay in range. The 95 modules are 3 for
  // the left guard, 42 for six digits, 5 for the centre guard, 42 for six digits and 3 for the
  // right guard, which puts the guards at 0, 45 and 92.
  if (m.size() != 95 || m.substr(0, 3) != "101" || m.substr(45, 5) != "01010" ||
      m.substr(92) != "101")
    return "";
  // Both strings grow only when a pattern matches, so an unreadable digit shows later as a string
  // that is too short.
  std::string digits, parity;
  for (int k = 0; k < 6; ++k) {
    // Left digit k starts after the three guard modules; the last one, k = 5, covers modules 38 to
    // 44.
    const std::string code = m.substr(static_cast<std::size_t>(3 + 7 * k), 7);
    for (int d = 0; d < 10; ++d) {
      // The comma makes both appends depend on the if, which keeps digits and parity in step.
      if (code == kL[d]) digits += char('0' + d), parity += 'L';
      if (code == kG[d]) digits += char('0' + d), parity += 'G';
    }
  }
  // The right half uses R patterns only, so it adds digits but no parity. It starts at 50, just
  // after the centre guard.
  for (int k = 0; k < 6; ++k) {
    const std::string code = m.substr(static_cast<std::size_t>(50 + 7 * k), 7);
    for (int d = 0; d < 10; ++d)
      if (code == kR[d]) digits += char('0' + d);
  }
  // The parity must equal a whole row of kFirst, and 12 digits must have been read. The second
  // test catches an unreadable digit in the right half, which parity alone would not show.
  for (int d = 0; d < 10; ++d)
    if (parity == kFirst[d] && digits.size() == 12) return char('0' + d) + digits;
  return "";
}

// Module 0 becomes the first character, so string positions are module numbers in DecodeEan.
std::string Bits(const std::array<bool, 95>& modules) {
  std::string s;
  for (bool b : modules) s += b ? '1' : '0';
  return s;
}

// A canvas that keeps the filled rectangles.
class BarCanvas : public RecordingCanvas {
 public:
  using RecordingCanvas::RecordingCanvas;
  // The colour is dropped, so a filled rectangle counts as a bar whatever its colour.
  void FillRect(const ui::Rect& r, ui::Colour) override { rects.push_back(r); }
  // The modules under the bars whose top is at `top`, `module` device units each, from `left`.
  std::string Modules(int left, int top, int module, int count) const {
    // Modules start light and are only ever turned dark, so the order of the rectangles does not
    // matter and one wide rectangle can cover several modules.
    std::string out(static_cast<std::size_t>(count), '0');
    for (const ui::Rect& r : rects) {
      // The match on the top edge is exact, so rectangles that start at another height are left
      // out.
      if (r.top != top) continue;
      for (int i = 0; i < count; ++i) {
        // Sampling at the middle of a module tolerates small rounding of the bar edges. With 60
        // units per module and left at 910, module 0 is sampled at 940.
        const int centre = left + i * module + module / 2;
        if (centre >= r.left && centre < r.right) out[static_cast<std::size_t>(i)] = '1';
      }
    }
    return out;
  }
  std::vector<ui::Rect> rects;
};

TEST(Ean13Test, CheckDigitAndThirteenDigitEntries) {
  // The number is padded to 000000000123. Weights 1 and 3 alternate from the left, giving 1 x 3 +
  // 2 x 1 + 3 x 3 = 14, and 6 brings that to the next ten.
  EXPECT_EQ(lists::EanDigitsOf(123), "0000000001236");
  EXPECT_EQ(lists::EanDigitsOf(1234567890123456), "1234567890128");  // the first 12 count
  // Twelve digits get a check digit added; thirteen are accepted only if the last one agrees. A
  // wrong check digit, eleven digits or a letter gives nullopt.
  EXPECT_EQ(printing::Ean13Digits("400638133393"), "4006381333931");
  EXPECT_EQ(printing::Ean13Digits("4006381333931"), "4006381333931");
  EXPECT_EQ(printing::Ean13Digits("4006381333932"), std::nullopt);
  EXPECT_EQ(printing::Ean13Digits("40063813339"), std::nullopt);
  EXPECT_EQ(printing::Ean13Digits("40063813339x"), std::nullopt);
}

TEST(Ean13Test, ModulesDecodeWithTheStandardTablesIncludingUpcA) {
  // The first digits 4, 0, 9 and 5 exercise four different parity rows.
  for (const char* digits : {"4006381333931", "0000000001236", "9780201379624", "5901234123457"})
    EXPECT_EQ(DecodeEan(Bits(printing::Ean13Modules(digits))), digits);
  // A first digit 0 is UPC-A: every left digit in the L pattern.
  const std::string upc = Bits(printing::Ean13Modules("0123456789012"));
  // The six left digits are 1 to 6, because the leading 0 is not drawn, hence kL[k + 1].
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(upc.substr(static_cast<std::size_t>(3 + 7 * k), 7), kL[k + 1]);
}

TEST(Code39Test, FortyFiveRunsFromModuleZeroToFifty) {
  const std::vector<bool> m = lists::Code39Modules("45");
  std::string s;
  for (bool b : m) s += b ? '1' : '0';
  // Four characters, the two digits between two stars, take 13 modules each: 12 for the pattern
  // and one light gap.
  ASSERT_EQ(s.size(), 52u);
  EXPECT_EQ(s.substr(0, 13), "1001011011010");   // "*"
  EXPECT_EQ(s.substr(13, 13), "1010011010110");  // "4"
  EXPECT_EQ(s.substr(26, 13), "1101001101010");  // "5"
  EXPECT_EQ(s.substr(39, 12), "100101101101");   // "*" ending at module 50
}

class LabelTest : public ::testing::Test {
 protected:
  // Only the fields the layout needs are set here; the others, origins included, keep the defaults
  // of BarcodeJob.
  static BarcodeJob Job(BarcodeSource source, LabelLayout layout, Symbology symbology) {
    BarcodeJob job;
    job.source = source;
    job.layout = layout;
    job.symbology = symbology;
    if (layout == LabelLayout::TwoColumn) job.labelHeight = 3380;
    if (layout == LabelLayout::ThreeColumn) job.labelsPerSheet = 48;
    return job;
  }
  TempShop t;
};

TEST_F(LabelTest, DrawnEanBarsReadBackAsTheNumber) {
  BarcodeJob job = Job(BarcodeSource::Range, LabelLayout::VideoSpine, Symbology::Ean);
  job.elementWidth = 254;  // 2.54 mm: 60 device units at 600 dpi
  BarCanvas canvas({4800, 6600}, {600, 600});
  lists::DrawLabels(canvas, job, {{123, ""}});
  // Lengths in the job are hundredths of a millimetre, 2540 to the inch. Integer division gives
  // 850 for the origin, and one module of 60 makes 910; the top comes to 94.
  const int left = 3600 * 600 / 2540 + 60;  // module 1 of the symbol's numbering
  const int top = 400 * 600 / 2540;
  EXPECT_EQ(DecodeEan(canvas.Modules(left - 60 + 60, top, 60, 95)), "0000000001236");
  EXPECT_EQ(canvas.Texts().at(0).text, "0000000001236");  // range values show the EAN digits
}

TEST_F(LabelTest, TwoColumnsOfSixteenMakeEightRowsAndThe17thStartsPageTwo) {
  ASSERT_TRUE(t.Open());
  BarcodeJob job = Job(BarcodeSource::Range, LabelLayout::TwoColumn, Symbology::Code39);
  job.start = 1;
  job.finish = 17;
  lists::PrintBarcodeLabels(t.shop(), job);
  ASSERT_EQ(t.printing.documents.at(0).pages.size(), 2u);
  std::map<int, int> rows;
  // Labels side by side share a y, so the number of distinct y values is the number of rows.
  for (const DrawnText& text : t.printing.Page(0, 0).Texts()) ++rows[text.y];
  EXPECT_EQ(rows.size(), 8u);
  ASSERT_EQ(t.printing.Page(0, 1).Texts().size(), 1u);
  EXPECT_EQ(t.printing.Page(0, 1).Texts()[0].text, "17");
}

TEST_F(LabelTest, FilmsSourceTakesTheFilmsInRangeWithTheirTitles) {
  // Film 500 lies outside the range 1 to 100 and must get no label.
  t.films = {Film(5, "ALIEN"), Film(50, "BAMBI"), Film(500, "CASPER")};
  ASSERT_TRUE(t.Open());
  BarcodeJob job = Job(BarcodeSource::Films, LabelLayout::VideoSpine, Symbology::Code39);
  job.start = 1;
  job.finish = 100;
  lists::PrintBarcodeLabels(t.shop(), job);
  const auto& texts = t.printing.Page(0, 0).Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "5  ALIEN");
  EXPECT_EQ(texts[1].text, "50  BAMBI");
}

TEST_F(LabelTest, DialogDefaultsRangeChecksAndStoredOrigins) {
  ASSERT_TRUE(t.Open());
  t.ui.ExpectForm("BARKODE").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Barcode");
    EXPECT_EQ(f["originX"].text, "3600");
    f["symbology"].choice = 0;
    // The script changes the choice directly and then calls onEdit itself, so that the dialog
    // adjusts the fields that depend on it.
    f.onEdit(f, f["symbology"]);
    EXPECT_EQ(f["width"].text, "50");
    f["layout"].choice = 1;
    f.onEdit(f, f["layout"]);
    EXPECT_EQ(f["height"].text, "3380");
    EXPECT_FALSE(f["originX"].enabled);
    // Thirteen digits pass the limit of twelve: the field falls back to 1 and the message queued
    // below appears while the form is still open.
    f.Type("start", "1234567890123");
    EXPECT_EQ(f["start"].text, "1");
    f["width"].text = "0";
    f["originY"].text = "500";
    f["finish"].text = "9";
    return std::string("ok");
  });
  // Expectations are queued before AskBarcodeJob runs, since the call opens the form and the
  // message itself.
  t.ui.ExpectMessage("12 digit limit", "Problem");
  const auto job = lists::AskBarcodeJob(t.shop());
  ASSERT_TRUE(job.has_value());
  EXPECT_EQ(job->elementWidth, 200);  // 0 is taken as 200
  EXPECT_EQ(job->symbology, Symbology::Ean);
  EXPECT_EQ(t.shop().config.Option(store::option::kBarcodeOriginY), 500);

  // The second dialog runs on the same shop, which shows that the origin was kept. Its start of 5
  // lies after its finish of 4, so no job comes back.
  t.ui.ExpectForm("BARKODE").Answer([](ui::Form& f) {
    EXPECT_EQ(f["originY"].text, "500");  // offered again
    f["start"].text = "5";
    f["finish"].text = "4";
    return std::string("ok");
  });
  t.ui.ExpectMessage("Invalid range", "Problem");
  EXPECT_FALSE(lists::AskBarcodeJob(t.shop()).has_value());
}

}  // namespace
}  // namespace kv::test
