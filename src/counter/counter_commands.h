// The counter subsystem's commands.
#pragma once

#include "commands/command_table.h"
#include "counter/rental.h"

namespace kv::counter {

void RegisterCounterCommands(commands::CommandTable& table);

// The rental's starts: Rent (button, key 1), offers 1-4 (keys 7, 8, 9, 0), day return (F7),
// "Rent by telephone" and "Return then rent" (F8), which ends in a rental. The session
// registers them again with its help page.
void RegisterRentalCommands(commands::CommandTable& table, const RentalHooks& hooks = {});

}  // namespace kv::counter
