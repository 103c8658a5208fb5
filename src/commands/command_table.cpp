/*
 * Decides which operator may use which command and runs the operation registered for a command
 * number. A command leads to an access flag, the flag to an element of the shop's configuration,
 * and the value there to yes or no; operators 1 and 2 skip that path. CommandTable::Run applies
 * the check before it calls an operation, and MenuEnabled builds on the same check for the menu. A
 * new flag needs an entry in the label list, in FlagOf and in PlaceOf.
 */
#include "commands/command_table.h"

namespace kv::commands {

namespace {

using store::option::kAllowAmendCredit;
using store::option::kAllowSellFilm;
using store::option::kAllowSpecialOffers;
using store::option::kAllowSundriesDelete;
namespace setting = store::setting;

}  // namespace

const std::vector<FlagLabel>& AccessFlags() {
  static const std::vector<FlagLabel> flags = {
      {AccessFlag::Configuration, "Configuration"},
      {AccessFlag::DeleteFilm, "Delete a film"},
      {AccessFlag::DeleteMember, "Delete a member"},
      {AccessFlag::PruneMembership, "Prune membership"},
      {AccessFlag::SundriesAmend, "Sundries amend"},
      {AccessFlag::StatusDisplay, "Status display"},
      {AccessFlag::Takings, "Takings"},
      {AccessFlag::PrintTakings, "Print takings"},
      {AccessFlag::PurgeTakings, "Purge takings"},
      {AccessFlag::PurgeLogFiles, "Purge log files"},
      {AccessFlag::TakingsAmendment, "Takings amendment"},
      {AccessFlag::FileReset, "File reset"},
      {AccessFlag::SpecialOffers, "Special offers"},
      {AccessFlag::AmendCredit, "Amend credit"},
      {AccessFlag::SellFilm, "Sell film"},
      {AccessFlag::SundriesDelete, "Sundries delete"},
  };
  return flags;
}

// Several commands may share one flag, but a command has at most one. A command without a case
// here is open to all operators as far as MayUse is concerned.
AccessFlag FlagOf(int command) {
  switch (command) {
    case cmd::kConfiguration:
    // Where the shop's data is copied to is a setting of the configuration's kind.
    case cmd::kScheduledBackups:
      return AccessFlag::Configuration;
    case cmd::kDeleteFilm:
      return AccessFlag::DeleteFilm;
    case cmd::kDeleteMember:
      return AccessFlag::DeleteMember;
    case cmd::kPruneMembership:
      return AccessFlag::PruneMembership;
    case cmd::kAmendStockLine:
      return AccessFlag::SundriesAmend;
    case cmd::kDailyOverview:
      return AccessFlag::StatusDisplay;
    case cmd::kTakings:
      return AccessFlag::Takings;
    case cmd::kPrintTakings:
      return AccessFlag::PrintTakings;
    case cmd::kPurgeTakings:
      return AccessFlag::PurgeTakings;
    case cmd::kPurgeLogFiles:
      return AccessFlag::PurgeLogFiles;
    case cmd::kTakingsAmendment:
      return AccessFlag::TakingsAmendment;
    case cmd::kFileReset:
      return AccessFlag::FileReset;
    case cmd::kSpecialOffers:
    case cmd::kAllFilmsOnePrice:
    case cmd::kAnyTwoFilmsOnePrice:
    case cmd::kAnyThreeFilmsOnePrice:
      return AccessFlag::SpecialOffers;
    case cmd::kAmendCredit:
      return AccessFlag::AmendCredit;
    case cmd::kSellFilm:
      return AccessFlag::SellFilm;
    case cmd::kDeleteStockLine:
      return AccessFlag::SundriesDelete;
    default:
      return AccessFlag::None;
  }
}

namespace {

// Where a flag lives: an element of settings64, or of options.
struct FlagPlace {
  bool inOptions;
  int index;
};

// A flag without a case would fall through to index -1, which FlagValue reports as 2, open to
// everyone.
FlagPlace PlaceOf(AccessFlag flag) {
  switch (flag) {
    case AccessFlag::Configuration:
      return {false, setting::kAllowConfiguration};
    case AccessFlag::DeleteFilm:
      return {false, setting::kAllowDeleteFilm};
    case AccessFlag::DeleteMember:
      return {false, setting::kAllowDeleteMember};
    case AccessFlag::PruneMembership:
      return {false, setting::kAllowPruneMembership};
    case AccessFlag::SundriesAmend:
      return {false, setting::kAllowSundriesAmend};
    case AccessFlag::StatusDisplay:
      return {false, setting::kAllowStatusDisplay};
    case AccessFlag::Takings:
      return {false, setting::kAllowTakings};
    case AccessFlag::PrintTakings:
      return {false, setting::kAllowPrintTakings};
    case AccessFlag::PurgeTakings:
      return {false, setting::kAllowPurgeTakings};
    case AccessFlag::PurgeLogFiles:
      return {false, setting::kAllowPurgeLogFiles};
    case AccessFlag::TakingsAmendment:
      return {false, setting::kAllowTakingsAmendment};
    case AccessFlag::FileReset:
      return {false, setting::kAllowFileReset};
    case AccessFlag::SpecialOffers:
      return {true, kAllowSpecialOffers};
    case AccessFlag::AmendCredit:
      return {true, kAllowAmendCredit};
    case AccessFlag::SellFilm:
      return {true, kAllowSellFilm};
    case AccessFlag::SundriesDelete:
      return {true, kAllowSundriesDelete};
    case AccessFlag::None:
      break;
  }
  return {false, -1};
}

}  // namespace

std::int64_t FlagValue(const store::ConfigRecord& config, AccessFlag flag) {
  const FlagPlace p = PlaceOf(flag);
  // None has no stored element; answering 2 makes an ungoverned command count as open.
  if (p.index < 0) return 2;
  return p.inOptions ? config.Option(p.index) : config.Setting(p.index);
}

// Takes no lock itself, so a caller passing the shop's shared configuration must hold dataMutex.
// Setting None is ignored.
void SetFlagValue(store::ConfigRecord& config, AccessFlag flag, std::int64_t value) {
  const FlagPlace p = PlaceOf(flag);
  if (p.index < 0) return;
  // Options are written as 32-bit values, so the value is narrowed here; the two values in use, 0
  // and 2, fit.
  if (p.inOptions)
    config.Option(p.index) = static_cast<std::int32_t>(value);
  else
    config.Setting(p.index) = value;
}

bool IsRestricted(const store::Shop& shop) {
  return shop.operatorNumber != 1 && shop.operatorNumber != 2;
}

// Takes dataMutex only when a stored flag has to be read, so the caller must not already hold it.
bool MayUse(const store::Shop& shop, int command) {
  if (!IsRestricted(shop)) return true;
  const AccessFlag flag = FlagOf(command);
  if (flag == AccessFlag::None) return true;
  store::DataLock lock(shop.dataMutex);
  // Only exactly 2 opens the command; a stored 1 refuses just as 0 does.
  return FlagValue(shop.config, flag) == 2;
}

bool MenuEnabled(const store::Shop& shop, int command) {
  if (!IsRestricted(shop)) return true;
  if (command == cmd::kImport || command == cmd::kOperatorSetup || command == cmd::kPasswordControl)
    return false;
  return MayUse(shop, command);
}

void CommandTable::Register(int command, Operation operation) {
  operations_[command] = std::move(operation);
}

bool CommandTable::HasOperation(int command) const {
  auto it = operations_.find(command);
  // An empty std::function can be registered, so finding the number is not enough.
  return it != operations_.end() && it->second;
}

bool CommandTable::Run(store::Shop& shop, int command) const {
  auto it = operations_.find(command);
  if (it == operations_.end() || !it->second) return false;
  if (!MayUse(shop, command)) return false;
  // The lock taken inside MayUse is already released here, so the operation can lock dataMutex
  // itself.
  it->second(shop);
  return true;
}

// Ascending, since the map is ordered by number. Numbers registered with an empty operation are
// included, although HasOperation denies them.
std::vector<int> CommandTable::Numbers() const {
  std::vector<int> out;
  out.reserve(operations_.size());
  for (const auto& [number, op] : operations_) out.push_back(number);
  return out;
}

}  // namespace kv::commands
