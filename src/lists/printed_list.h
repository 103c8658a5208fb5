// Printed lists: the "PS2" range and font dialog, the page-by-page driver over the print job,
// and the printed list that walks a record index.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lists/index_walk.h"
#include "lists/list_page.h"
#include "store/shop.h"
#include "ui/form.h"

namespace kv::lists {

inline constexpr std::int64_t kMaxListNumber = 100000000000000000;  // 10^17

struct PrintRange {
  std::int64_t from = 1;
  std::int64_t to = 0;
};

// "PS2" (caption "Print"): the "From" and "To" numbers and the list font. `highest` is the
// proposed "To". OK stores the font size; nothing on Cancel, or after "Outside range".
std::optional<PrintRange> AskPrintRange(store::Shop& shop, std::int64_t highest);

// The highest live number of an index, 0 when it holds none.
std::int64_t HighestNumber(const store::RecordIndex& index);

enum class PageEnd { More, Done, Failed };

// One printed list: what the heading says and how a page is filled.
class PrintedList {
 public:
  virtual ~PrintedList() = default;
  // The heading's text before the date: the store name, one space and the title, as a rule.
  virtual std::string Lead(const ListPageSettings& settings) const = 0;
  // Back to the first page (each copy prints the whole list).
  virtual void Restart() = 0;
  // Draws lines until the page is full (More) or the list is exhausted (Done). Takes the
  // DataMutex while it reads and shows its own message after letting it go (Failed).
  virtual PageEnd FillPage(store::Shop& shop, ListPage& page) = 0;
};

// The print dialog, the cancel window and the pages, with "End output." after the last line.
// False when nothing was printed (Cancel).
bool PrintList(store::Shop& shop, PrintedList& list);

// The index of a kind of record.
template <typename Record>
const store::RecordIndex& IndexOf(const store::Shop& shop);
template <>
inline const store::RecordIndex& IndexOf<store::FilmRecord>(const store::Shop& shop) {
  return shop.films;
}
template <>
inline const store::RecordIndex& IndexOf<store::MemberRecord>(const store::Shop& shop) {
  return shop.members;
}
template <>
inline const store::RecordIndex& IndexOf<store::StockRecord>(const store::Shop& shop) {
  return shop.stock;
}

// Shows the message of a walk that ended on a file fault; PageEnd of the walk.
PageEnd EndOfWalk(store::Shop& shop, WalkEnd end, std::string_view file);

// A printed list over the index of one kind of record in number order, from `from` to `to`.
// `lines(record)` gives the record's lines, none when it is not listed; a record of more than
// one line is kept together on one page.
template <typename Record>
class IndexPrint : public PrintedList {
 public:
  using Lines = std::function<std::vector<std::string>(const Record&)>;
  IndexPrint(std::string title, PrintRange range, Lines lines)
      : title_(std::move(title)), range_(range), lines_(std::move(lines)), next_(range.from) {}

  std::string Lead(const ListPageSettings& settings) const override {
    return settings.siteName + " " + title_;
  }
  void Restart() override { next_ = range_.from; }
  PageEnd FillPage(store::Shop& shop, ListPage& page) override {
    WalkEnd end;
    {
      store::DataLock lock(shop.dataMutex);
      end = WalkIndex<Record>(lock, shop, IndexOf<Record>(shop), next_, range_.to,
                              [&](const Record& record) {
                                const std::vector<std::string> lines = lines_(record);
                                if (lines.empty()) return Step::Next;
                                if (lines.size() > 1 && !page.Empty() && !page.Fits(lines.size()))
                                  return Step::StopBefore;
                                bool room = true;
                                for (const std::string& line : lines) room = page.Add(line);
                                return room ? Step::Next : Step::StopAfter;
                              });
    }
    return EndOfWalk(shop, end, store::kRecordFile<Record>);
  }

 private:
  std::string title_;
  PrintRange range_;
  Lines lines_;
  std::int64_t next_;
};

// The whole index, for the printed lists that ask no range.
inline constexpr PrintRange kWholeIndex{1, kMaxListNumber};

// "PS2" over the index of a kind of record, proposing its highest number as "To".
template <typename Record>
std::optional<PrintRange> AskIndexRange(store::Shop& shop) {
  std::int64_t highest = 0;
  {
    store::DataLock lock(shop.dataMutex);
    highest = HighestNumber(IndexOf<Record>(shop));
  }
  return AskPrintRange(shop, highest);
}

// A single line as a record's lines.
inline std::vector<std::string> OneLine(std::string line) {
  std::vector<std::string> lines;
  lines.push_back(std::move(line));
  return lines;
}

// Prints one line, made by `line`, for each record of the range that `select` takes.
template <typename Record, typename Select, typename MakeLine>
bool PrintSelected(store::Shop& shop, std::string title, const PrintRange& range, Select select,
                   MakeLine line) {
  IndexPrint<Record> list(std::move(title), range, [select, line](const Record& record) {
    return select(record) ? OneLine(line(record)) : std::vector<std::string>{};
  });
  return PrintList(shop, list);
}

// A number entry of the list dialogs.
ui::Field NumberEntry(std::string id, std::string label, std::string text, int limit);

}  // namespace kv::lists
