/*
 * Keeps the reservation diary's books: whole-book reads and writes against resn.dat, and changes
 * to a book already in memory. A change takes three steps: ReadBook, then StoreEntry, SetTexts or
 * RemovePlace on the copy, then WriteBook, with the caller's DataLock held throughout so that no
 * other holder's change is overwritten. The functions on one book touch neither file nor lock.
 * NotifyReserved only reads today's book, and takes the lock itself.
 */
#include "reservations/reservation_diary.h"

#include <algorithm>
#include <cstdint>

#include "catalogue/film_display.h"
#include "store/data_file.h"
#include "store/record_files.h"
#include "store/reservation_file.h"
#include "ui/captions.h"
#include "ui/char_set.h"
#include "ui/text.h"

namespace kv::reservations {

namespace {

constexpr std::int64_t kBookBytes = sizeof(ReservationBook);

bool ValidPlace(int place) {
  return place >= 0 && place < store::kReservationPlaces;
}

}  // namespace

// --- resn.dat -------------------------------------------------------------------------------

std::optional<ReservationBook> ReadBook(const store::DataLock& lock, const store::Shop& shop,
                                        int day) REQUIRES(shop.dataMutex) {
  return store::ReadReservationBook(lock, shop, day);
}

bool WriteBook(const store::DataLock&, const store::Shop& shop, const ReservationBook& book)
    REQUIRES(shop.dataMutex) {
  const int day = book.dayIndex;
  if (day < 0 || day >= store::kReservationBooks) return false;
  auto file = store::DataFile::Open(shop.files, shop.dataDir, store::kReservationFile,
                                    store::DataFile::Mode::ReadWrite);
  // Book n starts n whole books into the file, so day 3 is written after the first three. The
  // offset is worked out in 64 bits because kBookBytes is.
  return file && file->WriteAt(day * kBookBytes, &book, sizeof book);
}

std::vector<int> DayCounts(const store::DataLock& lock, const store::Shop& shop)
    REQUIRES(shop.dataMutex) {
  std::vector<int> counts(store::kReservationDays, 0);
  for (int day = 0; day < store::kReservationDays; ++day)
    if (auto book = ReadBook(lock, shop, day)) counts[static_cast<std::size_t>(day)] = book->count;
  return counts;
}

// --- one book -------------------------------------------------------------------------------

bool PlaceInUse(const ReservationBook& book, int place) {
  return ValidPlace(place) && book.placeUsed[place] == kPlaceInUse;
}

std::vector<int> PlacesInUse(const ReservationBook& book) {
  std::vector<int> places;
  for (int p = 0; p < store::kReservationPlaces; ++p)
    if (PlaceInUse(book, p)) places.push_back(p);
  return places;
}

std::optional<int> StoreEntry(ReservationBook& book, std::string_view member, std::string_view item,
                              int from) {
  for (int p = std::max(from, 0); p < store::kReservationPlaces; ++p) {
    // Any mark but 0 keeps a place from being taken, even one that PlaceInUse does not accept.
    if (book.placeUsed[p] != 0) continue;
    SetTexts(book, p, member, item);
    book.placeUsed[p] = kPlaceInUse;
    book.count += 1;
    return p;
  }
  return std::nullopt;
}

// Leaves the mark and the count alone: an amendment changes neither, and StoreEntry sets both
// itself.
void SetTexts(ReservationBook& book, int place, std::string_view member, std::string_view item) {
  if (!ValidPlace(place)) return;
  book.memberText[place] = Capitals(member);
  book.itemText[place] = Capitals(item);
}

void RemovePlace(ReservationBook& book, int place) {
  if (!ValidPlace(place)) return;
  const int last = store::kReservationPlaces - 1;
  // Works upwards so that each place is copied before it is overwritten: with places 0 to 3 in
  // use, removing 1 moves 2 to 1 and then 3 to 2.
  for (int p = place; p < last; ++p) {
    book.placeUsed[p] = book.placeUsed[p + 1].Get();
    book.memberText[p] = book.memberText[p + 1];
    book.itemText[p] = book.itemText[p + 1];
  }
  // The loop copies the last place down but leaves the original standing, so it is emptied here.
  book.placeUsed[last] = 0;
  book.memberText[last].Clear();
  book.itemText[last].Clear();
  if (book.count > 0) book.count -= 1;
}

std::string Capitals(std::string_view text) {
  return ui::UpperCase(text);
}

// --- days -----------------------------------------------------------------------------------

std::string DayLine(const store::CalendarDate& date, int count) {
  std::string line = store::DayChoiceText(date);
  if (count != 0) line += ui::Format(" (%d)", count);
  return line;
}

// --- the return -----------------------------------------------------------------------------

bool NotifyReserved(store::Shop& shop, const std::vector<std::string>& titles) {
  // Declared outside the lock's block so that the messages are shown from this copy after the
  // mutex is released.
  std::optional<ReservationBook> today;
  {
    store::DataLock lock(shop.dataMutex);
    // With the setting off the answer is still true, since false means an unreadable file.
    if (shop.config.Setting(store::setting::kNotifyOnReturn) == 0) return true;
    today = ReadBook(lock, shop, 0);
  }
  if (!today) return false;
  // A title held by two places is shown twice, once for each.
  for (const std::string& title : titles)
    for (int place : PlacesInUse(*today))
      if (today->itemText[place].View() == title) shop.ui.Message(title, "Film reserved");
  return true;
}

}  // namespace kv::reservations
