#include "lists/list_window.h"

#include <atomic>
#include <cstdlib>

#include "members/member_display.h"
#include "store/record_files.h"
#include "store/slot_reader.h"

namespace kv::lists {

namespace {

constexpr std::string_view kProblem = "Problem";

std::atomic<RecordDisplay>& DisplaySlot(RecordKind kind) {
  static std::atomic<RecordDisplay> film{nullptr};
  static std::atomic<RecordDisplay> member{&members::ShowMember};
  static std::atomic<RecordDisplay> none{nullptr};
  switch (kind) {
    case RecordKind::Film: return film;
    case RecordKind::Member: return member;
    case RecordKind::None: break;
  }
  return none;
}

void CopyPage(ui::Form& form, const ListGrid& grid) {
  ui::Field& f = form["grid"];
  f.grid.assign(grid.rows.begin(), grid.rows.end());
  f.choice = -1;
}

// Shows "More" and "Cancel" for a full page, "OK" alone otherwise.
void SetButtons(ui::Form& form, bool full) {
  form.FindButton("more")->visible = full;
  form.FindButton("cancel")->visible = full;
  form.FindButton("ok")->visible = !full;
  form.FindButton("more")->isDefault = full;
  form.FindButton("ok")->isDefault = !full;
  form.focus = full ? "more" : "ok";
}

// Reads the record a row names into the current film or member and opens its display.
void OpenRecord(store::Shop& shop, RecordKind kind, std::int64_t number) {
  RecordDisplay display = GetRecordDisplay(kind);
  if (!display || number == 0) return;
  enum class Read { Shown, NotFound, NotPresent } read = Read::NotFound;
  {
    store::DataLock lock(shop.dataMutex);
    if (kind == RecordKind::Film) {
      if (auto slot = store::FindFilmSlot(lock, shop, number)) {
        auto reader = store::FilmSlotReader::Open(lock, shop);
        if (!reader)
          read = Read::NotPresent;
        else if (reader->Read(*slot, shop.currentFilm))
          read = Read::Shown;
      }
    } else {
      if (auto slot = store::FindMemberSlot(lock, shop, number)) {
        auto reader = store::MemberSlotReader::Open(lock, shop);
        if (!reader)
          read = Read::NotPresent;
        else if (reader->Read(*slot, shop.currentMember))
          read = Read::Shown;
      }
    }
  }
  if (read == Read::NotPresent)
    shop.ui.Message(kind == RecordKind::Film ? "Data file: film.dat, not present."
                                             : "Data file: member.dat, not present.",
                    "Fatal error");
  if (read == Read::Shown) display(shop);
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

void SetRecordDisplay(RecordKind kind, RecordDisplay display) { DisplaySlot(kind).store(display); }

RecordDisplay GetRecordDisplay(RecordKind kind) { return DisplaySlot(kind).load(); }

std::int64_t RowNumber(const ListRow& row) {
  return std::strtoll(row[0].c_str(), nullptr, 10);
}

ui::Form ListForm(const ListKind& kind, const ListGrid& grid) {
  ui::Form form;
  form.id = "LIST";
  form.caption = grid.title;
  ui::Field g;
  g.id = "grid";
  g.kind = ui::FieldKind::ListGrid;
  g.readOnly = true;
  form.Add(std::move(g));
  ui::Field hint;
  hint.id = "hint";
  hint.kind = ui::FieldKind::Label;
  hint.text = kind.Opens() == RecordKind::None ? "" : "Left click for record";
  form.Add(std::move(hint));
  form.AddButton("more", "More");
  form.AddButton("cancel", "Cancel");
  form.AddButton("ok", "OK");
  CopyPage(form, grid);
  SetButtons(form, grid.Full());
  return form;
}

void ShowList(store::Shop& shop, ListKind& kind, ListGrid& grid) {
  ui::Form form = ListForm(kind, grid);
  form.onButton = [&shop, &kind, &grid](ui::Form& f, const ui::Button& b) {
    if (b.id != "more") return true;
    grid.Clear();
    kind.FillPage(shop, grid);
    if (grid.filled == 0) return true;
    CopyPage(f, grid);
    SetButtons(f, grid.Full());
    return false;
  };
  form.onEdit = [&shop, &kind, &grid](ui::Form& f, ui::Field& field) {
    if (field.id != "grid" || field.choice < 0 || field.choice >= kListRows) return;
    const int row = field.choice;
    field.choice = -1;
    if (kind.Opens() != RecordKind::None)
      OpenRecord(shop, kind.Opens(), RowNumber(grid.rows[static_cast<std::size_t>(row)]));
    f.focus = grid.Full() ? "more" : "ok";
  };
  shop.ui.Run(form);
}

bool RunList(store::Shop& shop, ListKind& kind, std::string title, bool messageWhenEmpty) {
  ListGrid grid;
  grid.title = std::move(title);
  const bool read = kind.FillPage(shop, grid);
  if (grid.filled == 0) {
    if (read && messageWhenEmpty) shop.ui.Message("No items on record.", kProblem);
    return false;
  }
  ShowList(shop, kind, grid);
  return true;
}

}  // namespace kv::lists
