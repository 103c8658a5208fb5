// One registration call per subsystem; the front end only sends numbers.
#include "shell/command_wiring.h"

#include "catalogue/catalogue_commands.h"
#include "counter/counter_commands.h"
#include "exchange/exchange_commands.h"
#include "lists/lists_commands.h"
#include "members/member_commands.h"
#include "net/net_commands.h"
#include "printing/printing_commands.h"
#include "reports/reports_commands.h"
#include "reservations/reservations_commands.h"
#include "settings/settings_commands.h"
#include "stock/stock_commands.h"

namespace kv::shell {

// Builds a new table on every call by passing it through each subsystem's registration in turn,
// and returns it by value, so the caller owns the result. A new subsystem needs its own call here,
// or its commands stay out of the table.
commands::CommandTable ProgramCommands() {
  commands::CommandTable table;
  settings::RegisterSettingsCommands(table);
  printing::RegisterPrintingCommands(table);
  lists::RegisterListsCommands(table);
  counter::RegisterCounterCommands(table);
  catalogue::RegisterCatalogueCommands(table);
  members::RegisterMemberCommands(table);
  stock::RegisterStockCommands(table);
  reservations::RegisterReservationCommands(table);
  reports::RegisterReportsCommands(table);
  exchange::RegisterExchangeCommands(table);
  net::RegisterNetCommands(table);
  RegisterShellCommands(table);
  return table;
}

const std::vector<int>& NotBuiltYet() {
  using namespace cmd;
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<int> numbers = {kReconnectClients};
  return numbers;
}

}  // namespace kv::shell
