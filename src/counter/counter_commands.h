// The counter subsystem's commands.
#pragma once

#include "commands/command_table.h"

namespace kv::counter {

void RegisterCounterCommands(commands::CommandTable& table);

}  // namespace kv::counter
