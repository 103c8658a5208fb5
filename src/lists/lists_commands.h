// The generic lists' own commands: the barcode labels of the Utilities menu.
#pragma once

#include "commands/command_table.h"

namespace kv::lists {

void RegisterListsCommands(commands::CommandTable& table);

}  // namespace kv::lists
