#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/fixed_text.h"
#include "store/packed.h"

namespace kv::store {

inline constexpr int kReservationPlaces = 200;
inline constexpr int kReservationBooks = 30;
// Books 0-27 are today and the 27 days ahead; 28 and 29 stay empty.
inline constexpr int kReservationDays = 28;

// The reservations of one day: one 12932-byte block of resn.dat.
struct ReservationBook {
  I32 dayIndex;                       // 0 = today, 1 = tomorrow, ...
  I32 placeUsed[kReservationPlaces];  // 2 = in use, 0 = free
  I32 count;
  I32 spare;
  FixedText<30> memberText[kReservationPlaces];
  char spareMember[60];
  FixedText<30> itemText[kReservationPlaces];
  char spareItem[60];
};

static_assert(sizeof(ReservationBook) == 12932 && alignof(ReservationBook) == 1);
static_assert(offsetof(ReservationBook, placeUsed) == 4);
static_assert(offsetof(ReservationBook, count) == 804);
static_assert(offsetof(ReservationBook, spare) == 808);
static_assert(offsetof(ReservationBook, memberText) == 812);
static_assert(offsetof(ReservationBook, spareMember) == 6812);
static_assert(offsetof(ReservationBook, itemText) == 6872);
static_assert(offsetof(ReservationBook, spareItem) == 12872);

// An empty book: all zero apart from its day index.
ReservationBook EmptyReservationBook(int dayIndex);
// The whole diary empty: books 0 to 29.
std::vector<ReservationBook> EmptyReservationBooks();

}  // namespace kv::store
