/*
 * Draws the takings graph on a canvas that records calls instead of painting, then compares exact
 * coordinates and texts. Weeks() builds a history with equal takings on all seven days of a chosen
 * week, so the week's average is the amount given. Curve() separates the graph's own line from the
 * axes and the grid. Lines and texts are looked up by position, so a new drawing order breaks the
 * tests even if the picture stays the same. The last test paints through the form, with the
 * history of an open shop.
 */
#include "reports/takings_graph.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_shop.h"

namespace kv::reports {
namespace {

// Keeps every line and text drawn, in order.
class GraphCanvas : public ui::Canvas {
 public:
  struct DrawnLine {
    int x1, y1, x2, y2;
    bool dotted;
    int grey;  // the pen's red, green and blue when they agree, else -1
    bool operator==(const DrawnLine&) const = default;
  };
  struct DrawnText {
    int x, y;
    std::string text;
    ui::Align align;
    bool operator==(const DrawnText&) const = default;
  };
  explicit GraphCanvas(ui::Size size) : size_(size) {}

  std::vector<DrawnLine> lines;
  std::vector<DrawnText> texts;
  // The graph's own line: the solid lines after the two axes.
  std::vector<DrawnLine> Curve() const {
    std::vector<DrawnLine> out;
    for (std::size_t i = 2; i < lines.size(); ++i)
      if (!lines[i].dotted) out.push_back(lines[i]);
    return out;
  }

  ui::Size PageSize() const override { return size_; }
  ui::Size Resolution() const override { return {96, 96}; }
  void SelectFont(const ui::FontSpec&) override {}
  int TextHeight() const override { return 16; }
  // A fixed cell of 8 x 16 units for each character keeps the results independent of installed
  // fonts.
  ui::Size TextExtent(std::string_view t) const override {
    return {static_cast<int>(t.size()) * 8, 16};
  }
  void Text(int x, int y, std::string_view t, ui::Align align) override {
    texts.push_back({x, y, std::string(t), align});
  }
  void FillRect(const ui::Rect&, ui::Colour) override {}
  void Line(int x1, int y1, int x2, int y2, const ui::Pen& pen) override {
    const bool grey = pen.colour.r == pen.colour.g && pen.colour.g == pen.colour.b;
    lines.push_back({x1, y1, x2, y2, pen.dotted, grey ? pen.colour.r : -1});
  }
  void Ellipse(const ui::Rect&, const ui::Pen&) override {}
  bool Picture(const std::string&, const ui::Rect&) override { return false; }

 private:
  ui::Size size_;
};

using Line = GraphCanvas::DrawnLine;
using Text = GraphCanvas::DrawnText;

// Week 0 is days 1 to 7, and day d is stored at element d - 1; week 2 fills days 15 to 21,
// elements 14 to 20. Weeks not named stay 0 and count as weeks without takings.
TakingsHistory Weeks(std::initializer_list<std::pair<int, float>> dailyTakingsByWeek) {
  TakingsHistory h{};
  for (auto [week, amount] : dailyTakingsByWeek)
    for (int d = 7 * week + 1; d <= 7 * week + 7; ++d) h[static_cast<std::size_t>(d - 1)] = amount;
  return h;
}

TEST(TakingsGraph, AxesMonthsGridAndLabelsWithoutTakings) {
  // 42 is 600 / 14 cut to a whole number. Grid line i stands at 42 x (i + 1), from 84 for the
  // month after the current one to 546 for the current month.
  GraphCanvas c({600, 400});  // u = 42
  DrawTakingsGraph(c, TakingsHistory{}, 12, 15);
  ASSERT_EQ(c.lines.size(), 14u);  // two axes and twelve grid lines, no curve
  EXPECT_EQ(c.lines[0], (Line{590, 350, 42, 350, false, 0}));
  EXPECT_EQ(c.lines[1], (Line{42, 350, 42, 2, false, 0}));
  for (int i = 1; i <= 12; ++i)
    EXPECT_EQ(c.lines[static_cast<std::size_t>(i + 1)],
              (Line{42 * (i + 1), 348, 42 * (i + 1), 2, true, 248}));
  ASSERT_EQ(c.texts.size(), 14u);
  EXPECT_EQ(c.texts[0], (Text{84, 356, "Jan", ui::Align::Centre}));  // the month after December
  EXPECT_EQ(c.texts[11], (Text{546, 356, "Dec", ui::Align::Centre}));
  EXPECT_EQ(c.texts[12], (Text{40, 330, "0", ui::Align::Right}));  // MIN
  EXPECT_EQ(c.texts[13], (Text{40, 50, "0", ui::Align::Right}));   // MAX
}

TEST(TakingsGraph, OnlyTheCurrentWeekIsAShortLevelSegmentAtTheBase) {
  // At 600 x 400: step = 516 / 54, x0 = 13 x 42 + 15 x step / 7, base = 330.
  GraphCanvas small({600, 400});
  // One week alone makes MIN equal to MAX, so there is no range to scale by and the line must lie
  // on the base.
  DrawTakingsGraph(small, Weeks({{0, 7.0f}}), 12, 15);
  // 516 is 600 - 2 x 42, so step is about 9.56 and x0 = 546 + 20.48 = 566.48. The segment runs
  // from x0 to x0 - step = 556.92, both cut to whole units.
  EXPECT_EQ(small.Curve(), (std::vector<Line>{{566, 330, 556, 330, false, 0}}));
  EXPECT_EQ(small.texts[12].text, "7");
  EXPECT_EQ(small.texts[13].text, "7");
  // At 1000 x 700: u = 71, step = 858 / 54, x0 = 923 + 15 x step / 7, base = 630.
  GraphCanvas large({1000, 700});
  DrawTakingsGraph(large, Weeks({{0, 7.0f}}), 12, 15);
  EXPECT_EQ(large.Curve(), (std::vector<Line>{{957, 630, 941, 630, false, 0}}));
  EXPECT_EQ(large.texts[0], (Text{142, 656, "Jan", ui::Align::Centre}));
  EXPECT_EQ(large.lines[0], (Line{990, 650, 71, 650, false, 0}));
}

TEST(TakingsGraph, AWeekWithoutTakingsIsBridged) {
  GraphCanvas c({600, 400});
  // Weeks 0 and 2 average 10 and 20: MIN 10, MAX 20, ys = 280 / 10.
  DrawTakingsGraph(c, Weeks({{0, 10.0f}, {2, 20.0f}}), 6, 15);
  // Week 2 ends at x0 - 3 x step = 537.81 and at 330 - (20 - 10) x 28 = 50. The empty week 1 adds
  // no point and does not pull MIN down to 0.
  EXPECT_EQ(c.Curve(),
            (std::vector<Line>{{566, 330, 556, 330, false, 0}, {556, 330, 537, 50, false, 0}}));
  EXPECT_EQ(c.texts[0].text, "Jul");
  EXPECT_EQ(c.texts[11].text, "Jun");
  EXPECT_EQ(c.texts[12].text, "10");
  EXPECT_EQ(c.texts[13].text, "20");
}

// The level segment belongs to the current week, so it is missing here, and two weeks with takings
// give a single line. With x0 = 566.48, week 1 stands at 547.37 and week 3 at 528.25.
TEST(TakingsGraph, WithoutTakingsThisWeekTheLineStartsAtTheFirstWeekThatHasSome) {
  GraphCanvas c({600, 400});
  DrawTakingsGraph(c, Weeks({{1, 20.0f}, {3, 10.0f}}), 12, 15);
  // Week 1 at x0 - 2 step, week 3 at x0 - 4 step.
  EXPECT_EQ(c.Curve(), (std::vector<Line>{{547, 50, 528, 330, false, 0}}));
}

TEST(TakingsGraph, FormPaintsTheShopsHistoryOnEveryPaint) {
  test::TempShop t;
  ASSERT_TRUE(t.Open());
  // The form is built before the history is filled, so the second paint passes only if the figures
  // are read while painting.
  ui::Form form = TakingsGraphForm(t.shop());
  EXPECT_EQ(form.id, "GRAPH");
  EXPECT_EQ(form.caption, "Daily takings average");
  ASSERT_EQ(form.buttons.size(), 1u);
  EXPECT_EQ(form.buttons[0].text, "OK");
  GraphCanvas before({600, 400});
  form["graph"].paint(before);
  EXPECT_TRUE(before.Curve().empty());
  {
    store::DataLock lock(t.shop().dataMutex);
    for (int d = 1; d <= 7; ++d) t.shop().config.TakingsHistory(d) = 7;
  }
  GraphCanvas after({600, 400});
  form["graph"].paint(after);
  // One filled week gives just the level segment.
  EXPECT_EQ(after.Curve().size(), 1u);
}

}  // namespace
}  // namespace kv::reports
