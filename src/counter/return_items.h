// The counter return: the clerk enters one item, the program finds who holds it, shows all the
// member's loans with that one ticked, and on "Return" takes the ticked items back, charges the
// late ones, settles arrears and overdue charges, offers a refund and announces reservations
// waiting for the titles that came back.
#pragma once

#include "counter/rental.h"
#include "store/shop.h"

namespace kv::counter {

// The whole return (key 2, "Return"). The member whose item was entered is the current member
// afterwards. True when items were taken back.
bool ReturnItems(store::Shop& shop, const RentalHooks& hooks = {});

// "Return then rent" (F8): the return, then, when it took items back, a rental for the member
// it took them from.
void ReturnThenRent(store::Shop& shop, const RentalHooks& hooks = {});

}  // namespace kv::counter
