// The catalogue's commands: films and games.
#pragma once

#include "commands/command_table.h"

namespace kv::catalogue {

void RegisterCatalogueCommands(commands::CommandTable& table);

}  // namespace kv::catalogue
