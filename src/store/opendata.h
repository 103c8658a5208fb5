// Start-up: open and check every data file, build the indexes, complete the configuration,
// roll the log and the day over.
#pragma once

#include "store/shop.h"

namespace kv::store {

// True when the program may run; false when it must end (the message has been shown, or the
// clerk declined the usage-gap warning). Nothing is saved on false.
[[nodiscard]] bool Opendata(Shop& shop);

// The new-day part of Opendata, with the lock held (it lets the lock go while the usage-gap
// warning or a message is shown); false when the clerk cancels the warning or resn.dat cannot be
// rebuilt.
[[nodiscard]] bool NewDayRollover(DataLock& lock, Shop& shop, const ui::LocalTime& today)
    REQUIRES(shop.dataMutex);

// Builds FilmIndex or MemberIndex again from film.dat or member.dat as they are now (after the
// file was replaced whole); false when the file cannot be read or is not whole records.
[[nodiscard]] bool ReloadFilmIndex(const DataLock&, Shop& shop) REQUIRES(shop.dataMutex);
[[nodiscard]] bool ReloadMemberIndex(const DataLock&, Shop& shop) REQUIRES(shop.dataMutex);

// Writes resn.dat anew with 30 empty books.
[[nodiscard]] bool RecreateReservationFile(const DataLock&, const Shop& shop)
    REQUIRES(shop.dataMutex);

}  // namespace kv::store
