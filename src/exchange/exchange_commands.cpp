#include "exchange/exchange_commands.h"

#include <memory>

#include "exchange/export.h"
#include "exchange/import.h"

namespace kv::exchange {

void RegisterExchangeCommands(commands::CommandTable& t) {
  using namespace cmd;
  t.Register(kImport, Import);
  // The category chosen at one export stays for the next while the program runs.
  auto memory = std::make_shared<ExportMemory>();
  t.Register(kExport, [memory](store::Shop& shop) { Export(shop, *memory); });
}

}  // namespace kv::exchange
