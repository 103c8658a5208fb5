// The printed status report: one page with the day's figures, the day's sales by kind and the
// monthly takings of the last year with their tax parts. The status exits print it.
#pragma once

#include <string>
#include <vector>

#include "reports/daily_overview.h"
#include "ui/canvas.h"

namespace kv::reports {

// One row of the page. `after` is drawn on the same row, 10 units after the end of `text`.
struct ReportRow {
  std::string text;
  std::string after;
  bool bold = false;
};

std::vector<ReportRow> StatusReportRows(const StatusSnapshot& s, const StatusFigures& figures);
// Draws the rows on one page: the device font scaled to 1/80 of the page each way.
void DrawStatusReport(ui::Canvas& canvas, const std::vector<ReportRow>& rows);
// The print dialog, then the page once per copy (figures computed afresh for each).
void PrintStatusReport(store::Shop& shop);

// The tax parts of a month total as the report appends them (" (T1: 1.23)"), or "".
std::string TaxParts(const store::ConfigRecord& config, double total);

}  // namespace kv::reports
