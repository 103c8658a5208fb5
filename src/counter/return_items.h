// The counter return: the clerk enters one item, the program finds who holds it, shows all the
// member's loans with that one ticked, and on "Return" takes the ticked items back, charges the
// late ones, settles arrears and overdue charges, offers a refund and announces reservations
// waiting for the titles that came back.
#pragma once

#include "counter/rental.h"
#include "store/shop.h"

namespace kv::counter {

// The whole return (key 2, "Return"). The member whose item was entered is the current member
// afterwards.
void ReturnItems(store::Shop& shop);

// "Return then rent" (F8): the return, then a rental for the member current after it (asked
// for when there is none).
void ReturnThenRent(store::Shop& shop, const RentalHooks& hooks = {});

}  // namespace kv::counter
