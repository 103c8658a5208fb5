// Where each field of a form goes on the screen: its layout hints turned into bands of columns
// of sections, and a column too tall for the screen flowed into more columns. Plain data, so
// the plan can be reasoned about apart from the widgets that follow it.
#pragma once

#include <string>
#include <vector>

#include "ui/form.h"

namespace kv::app {

// One field in a line or a table row: `column` is the table column (in a table) or the place
// on the line.
struct PlanCell {
  int field = 0;  // index into the form's fields
  int column = 0;
};

// A run of lines in one section: form lines (label, editor, fields beside) or table rows.
struct PlanPart {
  bool table = false;
  std::vector<std::string> headings;         // a table's column headings
  std::vector<std::vector<PlanCell>> lines;  // a line, or a table row
};

struct PlanSection {
  std::string group;  // the caption; empty for an uncaptioned section
  std::vector<PlanPart> parts;
};

struct PlanColumn {
  std::vector<PlanSection> sections;
};

// Columns side by side; bands stack down the form.
struct PlanBand {
  std::vector<PlanColumn> columns;
};

// Pixel heights the plan estimates with, taken from the renderer's style.
struct PlanMetrics {
  int line = 30;        // one entry with the spacing under it
  int caption = 26;     // a section's caption and frame
  int available = 480;  // the height the fields may take before the form must scroll
};

std::vector<PlanBand> PlanForm(const ui::Form& form, const PlanMetrics& metrics);

// Estimated heights, in pixels.
int EstimatedHeight(const ui::Field& field, const PlanMetrics& metrics);
int EstimatedHeight(const ui::Form& form, const PlanColumn& column, const PlanMetrics& metrics);

}  // namespace kv::app
