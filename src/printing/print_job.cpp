/*
 * Runs a page function against an opened printer document, once per copy, and turns the way it
 * ended into a result and, for printer failures, a message. The public functions differ in where
 * the setup comes from (dialog, caller or settings) and in whether more pages may follow; they all
 * meet in RunJob, which calls PrintCopies. A page function asks for another page by changing the
 * page number it was given.
 */
#include "printing/print_job.h"

#include <string>

#include "ui/captions.h"

namespace kv::printing {

namespace {

constexpr const char* kDocumentName = "Kavendo";

enum class JobEnd { Done, Cancelled, NotOpened, NotFinished };

// Each copy is a separate document whose numbering restarts at 1, so a page function that keeps
// state must start afresh on page 1. A copy count of 0 or less prints one copy.
JobEnd PrintCopies(store::Shop& shop, const ui::PrintSetup& setup, const PageFunction& drawPage,
                   bool paged) {
  const int copies = setup.copies > 0 ? setup.copies : 1;
  for (int copy = 0; copy < copies; ++copy) {
    auto doc = shop.printing.Open(setup, kDocumentName, paged);
    if (!doc) return JobEnd::NotOpened;
    int pageNumber = 1;
    bool cancelled = false;
    for (;;) {
      ui::Canvas& canvas = doc->StartPage();
      // In a paged job an unchanged number ends the copy: going from 1 to 2 asks for another page,
      // staying at 2 stops after it.
      const int before = pageNumber;
      drawPage(canvas, pageNumber);
      doc->EndPage();
      // Checked before the page number, so a cancel during the last page still aborts the document
      // and returns Cancelled.
      if (doc->Cancelled()) {
        cancelled = true;
        break;
      }
      if (!paged || pageNumber == before) break;
    }
    if (cancelled) {
      doc->Abort();
      return JobEnd::Cancelled;  // a cancelled job prints no further copies
    }
    if (!doc->Finish()) return JobEnd::NotFinished;
  }
  return JobEnd::Done;
}

// Every job ends here, so a printer that cannot be opened or released is always said.
JobEnd RunJob(store::Shop& shop, const ui::PrintSetup& setup, const PageFunction& drawPage,
              bool paged) {
  const JobEnd end = PrintCopies(shop, setup, drawPage, paged);
  if (end == JobEnd::NotOpened) shop.ui.Message("Unable to open printer", ui::kProblem);
  if (end == JobEnd::NotFinished) shop.ui.Message("Unable to release printer", ui::kProblem);
  return end;
}

// A job cancelled part way counts as true here; a dismissed dialog or a printer failure gives
// false. PrintPages differs: it returns false for a cancelled job too.
bool RunDialogJob(store::Shop& shop, const PageFunction& page, bool paged) {
  auto setup = shop.printing.PrintDialog();
  if (!setup) return false;
  const JobEnd end = RunJob(shop, *setup, page, paged);
  return end == JobEnd::Done || end == JobEnd::Cancelled;
}

}  // namespace

bool PrintJob(store::Shop& shop, const PageFunction& page) {
  return RunDialogJob(shop, page, false);
}

PrintResult PrintJobResult(store::Shop& shop, const PageFunction& page) {
  auto setup = shop.printing.PrintDialog();
  if (!setup) return PrintResult::Cancelled;
  switch (RunJob(shop, *setup, page, false)) {
    case JobEnd::Done:
      return PrintResult::Printed;
    case JobEnd::Cancelled:  // the clerk stopped it part way
      return PrintResult::Cancelled;
    case JobEnd::NotOpened:
      return PrintResult::NotOpened;
    case JobEnd::NotFinished:
      break;
  }
  return PrintResult::NotReleased;
}

bool PagedPrintJob(store::Shop& shop, const PageFunction& page) {
  return RunDialogJob(shop, page, true);
}

bool PrintPages(store::Shop& shop, const ui::PrintSetup& setup, const PageFunction& page) {
  return RunJob(shop, setup, page, true) == JobEnd::Done;
}

std::optional<ui::PrintSetup> ReceiptPrinter(store::Shop& shop) {
  std::optional<ui::PrintSetup> setup;
  bool omitConfirm = false;
  {
    store::DataLock lock(shop.dataMutex);
    const store::ConfigRecord c = shop.config;  // a copy: the analysis follows no reference
    if (c.Option(store::option::kPrinterIndex) != 0) setup = ui::PrintSetup{c.printerName.Str(), 1};
    omitConfirm = c.Option(store::option::kPrintConfirm) == 0;
  }
  // Without a printer at all the dialog still offers its file destination.
  if (!setup && omitConfirm) {
    const std::string printer = shop.printing.DefaultPrinter();
    if (!printer.empty()) setup = ui::PrintSetup{printer, 1};
  }
  // Reached when no receipt printer is chosen and either confirmation is wanted or there is no
  // default printer. The lock is already released, so the dialog does not hold up other users of
  // the settings.
  if (!setup) setup = shop.printing.PrintDialog();
  return setup;
}

void ReceiptPrintJob(store::Shop& shop, const PageFunction& page) {
  const std::optional<ui::PrintSetup> setup = ReceiptPrinter(shop);
  if (!setup) return;
  (void)RunJob(shop, *setup, page, false);  // its failures are shown by RunJob
}

}  // namespace kv::printing
