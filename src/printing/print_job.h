// The print jobs every print-out goes through.
#pragma once

#include <functional>
#include <optional>

#include "store/shop.h"
#include "ui/canvas.h"
#include "ui/printing.h"

namespace kv::printing {

// Draws one page. `pageNumber` starts at 1; the function advances it when more pages follow.
using PageFunction = std::function<void(ui::Canvas& canvas, int& pageNumber)>;

// Every job tells the clerk itself when the printer cannot be opened ("Unable to open printer")
// or released afterwards ("Unable to release printer"), both with the caption "Problem"; the
// results below are for callers whose flow goes on differently.

// The print dialog, then one single-page document "Kavendo" per copy. False on Cancel or when
// the printer failed.
bool PrintJob(store::Shop& shop, const PageFunction& page);
enum class PrintResult { Printed, Cancelled, NotOpened, NotReleased };
// As PrintJob, telling a cancelled dialog from a printer that could not be opened or released.
[[nodiscard]] PrintResult PrintJobResult(store::Shop& shop, const PageFunction& page);
// As PrintJob, with the cancel window and as many pages as the function asks for.
bool PagedPrintJob(store::Shop& shop, const PageFunction& page);
// The pages of one job on a printer already chosen, with the cancel window (the mailmerge prints
// a document per member). False when the job was cancelled or failed.
[[nodiscard]] bool PrintPages(store::Shop& shop, const ui::PrintSetup& setup,
                              const PageFunction& page);
// The printer of a receipt: the receipt printer when one is chosen, else the default printer
// without a dialog when "Omit print confirm" is on and there is one, else the print dialog
// (which offers a PDF file where no printer is installed); nothing on Cancel.
[[nodiscard]] std::optional<ui::PrintSetup> ReceiptPrinter(store::Shop& shop);
// A receipt on the printer above, one page per copy.
void ReceiptPrintJob(store::Shop& shop, const PageFunction& page);

}  // namespace kv::printing
