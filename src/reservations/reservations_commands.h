// The reservation subsystem's commands.
#pragma once

#include "commands/command_table.h"

namespace kv::reservations {

void RegisterReservationCommands(commands::CommandTable& table);

}  // namespace kv::reservations
