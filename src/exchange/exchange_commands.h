// The data exchange subsystem's commands: import and export.
#pragma once

#include "commands/command_table.h"

namespace kv::exchange {

void RegisterExchangeCommands(commands::CommandTable& table);

}  // namespace kv::exchange
