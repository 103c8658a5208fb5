#include "counter/counter_commands.h"

#include "counter/loan_extension.h"
#include "counter/special_offers.h"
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
}

}  // namespace kv::counter
