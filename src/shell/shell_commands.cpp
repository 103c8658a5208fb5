// The shell's own commands.
#include "shell/command_wiring.h"
#include "shell/conveniences.h"
#include "shell/operators.h"

namespace kv::shell {

void RegisterShellCommands(commands::CommandTable& table) {
  table.Register(cmd::kOperatorSetup, OperatorSetup);
  // The lambda is needed because a default argument is not part of a function's type. Without a
  // help hook, the dialog's Help button just leaves it open.
  table.Register(cmd::kPasswordControl, [](store::Shop& shop) { PasswordControl(shop); });
  table.Register(cmd::kTipOfTheDay, TipOfTheDay);
  table.Register(cmd::kClockDisplay, ClockDisplay);
  table.Register(cmd::kCalendar, Calendar);
  table.Register(cmd::kAbout, About);
}

}  // namespace kv::shell
