#include "exchange/import_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "ui/char_set.h"

namespace kv::exchange {

namespace {

constexpr std::size_t kUnknown = std::string_view::npos;

// Where a number's digits stopped, when that is the comma ending its column; kUnknown otherwise.
std::size_t CommaAt(std::string_view from, const char* stop) {
  return stop < from.data() + from.size() && *stop == ','
             ? static_cast<std::size_t>(stop - from.data())
             : kUnknown;
}

// Leading blanks, an optional sign and digits, as far as they go; 0 when there are none.
// `comma` is set as CommaAt says.
std::int64_t WholeNumber(std::string_view from, std::size_t& comma) {
  std::size_t i = 0;
  while (i < from.size() && (from[i] == ' ' || from[i] == '\t')) ++i;
  bool negative = false;
  if (i < from.size() && (from[i] == '+' || from[i] == '-')) negative = from[i++] == '-';
  std::int64_t value = 0;
  const char* first = from.data() + i;
  const auto [end, ec] = std::from_chars(first, from.data() + from.size(), value);
  comma = CommaAt(from, end);
  if (ec == std::errc::result_out_of_range) {
    // Too many digits for any valid number: keep it out of every range.
    return negative ? INT64_MIN : INT64_MAX;
  }
  if (end == first) return 0;
  return negative ? -value : value;
}

// The same with a decimal point and fraction.
double DecimalNumber(std::string_view from, std::size_t& comma) {
  std::size_t i = 0;
  while (i < from.size() && (from[i] == ' ' || from[i] == '\t')) ++i;
  bool negative = false;
  if (i < from.size() && (from[i] == '+' || from[i] == '-')) negative = from[i++] == '-';
  double value = 0;
  const char* first = from.data() + i;
  const auto [end, ec] =
      std::from_chars(first, from.data() + from.size(), value, std::chars_format::fixed);
  comma = CommaAt(from, end);
  if (end == first || ec != std::errc()) return 0;
  return negative ? -value : value;
}

// A text field into `field` (`size` bytes, zero-filled after the text): up to the next comma or
// line end (CR, or LF when the line has no CR), and a NUL ends it as it ends a stored text; at
// most `limit` characters, in the shop's capitals when asked. The comma's place when the text ended
// at one.
std::size_t PutText(std::string_view from, char* field, std::size_t size, std::size_t limit,
                    bool capitals) {
  const std::size_t n = std::min(from.size(), limit);
  std::size_t i = 0;
  for (; i < n; ++i) {
    const char c = from[i];
    if (c == ',' || c == '\r' || c == '\n' || c == '\0') break;
    field[i] = capitals ? ui::UpperCase(c) : c;
  }
  std::memset(field + i, 0, size - i);
  return i < from.size() && from[i] == ',' ? i : kUnknown;
}

std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// How a target's text becomes a field of the record's memory image.
enum class Rule {
  Number,  // the record's number
  Text,    // cut to `limit`, in capitals when `capitals`
  Band,    // a 32-bit whole number taken only when 1 to 8
  Cost,    // a single-precision amount taken only when above 0
  Count,   // a 32-bit whole number taken only when above 0
};

struct Target {
  std::string_view label;
  Rule rule;
  std::size_t offset;  // of the field in the record
  std::size_t size;    // bytes of the field
  std::size_t limit = 0;
  bool capitals = true;
};

#define KV_FIELD(Record, field) offsetof(Record, field), sizeof(Record::field)

const std::vector<Target>& Targets(ImportKind kind) {
  using F = store::FilmRecord;
  using M = store::MemberRecord;
  static const std::vector<Target> films = {
      {"Number", Rule::Number, KV_FIELD(F, number)},
      {"Title", Rule::Text, KV_FIELD(F, title), 35},
      {"Category", Rule::Text, KV_FIELD(F, category), 3},
      {"Certificate", Rule::Text, KV_FIELD(F, rating), 2},
      {"Supplier", Rule::Text, KV_FIELD(F, supplier), 3},
      {"Format", Rule::Text, KV_FIELD(F, format), 5},
      {"Charge band", Rule::Band, KV_FIELD(F, chargeBand)},
      {"Purchase date", Rule::Text, KV_FIELD(F, datePurchased), 10, false},
      {"Cost", Rule::Cost, KV_FIELD(F, cost)},
      {"Rentals", Rule::Count, KV_FIELD(F, rentalCount)},
      {"Actor", Rule::Text, KV_FIELD(F, actor1), 19},
  };
  static const std::vector<Target> members = {
      {"Number", Rule::Number, KV_FIELD(M, number)},
      {"Title", Rule::Text, KV_FIELD(M, title), 5},
      {"Initial", Rule::Text, KV_FIELD(M, firstName), 7},
      {"Name", Rule::Text, KV_FIELD(M, lastName), 29},
      {"Address 1", Rule::Text, KV_FIELD(M, road), 29},
      {"Address 2", Rule::Text, KV_FIELD(M, town), 29},
      {"Address 3", Rule::Text, KV_FIELD(M, state), 29},
      {"Address 4", Rule::Text, KV_FIELD(M, postCode), 9},
      {"Telephone", Rule::Text, KV_FIELD(M, telephone1), 19},
      {"Comment", Rule::Text, KV_FIELD(M, comment), 29},
      {"Credit card", Rule::Text, KV_FIELD(M, creditCard), 39},
      {"Date of birth", Rule::Text, KV_FIELD(M, dateOfBirth), 11, false},
      {"Driving license", Rule::Text, KV_FIELD(M, drivingLicence), 29},
      {"Social", Rule::Text, KV_FIELD(M, social), 29},
      {"Join date", Rule::Text, KV_FIELD(M, joinDate), 11, false},
      {"Total rented", Rule::Count, KV_FIELD(M, totalRented)},
      {"Category", Rule::Count, KV_FIELD(M, category)},
  };
  return kind == ImportKind::Films ? films : members;
}

#undef KV_FIELD

template <typename T>
void Put(char* record, const Target& t, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(record + t.offset, &value, sizeof value);
}

// One column's text into its field. Fields the line does not supply keep their defaults.
// Returns where in `from` the comma ending the column is, when reading the field came upon it,
// else kUnknown.
std::size_t Apply(const Target& t, std::string_view from, char* record, std::int64_t& number) {
  std::size_t comma = kUnknown;
  switch (t.rule) {
    case Rule::Number:
      number = WholeNumber(from, comma);
      Put(record, t, number);
      break;
    case Rule::Text:
      comma = PutText(from, record + t.offset, t.size, t.limit, t.capitals);
      break;
    case Rule::Band: {
      const std::int64_t band = WholeNumber(from, comma);
      if (band >= 1 && band <= 8) Put(record, t, static_cast<std::int32_t>(band));
      break;
    }
    case Rule::Cost: {
      const double cost = DecimalNumber(from, comma);
      if (cost > 0) Put(record, t, static_cast<float>(cost));
      break;
    }
    case Rule::Count: {
      const std::int64_t count = WholeNumber(from, comma);
      if (count > 0) Put(record, t, ClampToInt32(count));
      break;
    }
  }
  return comma;
}

// The line through the map into the record's image; the record's number. A column's text runs
// from just after the comma before it to the end of the line; a line with fewer columns supplies
// nothing for it.
std::int64_t ReadLine(ImportKind kind, std::string_view line, const ImportColumnMap& map,
                      char* record) {
  const std::vector<Target>& targets = Targets(kind);
  std::int64_t number = 0;
  // The commas are walked once for a map in column order (the usual one): each column is found
  // from the one before it, from the comma its field ended at when reading it came upon one, and
  // only a column to the left starts again from the line's start.
  int column = 1;  // the column that starts at `at`
  std::size_t at = 0;
  std::size_t comma = kUnknown;  // the comma ending that column, when known
  for (std::size_t t = 0; t < map.size() && t < targets.size(); ++t) {
    const int wanted = map[t];
    if (wanted <= 0) continue;
    if (wanted < column) {
      column = 1;
      at = 0;
      comma = kUnknown;
    }
    while (column < wanted) {
      if (comma == kUnknown) comma = line.find(',', at);
      if (comma == std::string_view::npos) break;
      at = comma + 1;
      comma = kUnknown;
      ++column;
    }
    if (column == wanted) {
      const std::size_t found = Apply(targets[t], line.substr(at), record, number);
      if (found != kUnknown) comma = at + found;
    }
  }
  return number;
}

bool ValidNumber(std::int64_t number) {
  return number >= 1 && number <= store::kMaxRecordNumber;
}

}  // namespace

std::vector<std::string_view> ImportTargetLabels(ImportKind kind) {
  std::vector<std::string_view> labels;
  for (const Target& t : Targets(kind)) labels.push_back(t.label);
  return labels;
}

ImportColumnMap DefaultColumnMap(ImportKind kind, int columns) {
  const int targets = static_cast<int>(Targets(kind).size());
  ImportColumnMap map(static_cast<std::size_t>(targets), 0);
  for (int t = 1; t <= targets; ++t) map[static_cast<std::size_t>(t - 1)] = t <= columns ? t : 0;
  return map;
}

void ImportShapeCounter::Feed(std::string_view block) {
  if (!firstLineDone_) {
    const std::size_t end = block.find('\n');
    const std::string_view first = block.substr(0, end);
    commas_ += static_cast<int>(std::count(first.begin(), first.end(), ','));
    if (end != std::string_view::npos) firstLineDone_ = true;
  }
  // A 32-bit count over runs of at most 2^31 bytes lets the compiler compare many bytes at once;
  // std::count's 64-bit count does not.
  constexpr std::size_t kRun = std::size_t{1} << 31;
  for (std::size_t at = 0; at < block.size(); at += kRun) {
    const std::string_view run = block.substr(at, kRun);
    std::uint32_t n = 0;
    for (const char c : run) n += c == '\n' ? 1u : 0u;
    lineFeeds_ += n;
  }
}

store::FilmRecord ImportedFilmDefaults() {
  store::FilmRecord film;
  std::memset(&film, 0, sizeof film);
  film.chargeBand = 1;
  film.lastRental = "NEW";
  return film;
}

store::MemberRecord ImportedMemberDefaults() {
  store::MemberRecord member;
  std::memset(&member, 0, sizeof member);
  member.category = 1;
  return member;
}

bool ReadFilmLine(std::string_view line, const ImportColumnMap& map, store::FilmRecord& film) {
  // Made once: a million lines each start from a copy.
  static const store::FilmRecord defaults = ImportedFilmDefaults();
  film = defaults;
  const std::int64_t number =
      ReadLine(ImportKind::Films, line, map, reinterpret_cast<char*>(&film));
  // A title of at least two characters: its first two bytes are not zero.
  return ValidNumber(number) && film.title.data[0] != 0 && film.title.data[1] != 0;
}

bool ReadMemberLine(std::string_view line, const ImportColumnMap& map,
                    store::MemberRecord& member) {
  static const store::MemberRecord defaults = ImportedMemberDefaults();
  member = defaults;
  const std::int64_t number =
      ReadLine(ImportKind::Members, line, map, reinterpret_cast<char*>(&member));
  return ValidNumber(number) && member.lastName.data[0] != 0 && member.lastName.data[1] != 0;
}

}  // namespace kv::exchange
