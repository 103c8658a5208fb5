// The network subsystem's commands: the e-mailed report and its settings.
#pragma once

#include "commands/command_table.h"

namespace kv::net {

void RegisterNetCommands(commands::CommandTable& table);

}  // namespace kv::net
