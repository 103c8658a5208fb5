// A data directory without a shop is offered a new, empty one.
#pragma once

#include "store/shop.h"

namespace kv::shell {

// When the data directory holds none of film.dat, member.dat, mans.dat and kv.cfg: offers to
// make a new shop there. True when the files exist now (made or already there).
bool OfferNewShop(store::Shop& shop);

}  // namespace kv::shell
