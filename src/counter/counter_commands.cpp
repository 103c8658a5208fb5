#include "counter/counter_commands.h"

#include "counter/tax_settings.h"

namespace kv::counter {

void RegisterCounterCommands(commands::CommandTable& t) {
  t.Register(cmd::kTaxConfiguration, TaxSettings);
  t.Register(cmd::kCustomReceipt, CustomReceiptSettings);
}

}  // namespace kv::counter
