/*
 * Runs one small page function through five print entry points against a recording printer. kJobs
 * wraps their different signatures in one function type, so both tests loop over the same table.
 * Each pass builds its own TempShop, sets how the printer behaves, runs the job and lets the
 * scripted UI check what the clerk was told.
 */
#include "printing/print_job.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/temp_shop.h"

namespace kv::printing {
namespace {

using Job = std::function<void(store::Shop&, const PageFunction&)>;

struct JobCase {
  const char* name;
  Job run;
};

// Each way into a print job, so none of them can drop a printer failure on the floor.
const JobCase kJobs[] = {
    {"PrintJob", [](store::Shop& s, const PageFunction& p) { (void)PrintJob(s, p); }},
    {"PagedPrintJob", [](store::Shop& s, const PageFunction& p) { (void)PagedPrintJob(s, p); }},
    {"PrintJobResult", [](store::Shop& s, const PageFunction& p) { (void)PrintJobResult(s, p); }},
    {"PrintPages",
     [](store::Shop& s, const PageFunction& p) {
       (void)PrintPages(s, ui::PrintSetup{"Recorder", 1}, p);
     }},
    {"ReceiptPrintJob", [](store::Shop& s, const PageFunction& p) { ReceiptPrintJob(s, p); }},
};

void OnePage(ui::Canvas& canvas, int&) {
  canvas.Text(0, 0, "x");
}

TEST(PrintJob, APrinterThatFailsIsToldToTheClerkOnce) {
  struct Failure {
    bool open;
    const char* message;
  };
  for (const Failure failure :
       {Failure{true, "Unable to open printer"}, Failure{false, "Unable to release printer"}}) {
    for (const JobCase& job : kJobs) {
      SCOPED_TRACE(std::string(job.name) + ": " + failure.message);
      test::TempShop t;
      ASSERT_TRUE(t.Open());
      t.printing.failOpen = failure.open;
      // Exactly one fault is set per pass: open true fails the opening, open false lets the job
      // start and fails its finish.
      t.printing.failFinish = !failure.open;
      t.ui.dataMutex = &t.shop().dataMutex;  // never asked under the lock
      t.ui.ExpectMessage(failure.message, "Problem");
      job.run(t.shop(), OnePage);
      t.ui.Verify();
    }
  }
}

TEST(PrintJob, APrintedOrCancelledJobSaysNothing) {
  for (const JobCase& job : kJobs) {
    SCOPED_TRACE(job.name);
    test::TempShop t;
    ASSERT_TRUE(t.Open());
    job.run(t.shop(), OnePage);
    // Stops here if nothing was printed, since back() on an empty list is undefined.
    ASSERT_FALSE(t.printing.documents.empty());
    EXPECT_TRUE(t.printing.documents.back().finished);

    // The second run reuses the same shop, and still no message has been scripted when Verify is
    // called.
    t.printing.dialogAnswer.reset();  // the print dialog cancelled
    job.run(t.shop(), OnePage);
    t.ui.Verify();
  }
}

}  // namespace
}  // namespace kv::printing
