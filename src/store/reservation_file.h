// resn.dat read by day, and the one question other subsystems ask of the diary: whether a title
// is reserved. The diary's commands (adding, amending, listing) belong to the reservations.
#pragma once

#include <optional>
#include <string_view>

#include "store/reservation_book.h"
#include "store/shop.h"

namespace kv::store {

// Book `day` (0..29); nothing when resn.dat cannot be opened or is too short. A stray day index
// is set back to `day`, so the book is written back where it was read.
[[nodiscard]] std::optional<ReservationBook> ReadReservationBook(const DataLock&, const Shop& shop,
                                                                 int day) REQUIRES(shop.dataMutex);

enum class ReservedResult { NotReserved, Reserved, Unreadable };
// Whether a place in use of today's book or one of the 27 after it holds `title` as its item
// text (as the diary keeps it: capitals, at most 29 characters). `day` is set to the first day
// found.
[[nodiscard]] ReservedResult TitleReserved(const DataLock&, const Shop& shop,
                                           std::string_view title, int& day)
    REQUIRES(shop.dataMutex);

}  // namespace kv::store
