/*
 * Plans a form in two passes, using estimated pixel heights and no widgets. PlanForm first walks
 * the fields in order and appends each one to the last band, column, section, part and line,
 * opening a new one where a place hint, group or table column calls for it. It then measures the
 * bands and hands a single column that exceeds its height budget to Flow, which copies its lines
 * into several columns. Each field index lands in exactly one cell, and the dialog builds its
 * widgets from those indexes.
 */
#include "form_layout.h"

#include <algorithm>
#include <cmath>

namespace kv::app {

namespace {

using ui::FieldKind;
using ui::Place;

// Characters of a note on one line, as a wrapped label shows it.
constexpr double kNoteLineChars = 70.0;

bool ColumnEmpty(const PlanColumn& column) {
  return column.sections.empty();
}

// A new band starts with one column that has no sections, and that counts as empty.
bool BandEmpty(const PlanBand& band) {
  return std::all_of(band.columns.begin(), band.columns.end(), ColumnEmpty);
}

// Fields on one line sit side by side, so the tallest sets the height.
int LineHeight(const ui::Form& form, const std::vector<PlanCell>& line, const PlanMetrics& m) {
  int height = 0;
  for (const PlanCell& cell : line)
    height =
        std::max(height, EstimatedHeight(form.fields[static_cast<std::size_t>(cell.field)], m));
  return height;
}

// Multiplying before dividing keeps the fraction: a 30-pixel line gives 90 / 4 = 22.
int HeadingHeight(const PlanPart& part, const PlanMetrics& m) {
  return part.table ? m.line * 3 / 4 : 0;
}

int CaptionHeight(const PlanSection& section, const PlanMetrics& m) {
  return section.group.empty() ? 0 : m.caption;
}

int PartHeight(const ui::Form& form, const PlanPart& part, const PlanMetrics& m) {
  int height = HeadingHeight(part, m);
  for (const auto& line : part.lines) height += LineHeight(form, line, m);
  return height;
}

int SectionHeight(const ui::Form& form, const PlanSection& section, const PlanMetrics& m) {
  int height = CaptionHeight(section, m);
  for (const auto& part : section.parts) height += PartHeight(form, part, m);
  return height;
}

int BandHeight(const ui::Form& form, const PlanBand& band, const PlanMetrics& m) {
  int height = 0;
  for (const auto& column : band.columns)
    height = std::max(height, EstimatedHeight(form, column, m));
  return height;
}

// Pours one column into as many columns as it takes to keep each near `target` high. Captioned
// sections and tables stay whole unless a section alone is taller than the target; an
// uncaptioned section may break between any two lines.
std::vector<PlanColumn> Flow(const ui::Form& form, const PlanColumn& column, int target,
                             const PlanMetrics& m) {
  std::vector<PlanColumn> out(1);
  int height = 0;
  bool filled = false;  // the current output column holds a line
  auto newColumn = [&] {
    out.emplace_back();
    height = 0;
    filled = false;
  };
  for (const PlanSection& section : column.sections) {
    const int whole = SectionHeight(form, section, m);
    // A captioned section taller than the target would not fit in a fresh column either, so its
    // lines may be split.
    const bool splittable = section.group.empty() || whole > target;
    // Without the `filled` test, a first section that is too tall would leave an empty column
    // before it.
    if (filled && !splittable && height + whole > target) newColumn();
    auto openSection = [&] {
      // Appends to whichever column is last, so calling it again after newColumn repeats the
      // caption there and counts its height again.
      out.back().sections.push_back(PlanSection{section.group, {}});
      height += CaptionHeight(section, m);
    };
    openSection();
    for (const PlanPart& part : section.parts) {
      auto openPart = [&] {
        out.back().sections.back().parts.push_back(PlanPart{part.table, part.headings, {}});
        height += HeadingHeight(part, m);
      };
      openPart();
      for (const auto& line : part.lines) {
        const int lineHeight = LineHeight(form, line, m);
        // Table rows are never parted here. `filled` guarantees that a column gets at least one
        // line, even one taller than the target. With a target of 334 and lines of 100, three
        // lines reach 300 and the fourth, at 400, starts a new column.
        if (splittable && !part.table && filled && height + lineHeight > target) {
          newColumn();
          openSection();
          openPart();
        }
        out.back().sections.back().parts.back().lines.push_back(line);
        height += lineHeight;
        filled = true;
      }
    }
  }
  return out;
}

}  // namespace

int EstimatedHeight(const ui::Field& f, const PlanMetrics& m) {
  const int line = m.line;
  // In a table the column heading stands in for the label, so no height is added for it.
  const bool labelAbove = !f.label.empty() && f.column.empty() &&
                          (f.kind == FieldKind::MultiLine || f.kind == FieldKind::ListGrid ||
                           f.kind == FieldKind::Drawing || f.kind == FieldKind::Calendar);
  const int above = labelAbove ? line * 2 / 3 : 0;
  switch (f.kind) {
    case FieldKind::Radio:
      // A radio field without choices still counts as one row; five choices on a 30-pixel line
      // give 5 * 30 * 4 / 5 = 120.
      return std::max<int>(1, static_cast<int>(f.choices.size())) * line * 4 / 5;
    case FieldKind::ListBox:
      return line * 4;
    case FieldKind::MultiLine:
      return above + line * 3;
    case FieldKind::Slider:
      return line * 3 / 2;
    case FieldKind::Picture:
      return 170;
    case FieldKind::Calendar:
      return above + 220;
    case FieldKind::ListGrid:
      return above + line * 11;
    case FieldKind::Drawing:
      return above + 270;
    case FieldKind::Label: {
      const std::size_t chars = f.text.empty() ? f.label.size() : f.text.size();
      // 150 characters round up to 3 lines, which at 30 pixels a line gives 3 * 30 * 2 / 3 + 4 =
      // 64. An empty note counts as one line.
      const int lines = std::max(1, static_cast<int>(std::ceil(chars / kNoteLineChars)));
      return lines * line * 2 / 3 + 4;
    }
    default:
      return line;
  }
}

int EstimatedHeight(const ui::Form& form, const PlanColumn& column, const PlanMetrics& m) {
  int height = 0;
  for (const auto& section : column.sections) height += SectionHeight(form, section, m);
  return height;
}

std::vector<PlanBand> PlanForm(const ui::Form& form, const PlanMetrics& m) {
  std::vector<PlanBand> bands(1);
  bands[0].columns.resize(1);
  bool sectionOpen = false;
  for (std::size_t i = 0; i < form.fields.size(); ++i) {
    const ui::Field& f = form.fields[i];
    // A break hint on the very first field changes nothing, since the band is still empty.
    if (f.place == Place::BelowColumns && !BandEmpty(bands.back())) {
      bands.emplace_back().columns.resize(1);
      sectionOpen = false;
    } else if (f.place == Place::NewColumn && !ColumnEmpty(bands.back().columns.back())) {
      bands.back().columns.emplace_back();
      sectionOpen = false;
    }
    PlanColumn& column = bands.back().columns.back();
    // Only the latest section is compared, so a group that returns after another one gets a second
    // section. The flag is tested first because a new column has no last section to read.
    if (!sectionOpen || column.sections.back().group != f.group) {
      column.sections.push_back(PlanSection{f.group, {}});
      sectionOpen = true;
    }
    PlanSection& section = column.sections.back();
    const bool table = !f.column.empty();
    if (section.parts.empty() || section.parts.back().table != table)
      section.parts.push_back(PlanPart{table, {}, {}});
    PlanPart& part = section.parts.back();
    const int index = static_cast<int>(i);
    if (table && f.place == Place::Beside && !part.lines.empty()) {
      // The next cell of the row; the first row's fields name the columns.
      const int at = static_cast<int>(part.lines.back().size());
      // A later row adds a heading only when it grows wider than the rows before it: after three
      // headings, its fourth cell (`at` = 3) adds one.
      if (at >= static_cast<int>(part.headings.size())) part.headings.push_back(f.column);
      part.lines.back().push_back(PlanCell{index, at});
    } else if (table) {
      if (part.headings.empty()) part.headings.push_back(f.column);
      part.lines.push_back({PlanCell{index, 0}});
    } else if (f.place == Place::Beside && !part.lines.empty()) {
      part.lines.back().push_back(PlanCell{index, static_cast<int>(part.lines.back().size())});
    } else {
      // A field marked Beside also lands here when its part has no line yet, as after a change of
      // section or from table to plain lines.
      part.lines.push_back({PlanCell{index, 0}});
    }
  }

  // A lone column taller than the screen flows into more columns beside it.
  for (std::size_t b = 0; b < bands.size(); ++b) {
    // Columns the form asked for itself are left as they are.
    if (bands[b].columns.size() != 1) continue;
    int others = 0;
    for (std::size_t o = 0; o < bands.size(); ++o)
      if (o != b) others += BandHeight(form, bands[o], m);
    // The floor of four lines keeps the divisor below above zero when the other bands use up the
    // available height.
    const int budget = std::max(m.available - others, m.line * 4);
    const int total = EstimatedHeight(form, bands[b].columns[0], m);
    if (total <= budget) continue;
    // Both divisions round up. A total of 1000 with a budget of 400 gives 3 columns and a target
    // of 334, which evens out the columns instead of filling the first ones to the budget.
    const int columns = (total + budget - 1) / budget;
    const int target = (total + columns - 1) / columns;
    bands[b].columns = Flow(form, bands[b].columns[0], target, m);
  }
  return bands;
}

}  // namespace kv::app
