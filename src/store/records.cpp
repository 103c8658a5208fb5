/*
 * Builds the new, deleted and empty forms of the fixed-layout records, and formats or shifts the
 * values they hold. The deleted film and member start from the new ones, so a changed default
 * reaches both. Each record is zeroed as raw bytes before single fields are set, and that order
 * must stay or the fields would be wiped.
 */
#include <cstring>

#include "store/film_record.h"
#include "store/member_record.h"
#include "store/reservation_book.h"
#include "store/stock_record.h"
#include "store/time_stamp.h"
#include "ui/text.h"

namespace kv::store {

std::string MakeTimeStamp(const ui::LocalTime& t) {
  // Nothing parts the time from the date: 9:05 on 3 April 2024 gives "09:0503/04/2024".
  return ui::Format("%02d:%02d%02d/%02d/%d", t.hour, t.minute, t.day, t.month, t.year);
}

std::string MakeDate(const ui::LocalTime& t) {
  return MakeDate(t.day, t.month, t.year);
}

std::string MakeDate(int day, int month, int year) {
  return ui::Format("%02d/%02d/%d", day, month, year);
}

// Byte 0 is the most significant: bytes 1, 2, 3, 4 give 0x01020304. SetRentalMap30 must keep the
// same order.
std::uint32_t FilmRecord::RentalMap30() const {
  return static_cast<std::uint32_t>(rentalDays30[3]) |
         static_cast<std::uint32_t>(rentalDays30[2]) << 8 |
         static_cast<std::uint32_t>(rentalDays30[1]) << 16 |
         static_cast<std::uint32_t>(rentalDays30[0]) << 24;
}

void FilmRecord::SetRentalMap30(std::uint32_t map) {
  rentalDays30[3] = static_cast<std::uint8_t>(map);
  rentalDays30[2] = static_cast<std::uint8_t>(map >> 8);
  rentalDays30[1] = static_cast<std::uint8_t>(map >> 16);
  rentalDays30[0] = static_cast<std::uint8_t>(map >> 24);
}

FilmRecord NewFilmRecord() {
  FilmRecord r;
  std::memset(&r, 0, sizeof r);
  r.dueBack.data[5] = ' ';
  return r;
}

MemberRecord NewMemberRecord() {
  MemberRecord r;
  std::memset(&r, 0, sizeof r);
  r.category = 1;
  r.lastUsed = "NEW";
  return r;
}

// Index 9 is the newest in each list. Pushing 11 onto last items 1 to 10 leaves 2 to 11 and moves
// 1 to previousItems[9]; the oldest previous item drops out, and item 1's dates are not kept.
void PushReturnHistory(MemberRecord& m, ItemNumber item, std::string_view rented,
                       std::string_view returned) {
  for (int i = 0; i < 9; ++i) m.previousItems[i] = m.previousItems[i + 1].Get();
  // Must come before the loop below overwrites lastItems[0].
  m.previousItems[9] = m.lastItems[0].Get();
  for (int i = 0; i < 9; ++i) {
    m.lastItems[i] = m.lastItems[i + 1].Get();
    m.lastItemsRented[i] = m.lastItemsRented[i + 1];
    m.lastItemsReturned[i] = m.lastItemsReturned[i + 1];
  }
  m.lastItems[9] = item;
  m.lastItemsRented[9] = rented;
  m.lastItemsReturned[9] = returned;
}

FilmRecord DeletedFilmRecord() {
  FilmRecord f = NewFilmRecord();
  f.number = -1;
  return f;
}

MemberRecord DeletedMemberRecord() {
  MemberRecord m = NewMemberRecord();
  m.number = -1;
  m.lastName.Clear();
  return m;
}

StockRecord DeletedStockRecord() {
  StockRecord s;
  std::memset(&s, 0, sizeof s);
  s.number = -1;
  return s;
}

ReservationBook EmptyReservationBook(int dayIndex) {
  ReservationBook b;
  std::memset(&b, 0, sizeof b);
  b.dayIndex = dayIndex;
  return b;
}

std::vector<ReservationBook> EmptyReservationBooks() {
  std::vector<ReservationBook> books;
  books.reserve(kReservationBooks);
  // A book's position equals its day index.
  for (int i = 0; i < kReservationBooks; ++i) books.push_back(EmptyReservationBook(i));
  return books;
}

}  // namespace kv::store
