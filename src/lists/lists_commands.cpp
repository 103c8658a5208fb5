/*
 * Ties the barcode printing command to PrintBarcodes in the caller's command table.
 */
#include "lists/lists_commands.h"

#include "lists/barcode_labels.h"

namespace kv::lists {

void RegisterListsCommands(commands::CommandTable& t) {
  t.Register(cmd::kPrintBarcodes, PrintBarcodes);
}

}  // namespace kv::lists
