// Registers the settings forms and menu ticks, and the store's Backup, in the command table.
#pragma once

#include "commands/command_table.h"

namespace kv::settings {

void RegisterSettingsCommands(commands::CommandTable& table);

}  // namespace kv::settings
