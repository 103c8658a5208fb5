#include "reports/takings_graph.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "reports/report_format.h"
#include "store/dates.h"
#include "ui/text.h"

namespace kv::reports {

namespace {

constexpr int kWeeks = 53;
constexpr ui::Colour kBlack{0, 0, 0};
constexpr ui::Colour kGrid{248, 248, 248};

// A coordinate truncated to a whole pixel; a figure that is no number (a damaged history) puts
// the point on the axis rather than anywhere at all.
int Pixel(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e7, 1e7));
}

}  // namespace

TakingsHistory HistoryOf(const store::ConfigRecord& config) {
  TakingsHistory h{};
  for (int d = 1; d <= store::kTakingsDays; ++d)
    h[static_cast<std::size_t>(d - 1)] = config.TakingsHistory(d);
  return h;
}

void DrawTakingsGraph(ui::Canvas& canvas, const TakingsHistory& history, int month, int day) {
  const ui::Size size = canvas.PageSize();
  const int w = size.width, h = size.height;
  const int u = w / 14;
  const ui::Pen black{kBlack, 1};

  canvas.SelectFont(ui::FontSpec{});
  canvas.Line(w - 10, h - 50, u, h - 50, black);
  canvas.Line(u, h - 50, u, 2, black);

  // Label 12 is the current month, label 1 the month after it.
  for (int i = 1; i <= 12; ++i) {
    const int m = (month + i - 1) % 12 + 1;
    canvas.Text(u * (i + 1), h - 44, store::MonthName(m).substr(0, 3), ui::Align::Centre);
  }
  const ui::Pen grid{kGrid, 1, true};
  for (int i = 1; i <= 12; ++i) canvas.Line(u * (i + 1), h - 52, u * (i + 1), 2, grid);

  // Week i: the seven days 7i + 1 .. 7i + 7 before today.
  std::array<double, kWeeks> sum{}, average{};
  std::optional<double> min, max;
  for (int i = 0; i < kWeeks; ++i) {
    for (int d = 7 * i + 1; d <= 7 * i + 7; ++d) sum[i] += history[static_cast<std::size_t>(d - 1)];
    average[i] = sum[i] / 7;
    if (sum[i] == 0) continue;
    if (!min || average[i] < *min) min = average[i];
    if (!max || average[i] > *max) max = average[i];
  }
  const double low = min.value_or(0), high = max.value_or(0);
  const double recent = sum[0] != 0 ? average[0] : 0;

  canvas.Text(u - 2, h - 70, ui::Format("%0.0f", low), ui::Align::Right);
  canvas.Text(u - 2, 50, ui::Format("%0.0f", high), ui::Align::Right);

  const double step = static_cast<double>(w - 2 * u) / 54;
  const double ys = high != low ? (h - 120) / (high - low) : h - 120;
  const double base = h - 70;
  const double x0 = 13.0 * u + day * step / 7;

  // Weeks without takings are passed over, so the line joins the weeks either side. Without
  // takings in the last week the line begins at the first week that has some.
  std::optional<std::pair<int, int>> at;
  if (recent != 0) at = {Pixel(x0), Pixel(base - ys * (recent - low))};
  for (int i = 0; i < kWeeks; ++i) {
    if (sum[i] == 0) continue;
    const std::pair<int, int> point{Pixel(x0 - step * (i + 1)),
                                    Pixel(base - ys * (average[i] - low))};
    if (at) canvas.Line(at->first, at->second, point.first, point.second, black);
    at = point;
  }
}

ui::Form TakingsGraphForm(store::Shop& shop) {
  ui::Form form;
  form.id = "GRAPH";
  form.caption = "Daily takings average";
  ui::Field area;
  area.id = "graph";
  area.kind = ui::FieldKind::Drawing;
  // Each paint reads the figures as they are then: a terminal may take money meanwhile.
  area.paint = [&shop](ui::Canvas& canvas) {
    const ui::LocalTime today = shop.clock.Now();
    TakingsHistory history;
    {
      store::DataLock lock(shop.dataMutex);
      history = HistoryOf(shop.config);
    }
    DrawTakingsGraph(canvas, history, today.month, today.day);
  };
  form.Add(std::move(area));
  form.AddButton("ok", "OK", true);
  return form;
}

void DisplayAverages(store::Shop& shop) {
  ui::Form form = TakingsGraphForm(shop);
  shop.ui.Run(form);
}

}  // namespace kv::reports
