// The members subsystem's commands.
#pragma once

#include "commands/command_table.h"

namespace kv::members {

void RegisterMemberCommands(commands::CommandTable& table);

}  // namespace kv::members
