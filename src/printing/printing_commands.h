// The printing layer's commands: the receipt printer, the list font and the till drawer.
#pragma once

#include "commands/command_table.h"

namespace kv::printing {

void RegisterPrintingCommands(commands::CommandTable& table);

}  // namespace kv::printing
