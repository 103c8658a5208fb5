// Start-up: open and check every data file, build the indexes, complete the configuration,
// roll the log and the day over.
#pragma once

#include "store/shop.h"

namespace kv::store {

// True when the program may run; false when it must end (the message has been shown, or the
// clerk declined the usage-gap warning). Nothing is saved on false.
bool Opendata(Shop& shop);

// The new-day part of Opendata, with the lock held; false when the clerk cancels the usage-gap
// warning or resn.dat cannot be rebuilt.
bool NewDayRollover(DataLock& lock, Shop& shop, const ui::LocalTime& today);

// Builds FilmIndex or MemberIndex again from film.dat or member.dat as they are now (after the
// file was replaced whole); false when the file cannot be read or is not whole records.
[[nodiscard]] bool ReloadFilmIndex(const DataLock&, Shop& shop);
[[nodiscard]] bool ReloadMemberIndex(const DataLock&, Shop& shop);

// Writes resn.dat anew with 30 empty books.
bool RecreateReservationFile(const DataLock&, const Shop& shop);

}  // namespace kv::store
