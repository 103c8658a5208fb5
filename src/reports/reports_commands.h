// The reports subsystem's commands.
#pragma once

#include "commands/command_table.h"

namespace kv::reports {

void RegisterReportsCommands(commands::CommandTable& table);

}  // namespace kv::reports
