/*
 * Runs the list window over a ListKind. RunList fills the first page and ShowList shows it; after
 * that "More" clears the grid, has the kind fill it again and copies it to the form, while a click
 * passes the row to OpenRow. The form holds its own copy of the rows, so a change to the grid
 * shows only after CopyPage.
 */
#include "lists/list_window.h"

#include <cstdlib>

#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/typed_numbers.h"

namespace kv::lists {

namespace {

void CopyPage(ui::Form& form, const ListGrid& grid) {
  ui::Field& f = form["grid"];
  f.grid.assign(grid.rows.begin(), grid.rows.end());
  f.choice = -1;
}

// Shows "More" and "Cancel" for a full page, "OK" alone otherwise.
void SetButtons(ui::Form& form, bool full) {
  // The three buttons must be on the form already, so ListForm adds them before calling this.
  form.FindButton("more")->visible = full;
  form.FindButton("cancel")->visible = full;
  form.FindButton("ok")->visible = !full;
  form.FindButton("more")->isDefault = full;
  form.FindButton("ok")->isDefault = !full;
  form.focus = full ? "more" : "ok";
}

}  // namespace

void ListGrid::Clear() {
  for (auto& row : rows)
    for (auto& cell : row) cell.clear();
  filled = 0;
}

bool ListGrid::Add(const ListRow& row) {
  if (Full()) return false;
  ListRow& target = rows[static_cast<std::size_t>(filled++)];
  for (std::size_t c = 0; c < row.size(); ++c)
    target[c] = row[c].substr(0, std::min(row[c].size(), kCellLimit[c]));
  return true;
}

std::int64_t RowNumber(const ListRow& row) {
  return ui::LeadingNumber(row[0]);
}

ui::Form ListForm(const ListKind& kind, const ListGrid& grid) {
  ui::Form form;
  form.id = "LIST";
  form.caption = grid.title;
  ui::Field g;
  g.id = "grid";
  g.kind = ui::FieldKind::ListGrid;
  g.readOnly = true;
  // One heading that is not blank brings all four, so each stays over its column.
  for (const auto& heading : kind.headings)
    if (!heading.empty()) g.choices.assign(kind.headings.begin(), kind.headings.end());
  form.Add(std::move(g));
  form.Add(ui::NoteField("hint", kind.OpensRows() ? "Left click for record" : ""));
  form.AddButton("more", "More");
  form.AddButton("cancel", "Cancel");
  form.AddButton("ok", "OK");
  CopyPage(form, grid);
  SetButtons(form, grid.Full() && !kind.SinglePage());
  return form;
}

void ShowList(store::Shop& shop, ListKind& kind, ListGrid& grid) {
  ui::Form form = ListForm(kind, grid);
  form.onButton = [&shop, &kind, &grid](ui::Form& f, const ui::Button& b) {
    if (b.id != "more") return true;
    grid.Clear();
    kind.FillPage(shop, grid);
    // With nothing further to show, the empty grid is not copied and the result is the same as for
    // the other buttons.
    if (grid.filled == 0) return true;
    CopyPage(f, grid);
    SetButtons(f, grid.Full());
    return false;
  };
  form.onEdit = [&shop, &kind, &grid](ui::Form& f, ui::Field& field) {
    if (field.id != "grid" || field.choice < 0 || field.choice >= kListRows) return;
    const int row = field.choice;
    // Reset before opening, so that another onEdit without a new click stops at the test above.
    field.choice = -1;
    if (kind.OpensRows()) kind.OpenRow(shop, grid.rows[static_cast<std::size_t>(row)]);
    f.focus = grid.Full() && !kind.SinglePage() ? "more" : "ok";
  };
  shop.ui.Run(form);
}

bool RunList(store::Shop& shop, ListKind& kind, std::string title, bool messageWhenEmpty) {
  ListGrid grid;
  grid.title = std::move(title);
  const bool read = kind.FillPage(shop, grid);
  if (grid.filled == 0) {
    // After a failed read the kind has shown its own message, so a second one is held back.
    if (read && messageWhenEmpty) shop.ui.Message("No items on record.", ui::kProblem);
    return false;
  }
  ShowList(shop, kind, grid);
  return true;
}

}  // namespace kv::lists
