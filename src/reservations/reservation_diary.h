// The reservation diary in resn.dat: one ReservationBook per day, today and the 27 days after.
//
// Books are read and written whole, under the DataMutex, and a book goes back to the day it came
// from. Places in use stay together from place 0: an entry takes the first free place and a
// deletion closes the gap, so the n-th line of any list of a day is place n.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/dates.h"
#include "store/reservation_book.h"
#include "store/shop.h"

namespace kv::reservations {

using store::ReservationBook;

// The `placeUsed` mark of a place holding a reservation.
inline constexpr int kPlaceInUse = 2;

// --- resn.dat -------------------------------------------------------------------------------

// Book `day` (0..29); nothing when resn.dat cannot be opened or is too short. A stray day index
// is set back to `day`, so the book is written back where it was read.
[[nodiscard]] std::optional<ReservationBook> ReadBook(const store::DataLock&,
                                                      const store::Shop& shop, int day)
    REQUIRES(shop.dataMutex);
// Writes the book whole at the place its own day index names; false for a day index outside
// the file or a failed write.
[[nodiscard]] bool WriteBook(const store::DataLock&, const store::Shop& shop,
                             const ReservationBook& book) REQUIRES(shop.dataMutex);
// The `count` of each of the days 0..27; 0 for a book that cannot be read.
std::vector<int> DayCounts(const store::DataLock& lock, const store::Shop& shop)
    REQUIRES(shop.dataMutex);

// --- one book -------------------------------------------------------------------------------

bool PlaceInUse(const ReservationBook& book, int place);
// The places holding a reservation, in place order.
std::vector<int> PlacesInUse(const ReservationBook& book);
// Stores an entry, in capitals, in the first free place from `from` upwards, marks it used and
// counts it. The place taken, or nothing when no place is free.
std::optional<int> StoreEntry(ReservationBook& book, std::string_view member, std::string_view item,
                              int from);
// Replaces the texts of a place, in capitals.
void SetTexts(ReservationBook& book, int place, std::string_view member, std::string_view item);
// Removes a place: the later places move down by one and the last place is freed.
void RemovePlace(ReservationBook& book, int place);

// Letters turned to capitals, as the diary keeps its texts.
std::string Capitals(std::string_view text);

// --- days -----------------------------------------------------------------------------------

// The line of a day in the "Select day:" list: the day and, when it has any, " (count)".
std::string DayLine(const store::CalendarDate& date, int count);

// --- the return -----------------------------------------------------------------------------

// When "&Notify on return" is on: each place of today's book whose item text is exactly one of
// the returned titles shows that title with the caption "Film reserved". False, with nothing
// shown, when resn.dat cannot be read: the return says so in its own words.
[[nodiscard]] bool NotifyReserved(store::Shop& shop, const std::vector<std::string>& titles);

}  // namespace kv::reservations
