// The stock subsystem's commands: the Retail menu's lines and the counter sale.
#pragma once

#include "commands/command_table.h"

namespace kv::stock {

void RegisterStockCommands(commands::CommandTable& table);

}  // namespace kv::stock
