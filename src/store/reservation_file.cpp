/*
 * Reads one day's book from its fixed offset and searches the bookable days in order for a title.
 * TitleReserved goes through ReadReservationBook, which opens the file again for each day. The
 * first match or the first unreadable book ends the search.
 */
#include "store/reservation_file.h"

#include <cstdint>
#include <string>

#include "store/data_file.h"
#include "store/record_files.h"
#include "ui/char_set.h"

namespace kv::store {

namespace {

constexpr std::int64_t kBookBytes = sizeof(ReservationBook);
constexpr int kPlaceInUse = 2;

}  // namespace

std::optional<ReservationBook> ReadReservationBook(const DataLock&, const Shop& shop, int day) {
  if (day < 0 || day >= kReservationBooks) return std::nullopt;
  auto file = DataFile::Open(shop.files, shop.dataDir, kReservationFile, DataFile::Mode::Read);
  ReservationBook book;
  if (!file || !file->ReadAt(day * kBookBytes, &book, sizeof book)) return std::nullopt;
  book.dayIndex = day;
  return book;
}

ReservedResult TitleReserved(const DataLock& lock, const Shop& shop, std::string_view title,
                             int& day) {
  // The diary stores its texts in capitals and cut to its field.
  const std::string wanted =
      ui::UpperCase(title.substr(0, sizeof(ReservationBook::itemText[0].data) - 1));
  // Without this, a place in use with an empty item text would count as a match.
  if (wanted.empty()) return ReservedResult::NotReserved;
  for (int d = 0; d < kReservationDays; ++d) {
    const auto book = ReadReservationBook(lock, shop, d);
    // Later days are not tried, and `day` keeps the caller's value.
    if (!book) return ReservedResult::Unreadable;
    for (int p = 0; p < kReservationPlaces; ++p) {
      if (book->placeUsed[p] == kPlaceInUse && book->itemText[p].View() == wanted) {
        day = d;
        return ReservedResult::Reserved;
      }
    }
  }
  return ReservedResult::NotReserved;
}

}  // namespace kv::store
