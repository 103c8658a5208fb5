#include "exchange/import_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace kv::exchange {

namespace {

// The text of column `column` (from 1) to the end of the line; nothing when the line has fewer
// columns.
std::optional<std::string_view> ColumnStart(std::string_view line, int column) {
  std::size_t at = 0;
  for (int c = 1; c < column; ++c) {
    const std::size_t comma = line.find(',', at);
    if (comma == std::string_view::npos) return std::nullopt;
    at = comma + 1;
  }
  return line.substr(at);
}

// A text field: up to the next comma or line end (CR, or LF when the line has no CR); a NUL
// ends it as it ends a stored text.
std::string_view TextField(std::string_view from) {
  const std::size_t end = from.find_first_of(std::string_view(",\r\n\0", 4));
  return from.substr(0, end);
}

// Leading blanks, an optional sign and digits, as far as they go; 0 when there are none.
std::int64_t WholeNumber(std::string_view from) {
  std::size_t i = 0;
  while (i < from.size() && (from[i] == ' ' || from[i] == '\t')) ++i;
  bool negative = false;
  if (i < from.size() && (from[i] == '+' || from[i] == '-')) negative = from[i++] == '-';
  std::int64_t value = 0;
  const char* first = from.data() + i;
  const auto [end, ec] = std::from_chars(first, from.data() + from.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too many digits for any valid number: keep it out of every range.
    return negative ? INT64_MIN : INT64_MAX;
  }
  if (end == first) return 0;
  return negative ? -value : value;
}

// The same with a decimal point and fraction.
double DecimalNumber(std::string_view from) {
  std::size_t i = 0;
  while (i < from.size() && (from[i] == ' ' || from[i] == '\t')) ++i;
  bool negative = false;
  if (i < from.size() && (from[i] == '+' || from[i] == '-')) negative = from[i++] == '-';
  double value = 0;
  const char* first = from.data() + i;
  const auto [end, ec] =
      std::from_chars(first, from.data() + from.size(), value, std::chars_format::fixed);
  if (end == first || ec != std::errc()) return 0;
  return negative ? -value : value;
}

std::int32_t ClampToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A text cut to `limit` characters, in capitals when asked.
template <std::size_t N>
void SetText(store::FixedText<N>& field, std::string_view from, std::size_t limit, bool capitals) {
  std::string_view text = TextField(from);
  if (text.size() > limit) text = text.substr(0, limit);
  field.Assign(text);
  if (capitals)
    for (std::size_t i = 0; i < N && field.data[i]; ++i)
      if (field.data[i] >= 'a' && field.data[i] <= 'z')
        field.data[i] = static_cast<char>(field.data[i] - 'a' + 'A');
}

bool ValidNumber(std::int64_t number) {
  return number >= 1 && number <= store::kMaxRecordNumber;
}

// Calls `set(target, columnText)` for each mapped target whose column the line has.
template <typename Set>
void ForEachMapped(std::string_view line, const ImportColumnMap& map, Set set) {
  for (std::size_t t = 0; t < map.size(); ++t) {
    if (map[t] <= 0) continue;
    if (auto from = ColumnStart(line, map[t])) set(static_cast<int>(t) + 1, *from);
  }
}

}  // namespace

const std::vector<std::string_view>& ImportTargetLabels(ImportKind kind) {
  static const std::vector<std::string_view> films = {
      "Number",      "Title",         "Category", "Certificate", "Supplier", "Format",
      "Charge band", "Purchase date", "Cost",     "Rentals",     "Actor"};
  static const std::vector<std::string_view> members = {
      "Number",          "Title",     "Initial",   "Name",         "Address 1",   "Address 2",
      "Address 3",       "Address 4", "Telephone", "Comment",      "Credit card", "Date of birth",
      "Driving license", "Social",    "Join date", "Total rented", "Category"};
  return kind == ImportKind::Films ? films : members;
}

ImportColumnMap DefaultColumnMap(ImportKind kind, int columns) {
  const int targets = kind == ImportKind::Films ? kFilmTargets : kMemberTargets;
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
  lineFeeds_ += std::count(block.begin(), block.end(), '\n');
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

bool ReadFilmLine(std::string_view line, const ImportColumnMap& map, store::FilmRecord& f) {
  f = ImportedFilmDefaults();
  std::int64_t number = 0;
  ForEachMapped(line, map, [&](int target, std::string_view from) {
    switch (target) {
      case 1:
        number = WholeNumber(from);
        break;
      case 2:
        SetText(f.title, from, 35, true);
        break;
      case 3:
        SetText(f.category, from, 3, true);
        break;
      case 4:
        SetText(f.rating, from, 2, true);
        break;
      case 5:
        SetText(f.supplier, from, 3, true);
        break;
      case 6:
        SetText(f.format, from, 5, true);
        break;
      case 7: {
        const std::int64_t band = WholeNumber(from);
        if (band >= 1 && band <= 8) f.chargeBand = static_cast<std::int32_t>(band);
        break;
      }
      case 8:
        SetText(f.datePurchased, from, 10, false);
        break;
      case 9: {
        const double cost = DecimalNumber(from);
        if (cost > 0) f.cost = static_cast<float>(cost);
        break;
      }
      case 10: {
        const std::int64_t rentals = WholeNumber(from);
        if (rentals > 0) f.rentalCount = ClampToInt32(rentals);
        break;
      }
      case 11:
        SetText(f.actor1, from, 19, true);
        break;
      default:
        break;
    }
  });
  f.number = number;
  return ValidNumber(number) && f.title.View().size() >= 2;
}

bool ReadMemberLine(std::string_view line, const ImportColumnMap& map, store::MemberRecord& m) {
  m = ImportedMemberDefaults();
  std::int64_t number = 0;
  ForEachMapped(line, map, [&](int target, std::string_view from) {
    switch (target) {
      case 1:
        number = WholeNumber(from);
        break;
      case 2:
        SetText(m.title, from, 5, true);
        break;
      case 3:
        SetText(m.firstName, from, 7, true);
        break;
      case 4:
        SetText(m.lastName, from, 29, true);
        break;
      case 5:
        SetText(m.road, from, 29, true);
        break;
      case 6:
        SetText(m.town, from, 29, true);
        break;
      case 7:
        SetText(m.state, from, 29, true);
        break;
      case 8:
        SetText(m.postCode, from, 9, true);
        break;
      case 9:
        SetText(m.telephone1, from, 19, true);
        break;
      case 10:
        SetText(m.comment, from, 29, true);
        break;
      case 11:
        SetText(m.creditCard, from, 39, true);
        break;
      case 12:
        SetText(m.dateOfBirth, from, 11, false);
        break;
      case 13:
        SetText(m.drivingLicence, from, 29, true);
        break;
      case 14:
        SetText(m.social, from, 29, true);
        break;
      case 15:
        SetText(m.joinDate, from, 11, false);
        break;
      case 16: {
        const std::int64_t rented = WholeNumber(from);
        if (rented > 0) m.totalRented = ClampToInt32(rented);
        break;
      }
      case 17: {
        const std::int64_t category = WholeNumber(from);
        if (category > 0) m.category = ClampToInt32(category);
        break;
      }
      default:
        break;
    }
  });
  m.number = number;
  return ValidNumber(number) && m.lastName.View().size() >= 2;
}

}  // namespace kv::exchange
