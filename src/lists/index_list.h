// Screen lists over a record index: the walk from a start number, the kind's rows, and "More"
// going on from the number after the last record examined.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lists/index_walk.h"
#include "lists/list_window.h"
#include "lists/printed_list.h"

namespace kv::lists {

template <typename Record>
class IndexList : public ListKind {
 public:
  // The rows of a record, none when it is not listed. `firstPage` tells the first page from the
  // pages reached with "More". A record of more than one row is kept together on one page.
  using Rows = std::function<std::vector<ListRow>(const Record&, bool firstPage)>;
  // Opens the record a row names; empty when the rows name none.
  using Open = std::function<void(store::Shop&, std::int64_t number)>;

  IndexList(std::int64_t start, Rows rows, Open open = {})
      : rows_(std::move(rows)), open_(std::move(open)), next_(start) {}

  bool FillPage(store::Shop& shop, ListGrid& grid) override {
    if (done_) return true;
    const bool firstPage = pages_++ == 0;
    WalkEnd end;
    {
      store::DataLock lock(shop.dataMutex);
      end = WalkIndex<Record>(lock, shop, IndexOf<Record>(shop), next_, kMaxListNumber,
                              [&](const Record& record) {
                                const std::vector<ListRow> rows = rows_(record, firstPage);
                                if (rows.empty()) return Step::Next;
                                const int room = kListRows - grid.filled;
                                if (static_cast<int>(rows.size()) > room && grid.filled > 0) {
                                  // The rest of the page stays blank and "More" is offered.
                                  while (grid.AddBlank()) {
                                  }
                                  return Step::StopBefore;
                                }
                                for (const ListRow& row : rows) grid.Add(row);
                                return grid.Full() ? Step::StopAfter : Step::Next;
                              });
    }
    if (end != WalkEnd::Stopped) done_ = true;
    return EndOfWalk(shop, end, store::kRecordFile<Record>) != PageEnd::Failed;
  }
  bool OpensRows() const override { return static_cast<bool>(open_); }
  void OpenRow(store::Shop& shop, const ListRow& row) override {
    const std::int64_t number = RowNumber(row);
    if (open_ && number != 0) open_(shop, number);
  }

 private:
  Rows rows_;
  Open open_;
  std::int64_t next_;
  int pages_ = 0;
  bool done_ = false;
};

// Whether the index holds a live number from `start` on.
bool AnyFrom(const store::Shop& shop, const store::RecordIndex& index, std::int64_t start);

// A screen list over a record's index from `start`: nothing without a message when no number
// lies at or above it; "No items on record." when no record is listed.
template <typename Record>
void RunIndexList(store::Shop& shop, std::string title, std::int64_t start,
                  typename IndexList<Record>::Rows rows, typename IndexList<Record>::Open open = {},
                  const ListRow& headings = {}) {
  {
    store::DataLock lock(shop.dataMutex);
    if (!AnyFrom(shop, IndexOf<Record>(shop), start)) return;
  }
  IndexList<Record> list(start, std::move(rows), std::move(open));
  list.headings = headings;
  RunList(shop, list, std::move(title));
}

// A record's single row as its rows.
inline std::vector<ListRow> OneRow(ListRow row) {
  std::vector<ListRow> rows;
  rows.push_back(std::move(row));
  return rows;
}

// A screen list of one row, made by `row`, for each record from `start` that `select` takes.
template <typename Record, typename Select, typename MakeRow>
void RunSelectedList(store::Shop& shop, std::string title, std::int64_t start, Select select,
                     MakeRow row, typename IndexList<Record>::Open open = {},
                     const ListRow& headings = {}) {
  RunIndexList<Record>(
      shop, std::move(title), start,
      [select, row](const Record& record, bool) {
        return select(record) ? OneRow(row(record)) : std::vector<ListRow>{};
      },
      std::move(open), headings);
}

// "List from number:" (proposed "1"): the start number, nothing on Cancel or outside 1..10^17.
std::optional<std::int64_t> AskStartNumber(store::Shop& shop,
                                           std::string_view question = "List from number:");

}  // namespace kv::lists
