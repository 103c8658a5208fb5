/*
 * Ties the counter's command ids to the functions that carry them out. Handlers that need more
 * than the shop, such as a price kind, a letter kind, a rate or the hooks, are wrapped in lambdas
 * that supply it. RegisterCounterCommands finishes with the rental commands, which can also be
 * registered separately with hooks of the caller's choice.
 */
#include "counter/counter_commands.h"

#include "counter/loan_extension.h"
#include "counter/offer_prices.h"
#include "counter/overdue_letters.h"
#include "counter/overdue_lists.h"
#include "counter/return_items.h"
#include "counter/tax_settings.h"

namespace kv::counter {

void RegisterCounterCommands(commands::CommandTable& t) {
  t.Register(cmd::kTaxConfiguration, TaxSettings);
  t.Register(cmd::kCustomReceipt, CustomReceiptSettings);

  // Loan extension, special offers and the blanket prices.
  t.Register(cmd::kExtendLoan, ExtendLoan);
  t.Register(cmd::kSpecialOffers, SpecialOffers);
  t.Register(cmd::kAllFilmsOnePrice,
             [](store::Shop& shop) { SetBlanketPrice(shop, BlanketKind::AllFilms); });
  t.Register(cmd::kAnyTwoFilmsOnePrice,
             [](store::Shop& shop) { SetBlanketPrice(shop, BlanketKind::AnyTwo); });
  t.Register(cmd::kAnyThreeFilmsOnePrice,
             [](store::Shop& shop) { SetBlanketPrice(shop, BlanketKind::AnyThree); });

  // The overdue lists.
  t.Register(cmd::kFilmListOverdue, ListFilmsOverdue);
  t.Register(cmd::kFilmListOverdueByDays, ListFilmsOverdueByDays);
  t.Register(cmd::kPrintFilmsOverdue, PrintFilmsOverdue);
  t.Register(cmd::kPrintFilmsOverdueByDays, PrintFilmsOverdueByDays);
  t.Register(cmd::kOverdueVerbose, ListOverdueMembers);
  t.Register(cmd::kPrintOverdueItems, PrintOverdueMembers);
  t.Register(cmd::kOverdueLetter1,
             [](store::Shop& shop) { PrintForMember(shop, MemberPrintout::OverdueLetter1); });
  t.Register(cmd::kOverdueLetter2,
             [](store::Shop& shop) { PrintForMember(shop, MemberPrintout::OverdueLetter2); });

  // The default hooks are used here; a caller with its own hooks calls RegisterRentalCommands
  // itself.
  RegisterRentalCommands(t);
}

void RegisterRentalCommands(commands::CommandTable& t, const RentalHooks& hooks) {
  // The hooks are captured by value, here and in the handlers below, because a handler runs after
  // this function has returned. A default argument is a temporary that is gone by then, so a
  // captured reference would dangle.
  auto rental = [hooks](RateType rate) {
    return [hooks, rate](store::Shop& shop) { Rental(shop, rate, std::nullopt, hooks); };
  };
  // These six commands start the same Rental and differ only in the rate fixed in their handler.
  t.Register(cmd::kRent, rental(RateType::Normal));
  t.Register(cmd::kOfferRental1, rental(RateType::Offer1));
  t.Register(cmd::kOfferRental2, rental(RateType::Offer2));
  t.Register(cmd::kOfferRental3, rental(RateType::Offer3));
  t.Register(cmd::kOfferRental4, rental(RateType::Offer4));
  t.Register(cmd::kDayReturnRental, rental(RateType::DayReturn));
  t.Register(cmd::kRentByTelephone, [hooks](store::Shop& shop) { RentByTelephone(shop, hooks); });
  t.Register(cmd::kReturn, [hooks](store::Shop& shop) { ReturnItems(shop, hooks); });
  t.Register(cmd::kReturnThenRent, [hooks](store::Shop& shop) { ReturnThenRent(shop, hooks); });
}

}  // namespace kv::counter
