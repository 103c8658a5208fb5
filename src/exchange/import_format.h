// The comma-separated import file: its shape, the column map, and one line read into a film or
// member record. No quoting: a comma always separates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "store/film_record.h"
#include "store/member_record.h"

namespace kv::exchange {

enum class ImportKind { Films, Members };

// Longest line imported; a longer one is not a record.
inline constexpr std::size_t kLongestImportLine = 1998;

// The labels of the map dialog's entries, in target order.
std::vector<std::string_view> ImportTargetLabels(ImportKind kind);

// Per target: the column (from 1) it is read from, 0 when it is not imported.
using ImportColumnMap = std::vector<int>;

// Each target starts at its own position as far as the file has columns, 0 for the rest.
ImportColumnMap DefaultColumnMap(ImportKind kind, int columns);

// Columns: the commas of the first line plus one. Records: the line feeds of the file.
struct ImportShape {
  std::int64_t records = 0;
  int columns = 0;
};
// Counts a file's shape a block at a time: feed every block in order, then Result.
class ImportShapeCounter {
 public:
  void Feed(std::string_view block);
  ImportShape Result() const { return {lineFeeds_, commas_ + 1}; }

 private:
  std::int64_t lineFeeds_ = 0;
  int commas_ = 0;
  bool firstLineDone_ = false;
};

// The defaults of an imported record: every text empty, every number 0; a film has charge band
// 1 and `lastRental` "NEW", a member category 1.
store::FilmRecord ImportedFilmDefaults();
store::MemberRecord ImportedMemberDefaults();

// Reads one line (without its line feed) into `film` or `member` through the map; true when
// the record is valid: a number from 1 to 100000000000000000 and a title (film) or last name
// (member) of at least two characters.
[[nodiscard]] bool ReadFilmLine(std::string_view line, const ImportColumnMap& map,
                                store::FilmRecord& film);
[[nodiscard]] bool ReadMemberLine(std::string_view line, const ImportColumnMap& map,
                                  store::MemberRecord& member);

}  // namespace kv::exchange
