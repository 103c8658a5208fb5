#pragma once

#include <cstddef>
#include <cstdint>

#include "store/fixed_text.h"
#include "store/packed.h"
#include "store/time_stamp.h"

namespace kv::store {

using ItemNumber = std::int64_t;
using MemberNumber = std::int64_t;

// Highest number a clerk may give an item or a member.
inline constexpr std::int64_t kMaxRecordNumber = 100000000000000000LL;
// Highest number of client look-ups and start numbers.
inline constexpr std::int64_t kMaxClientNumber = 20000000000000LL;

// One rental item (film or game): a 260-byte slot of film.dat.
struct FilmRecord {
  I64 number;  // -1 for a deleted slot
  FixedText<40> title;
  FixedText<4> category;
  FixedText<3> rating;
  FixedText<4> supplier;
  FixedText<20> actor1;
  FixedText<20> director;
  FixedText<20> format;
  FixedText<40> actor2;
  FixedText<4> spareText;
  std::uint8_t rentalDays30[4];  // byte 3 holds days 0-7, byte 0 bits 0-5 days 24-29
  std::uint8_t rentalDays7;
  std::uint8_t spareByte;
  I32 chargeBand;
  FixedText<11> datePurchased;
  F32 cost;
  I32 rentalCount;
  F32 totalRevenue;
  TimeStamp lastRental;
  I64 onLoanTo;
  TimeStamp dueBack;
  I64 lastRenters[3];  // oldest first

  // The 30-day map as one number: bit k = rented k days before `lastRental`.
  std::uint32_t RentalMap30() const;
  void SetRentalMap30(std::uint32_t map);
};

static_assert(sizeof(FilmRecord) == 260 && alignof(FilmRecord) == 1);
static_assert(offsetof(FilmRecord, title) == 8);
static_assert(offsetof(FilmRecord, category) == 48);
static_assert(offsetof(FilmRecord, rating) == 52);
static_assert(offsetof(FilmRecord, supplier) == 55);
static_assert(offsetof(FilmRecord, actor1) == 59);
static_assert(offsetof(FilmRecord, director) == 79);
static_assert(offsetof(FilmRecord, format) == 99);
static_assert(offsetof(FilmRecord, actor2) == 119);
static_assert(offsetof(FilmRecord, spareText) == 159);
static_assert(offsetof(FilmRecord, rentalDays30) == 163);
static_assert(offsetof(FilmRecord, rentalDays7) == 167);
static_assert(offsetof(FilmRecord, spareByte) == 168);
static_assert(offsetof(FilmRecord, chargeBand) == 169);
static_assert(offsetof(FilmRecord, datePurchased) == 173);
static_assert(offsetof(FilmRecord, cost) == 184);
static_assert(offsetof(FilmRecord, rentalCount) == 188);
static_assert(offsetof(FilmRecord, totalRevenue) == 192);
static_assert(offsetof(FilmRecord, lastRental) == 196);
static_assert(offsetof(FilmRecord, onLoanTo) == 212);
static_assert(offsetof(FilmRecord, dueBack) == 220);
static_assert(offsetof(FilmRecord, lastRenters) == 236);

// A new, empty item record: zeros, with the blank at the first date character of `dueBack`.
FilmRecord NewFilmRecord();
// A deleted slot: number -1, no title.
FilmRecord DeletedFilmRecord();

}  // namespace kv::store
