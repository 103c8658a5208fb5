// The alphabetical work files f2.dat (films) and m2.dat (members): the character range asked
// for, the sorted build, and the screen and printed lists that read them back by position.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lists/list_window.h"
#include "lists/printed_list.h"
#include "store/shop.h"
#include "store/sorted_list_record.h"

namespace kv::lists {

inline constexpr std::string_view kFilmWorkFile = "f2.dat";
inline constexpr std::string_view kMemberWorkFile = "m2.dat";

struct CharacterRange {
  char start = 'A';
  char end = 'Z';
};

// "Enter the start character:" ("A") and "Enter the end character:" ("Z"), small letters taken
// as capitals and compared as signed bytes. Nothing, silently, on Cancel, a start below "A" or
// an end below the start.
std::optional<CharacterRange> AskCharacterRange(store::Shop& shop);

// What one work file is built from.
struct WorkFileSource {
  std::string_view dataFile;        // "film.dat" or "member.dat"
  std::size_t recordSize = 0;       // bytes of one record of the data file
  const store::RecordIndex* index;  // its index, with the name prefix of each slot
  std::string_view workFile;        // "f2.dat" or "m2.dat"
  // The work record of a live record's bytes.
  std::function<store::SortedListRecord(const char* record)> toSorted;
};

// The records of the range in order of the name's first byte, its second byte, then the whole
// name (byte by byte; equal names keep their slot order). A first byte is in the range from the
// start character ("A" starts at the space, so digits and punctuation come first) to the end
// character; a second byte below the space is not listed. Held in memory once, sorted by
// bucket and name, and written through a temporary file. Shows the Part's messages; false
// when nothing can be listed.
[[nodiscard]] bool BuildWorkFile(store::Shop& shop, const WorkFileSource& source,
                                 CharacterRange range);

// The screen list of a work file from its first record; rows are the record's four fields.
class WorkFileList : public ListKind {
 public:
  using Row = std::function<ListRow(const store::SortedListRecord&)>;
  using Open = std::function<void(store::Shop&, std::int64_t number)>;
  WorkFileList(std::string_view file, Row row, Open open = {})
      : file_(file), row_(std::move(row)), open_(std::move(open)) {}
  bool FillPage(store::Shop& shop, ListGrid& grid) override;
  bool OpensRows() const override { return static_cast<bool>(open_); }
  void OpenRow(store::Shop& shop, const ListRow& row) override;

 private:
  std::string file_;
  Row row_;
  Open open_;
  std::int64_t next_ = 0;  // the next record of the file
  bool done_ = false;
};

// The printed list of a work file: one line a record.
class WorkFilePrint : public PrintedList {
 public:
  using Line = std::function<std::string(const store::SortedListRecord&)>;
  WorkFilePrint(std::string_view file, std::string title, Line line)
      : file_(file), title_(std::move(title)), line_(std::move(line)) {}
  std::string Lead(const ListPageSettings& settings) const override {
    return settings.siteName + " " + title_;
  }
  void Restart() override { next_ = 0; }
  PageEnd FillPage(store::Shop& shop, ListPage& page) override;

 private:
  std::string file_;
  std::string title_;
  Line line_;
  std::int64_t next_ = 0;
};

}  // namespace kv::lists
