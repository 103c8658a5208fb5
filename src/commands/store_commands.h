// The store's own commands: backup and the settings forms and toggles.
#pragma once

#include "commands/command_table.h"

namespace kv::commands {

void RegisterStoreCommands(CommandTable& table);

}  // namespace kv::commands
