// A rental receipt printed through Qt's print support to a PDF file, read back as text.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "counter/receipts.h"
#include "qt_printing.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_shop.h"

namespace kv::app {
namespace {

// Runs pdftotext through the shell and collects what it writes. The lone dash sends the text to
// standard output and 2>&1 adds the tool's errors, so a failed conversion comes back as text and
// is printed by the check that fails on it.
std::string PdfText(const std::string& file) {
  std::string text;
  FILE* pipe = ::popen(("pdftotext -layout '" + file + "' - 2>&1").c_str(), "r");
  if (!pipe) return text;
  char buf[4096];
  // The buffer has no terminating zero, so exactly the n bytes read are appended; a count of 0
  // ends the loop.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  ::pclose(pipe);
  return text;
}

TEST(ReceiptPdf, CompactReceiptPrintsToAPdfFile) {
  QTemporaryDir dir;
  const std::string file = (dir.path() + "/receipt.pdf").toStdString();
  QMainWindow window;
  QtPrinting printing(&window);
  printing.PdfSetup(file);  // the PDF destination, as the print dialog gives it
  test::ScriptedUi ui;
  test::FixedClock clock;
  store::Shop shop(dir.path().toStdString(), ui, clock, printing);
  std::memset(&shop.config, 0, sizeof shop.config);
  shop.config.Option(store::option::kPrinterIndex) = 1;  // the receipt printer: the PDF file
  shop.config.printerName = file;
  shop.config.currencySymbol = "$";
  shop.config.receiptFooter = "THANK YOU FOR RENTING";
  shop.config.transactionNumber = 42;
  shop.heading.lines[0] = "KAVENDO VIDEO";
  shop.heading.lines[1] = "1 HIGH STREET";

  counter::ReceiptFigures figures;
  figures.member = test::Member(100, "SMITH", "JOHN");
  figures.rentalCost = 7.5f;
  counter::PrintReceipt(shop, figures, counter::ReceiptLayout::Compact);
  ui.Verify();

  const std::string text = PdfText(file);
  // Each line is looked for from the start of the text, so this checks presence, not order. The
  // 7.5 is the only amount set above, so it has to come out both as the rentals line and as the
  // total.
  for (const char* line : {"KAVENDO VIDEO", "1 HIGH STREET", "Sales Receipt # 42", "Dec 15 2026",
                           "Rentals: 7.50", "Total: $7.50", "THANK YOU FOR RENTING"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace
}  // namespace kv::app
