// The command table: every menu entry, key and button reaches its operation through here.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "shell/commands.h"
#include "store/shop.h"

namespace kv::shell {

using Operation = std::function<void(store::Shop&)>;

// The access flags of restricted operators (operators 3-30).
enum class AccessFlag {
  None,
  Configuration,
  DeleteFilm,
  DeleteMember,
  PruneMembership,
  SundriesAmend,
  StatusDisplay,
  Takings,
  PrintTakings,
  PurgeTakings,
  PurgeLogFiles,
  TakingsAmendment,
  FileReset,
  SpecialOffers,
  AmendCredit,
  SellFilm,
  SundriesDelete,
};

// The flag that governs a command (None for most).
AccessFlag FlagOf(int command);
// The stored value of a flag: 0 restricted to operators 1 and 2, 2 open to every operator.
std::int64_t FlagValue(const store::ConfigRecord& config, AccessFlag flag);
void SetFlagValue(store::ConfigRecord& config, AccessFlag flag, std::int64_t value);
// Every flag with its label in "PASSWORD CONTROL", in the order of that form.
struct FlagLabel {
  AccessFlag flag;
  const char* label;
};
const std::vector<FlagLabel>& AccessFlags();

// Operators 1 and 2 may do everything; the others are restricted.
bool IsRestricted(const store::Shop& shop);
// True for an unrestricted operator, a command without a flag, or a flag set to 2.
bool MayUse(const store::Shop& shop, int command);
// Whether a menu entry is enabled: MayUse, and for restricted operators never "&Import",
// "&Operator setup" or "P&assword control".
bool MenuEnabled(const store::Shop& shop, int command);

class CommandTable {
 public:
  // Sets (or replaces) the operation of a command number.
  void Register(int command, Operation operation);
  // Lists a command whose operation is not wired yet: it does nothing.
  void List(int command);
  bool Knows(int command) const;
  bool HasOperation(int command) const;
  // Runs the command: nothing for an unknown number, a command without an operation, or a
  // restricted operator whose flag is 0 (no message either). True when an operation ran.
  bool Run(store::Shop& shop, int command) const;
  std::vector<int> Numbers() const;

 private:
  std::map<int, Operation> operations_;
};

// The program's table, built once on first use with every command of the menus, keys and
// buttons (see command_wiring.cpp for where each subsystem wires its operations).
CommandTable& Commands();
// Shorthands on Commands().
void RegisterCommand(int command, Operation operation);
bool RunCommand(store::Shop& shop, int command);

// Called once by Commands(): lists every command and wires the operations that exist.
void WireCommands(CommandTable& table);
// The shell's own operations (settings forms, till, operators, tips, calendar, about box).
void RegisterShellCommands(CommandTable& table);

}  // namespace kv::shell
