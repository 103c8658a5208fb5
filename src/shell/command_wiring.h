// The program's command table: every subsystem registers its own operations, and the numbers
// whose work is not built yet are listed here so that they visibly do nothing.
#pragma once

#include <vector>

#include "commands/command_table.h"

namespace kv::shell {

// Every subsystem's operations.
commands::CommandTable ProgramCommands();
// The numbers the menus, toolbar, buttons and keys send whose operation is not built yet.
const std::vector<int>& NotBuiltYet();
// The shell's own operations (operators, tips, clock, calendar, about box).
void RegisterShellCommands(commands::CommandTable& table);

}  // namespace kv::shell
