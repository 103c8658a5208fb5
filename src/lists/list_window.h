// The list window every screen list shares: a page of 13 rows by 4 cells that pages forward
// with "More", and a click on a row that opens the record the row names.
//
// A list is a ListKind: it owns its ListCursor and filter inputs and fills the next page. The
// window itself is a Form (id "LIST") with one ListGrid field; a front end reports a click on a
// row by setting the grid field's `choice` to the row and running `onEdit`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/shop.h"
#include "ui/form.h"

namespace kv::lists {

inline constexpr int kListRows = 13;
inline constexpr int kListColumns = 4;
// Characters a cell holds, by column.
inline constexpr std::array<std::size_t, kListColumns> kCellLimit = {39, 39, 29, 29};

using ListRow = std::array<std::string, kListColumns>;

// One page of the list window.
struct ListGrid {
  std::string title;  // the window caption
  std::array<ListRow, kListRows> rows{};
  int filled = 0;  // rows filled on this page

  // Blanks every row.
  void Clear();
  bool Full() const { return filled >= kListRows; }
  // Adds a row after the filled ones, each cell cut to its column's limit; false when full.
  bool Add(const ListRow& row);
  // A blank row that still takes its place on the page.
  bool AddBlank() { return Add(ListRow{}); }
};

// Where the next page continues: for lists over an index the number from which the walk goes
// on (index positions move when records are added between pages, numbers do not); for work
// files, the takings history and the reservation book, the next record, day or place.
struct ListCursor {
  std::int64_t next = 0;
  bool exhausted = false;
};

class ListKind {
 public:
  virtual ~ListKind() = default;
  // Fills `grid` (cleared by the caller) from the cursor and moves the cursor on. Takes the
  // DataMutex while it reads and shows its own messages after letting it go; false when a data
  // file could not be read (the page holds what was read before).
  virtual bool FillPage(store::Shop& shop, ListGrid& grid) = 0;
  // Whether a click on a row opens the record it names ("Left click for record").
  virtual bool OpensRows() const { return false; }
  // A list of one page shows "OK" alone even when its page is full.
  virtual bool SinglePage() const { return false; }
  // Opens the record a clicked row names; the kind that lists the records knows their display.
  virtual void OpenRow(store::Shop& /*shop*/, const ListRow& /*row*/) {}

  // What each column holds, shown over it; all blank: no headings.
  ListRow headings{};
};

// Opens the list window on a first page already filled. Returns when the clerk closes it.
void ShowList(store::Shop& shop, ListKind& kind, ListGrid& grid);

// Fills the first page and shows the window. With no row on the first page the window is not
// shown: "No items on record." (caption "Problem") when `messageWhenEmpty`, else nothing.
// Returns false when there was no row.
bool RunList(store::Shop& shop, ListKind& kind, std::string title, bool messageWhenEmpty = true);

// The list window's form for a page (exposed for front-end tests and previews).
ui::Form ListForm(const ListKind& kind, const ListGrid& grid);

// Reads column 1 of a row as a number, 0 when it holds none.
std::int64_t RowNumber(const ListRow& row);

}  // namespace kv::lists
