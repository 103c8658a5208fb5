// The command table: every menu entry, key and button reaches its operation through here.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "commands/command_numbers.h"
#include "store/shop.h"

namespace kv::commands {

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
bool MayUse(const store::Shop& shop, int command) EXCLUDES(shop.dataMutex);
// Whether a menu entry is enabled: MayUse, and for restricted operators never "&Import",
// "&Operator setup" or "P&assword control".
bool MenuEnabled(const store::Shop& shop, int command) EXCLUDES(shop.dataMutex);

class CommandTable {
 public:
  // Sets (or replaces) the operation of a command number.
  void Register(int command, Operation operation);
  bool HasOperation(int command) const;
  // Runs the command: nothing for a number without an operation, or a
  // restricted operator whose flag is 0 (no message either). True when an operation ran.
  bool Run(store::Shop& shop, int command) const;
  std::vector<int> Numbers() const;

 private:
  std::map<int, Operation> operations_;
};

}  // namespace kv::commands
