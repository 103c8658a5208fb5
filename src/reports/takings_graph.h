// "Display averages": the window "GRAPH" with the average daily takings week by week over the
// last year, drawn afresh on every paint at the drawing area's size.
#pragma once

#include <array>

#include "store/config_record.h"
#include "store/shop.h"
#include "ui/canvas.h"
#include "ui/form.h"

namespace kv::reports {

// The takings of the days before today: element d (1..401) of the history at index d - 1.
using TakingsHistory = std::array<float, store::kTakingsDays>;
TakingsHistory HistoryOf(const store::ConfigRecord& config);

// Draws the graph on the whole of the canvas (W x H = its size) for today's month and day.
void DrawTakingsGraph(ui::Canvas& canvas, const TakingsHistory& history, int month, int day);

ui::Form TakingsGraphForm(store::Shop& shop);
void DisplayAverages(store::Shop& shop);

}  // namespace kv::reports
