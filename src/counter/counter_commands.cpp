#include "counter/counter_commands.h"

#include "counter/rental.h"
#include "counter/tax_settings.h"

namespace kv::counter {

void RegisterCounterCommands(commands::CommandTable& t) {
  t.Register(cmd::kTaxConfiguration, TaxSettings);
  t.Register(cmd::kCustomReceipt, CustomReceiptSettings);
  t.Register(cmd::kRent, RentCommand);
  t.Register(cmd::kOfferRental1, [](store::Shop& shop) { OfferRental(shop, 1); });
  t.Register(cmd::kOfferRental2, [](store::Shop& shop) { OfferRental(shop, 2); });
  t.Register(cmd::kOfferRental3, [](store::Shop& shop) { OfferRental(shop, 3); });
  t.Register(cmd::kOfferRental4, [](store::Shop& shop) { OfferRental(shop, 4); });
  t.Register(cmd::kDayReturnRental, DayReturnRental);
  t.Register(cmd::kRentByTelephone, RentByTelephone);
}

}  // namespace kv::counter
