/*
 * Ties command ids to their handlers, so the command table can run the settings forms and open the
 * till drawer.
 */
#include "printing/printing_commands.h"

#include "printing/printer_settings.h"
#include "printing/till.h"

namespace kv::printing {

void RegisterPrintingCommands(commands::CommandTable& t) {
  t.Register(cmd::kReceipts, ReceiptPrinterSettings);
  t.Register(cmd::kListFontSize, ListFontSizeSettings);
  t.Register(cmd::kTillConfiguration, TillConfiguration);
  t.Register(cmd::kOpenTill, OpenTillDrawer);
}

}  // namespace kv::printing
