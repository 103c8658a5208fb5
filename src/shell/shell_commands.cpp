// The shell's own commands.
#include "shell/command_table.h"
#include "shell/conveniences.h"
#include "shell/operators.h"
#include "shell/printer_settings.h"
#include "shell/till.h"

namespace kv::shell {

void RegisterShellCommands(CommandTable& table) {
  table.Register(cmd::kReceipts, ReceiptPrinterSettings);
  table.Register(cmd::kListFontSize, ListFontSizeSettings);
  table.Register(cmd::kTillConfiguration, TillConfiguration);
  table.Register(cmd::kOpenTill, OpenTillDrawer);
  table.Register(cmd::kOperatorSetup, OperatorSetup);
  table.Register(cmd::kPasswordControl, [](store::Shop& shop) { PasswordControl(shop); });
  table.Register(cmd::kTipOfTheDay, TipOfTheDay);
  table.Register(cmd::kClockDisplay, ClockDisplay);
  table.Register(cmd::kCalendar, Calendar);
  table.Register(cmd::kAbout, About);
  // "&File reset" is listed and changes nothing.
  table.Register(cmd::kFileReset, [](store::Shop&) {});
}

}  // namespace kv::shell
