// The counter rental: choosing the member, the RENTAL form with its items and money, the commit
// that puts the items on loan, and the abandon that undoes what memory holds.
#pragma once

#include <functional>
#include <optional>

#include "counter/rental_state.h"
#include "counter/shop_records.h"
#include "stock/stock_sale.h"
#include "store/shop.h"
#include "ui/form.h"

namespace kv::counter {

// How the rental form reaches the things outside the counter.
struct RentalHooks {
  // The "Retail" button: a sale inside the rental; nothing when none was committed. Defaults
  // to the stock sale.
  std::function<std::optional<stock::RetailSale>(store::Shop&)> retail;
  // The "Help" button.
  std::function<void()> openHelp;
  // Where the records are: this PC's own data files when not set.
  ShopRecords* records = nullptr;
  // Chooses the member (the rental's "Rent" prompt, or the member given) and makes it the
  // current member; false when none was chosen. Defaults to the member search.
  std::function<bool(store::Shop&, std::optional<store::MemberNumber>)> chooseMember;
};

// The whole rental, under the rate type it was started with. With a member chosen in advance
// ("Return then rent") that member is used, else the member is asked for.
void Rental(store::Shop& shop, RateType rate, std::optional<store::MemberNumber> chosen = {},
            const RentalHooks& hooks = {});

// --- the commands ----------------------------------------------------------------------------
// "Rent by telephone" (Ctrl+H): the member found by telephone number, then the rental.
void RentByTelephone(store::Shop& shop, const RentalHooks& hooks = {});

// --- the pieces, for the return and the tests --------------------------------------------------

enum class AddResult {
  Added,     // the item went into a slot
  NotAdded,  // a message, a cancel or a refusal: the form stays open
  Finish,    // an empty entry or a negative number: the form ends as Finish does
};
// The "ITEM" and "Free item" buttons: asks for one item and adds it to the form.
AddResult AddItem(store::Shop& shop, RentalTransaction& t, ui::Form& form, bool free);

// The writes of a rental that ended with Finish (or an amendment), the cash-tendered form, the
// panel lines and kv.cfg. True when the rental was committed.
bool CommitRental(store::Shop& shop, RentalTransaction& t);
// Reloads the member, discarding every change in memory, and logs the "Debt allocation" of an
// arrears settlement that stands.
void AbandonRental(store::Shop& shop, const RentalTransaction& t);

// The RENTAL form for the current member, filled as it opens (items on loan read from film.dat).
ui::Form RentalForm(store::Shop& shop, RentalTransaction& t);

}  // namespace kv::counter
