#include "printing/print_job.h"

namespace kv::printing {

namespace {

constexpr const char* kDocumentName = "Kavendo";

bool RunJob(store::Shop& shop, const PageFunction& drawPage, bool paged) {
  auto setup = shop.printing.PrintDialog();
  if (!setup) return false;
  const int copies = setup->copies > 0 ? setup->copies : 1;
  for (int copy = 0; copy < copies; ++copy) {
    auto doc = shop.printing.Open(*setup, kDocumentName, paged);
    if (!doc) return false;
    int pageNumber = 1;
    bool cancelled = false;
    for (;;) {
      ui::Canvas& canvas = doc->StartPage();
      const int before = pageNumber;
      drawPage(canvas, pageNumber);
      doc->EndPage();
      if (doc->Cancelled()) {
        cancelled = true;
        break;
      }
      if (!paged || pageNumber == before) break;
    }
    if (cancelled) {
      doc->Abort();
      return true;  // a cancelled job prints no further copies
    }
    doc->Finish();
  }
  return true;
}

}  // namespace

bool PrintJob(store::Shop& shop, const PageFunction& page) {
  return RunJob(shop, page, false);
}

bool PagedPrintJob(store::Shop& shop, const PageFunction& page) {
  return RunJob(shop, page, true);
}

}  // namespace kv::printing
