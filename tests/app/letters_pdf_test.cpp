// An overdue letter and a page of barcode labels printed through Qt's print support to PDF: the
// letter read back as text, the labels rendered to an image and scanned.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "counter/overdue_letters.h"
#include "lists/barcode_labels.h"
#include "printing/print_job.h"
#include "qt_printing.h"
#include "support/fixed_clock.h"
#include "support/scripted_ui.h"
#include "support/temp_shop.h"

namespace kv::app {
namespace {

// Runs a command through popen and returns its standard output. Error text is thrown away and the
// exit status is not reported, so an empty string can mean no output, a failed command or a pipe
// that did not open.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

class LettersPdf : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so the directory, window, printing, ui and
  // clock exist before the shop that is constructed from them. Keep shop last.
  LettersPdf() : printing(&window), shop(dir.path().toStdString(), ui, clock, printing) {
    // The zero fill has to come before the deadline is set, or it would wipe it out.
    std::memset(&shop.config, 0, sizeof shop.config);
    shop.config.returnDeadline = "20:00";
    shop.heading.lines[0] = "KAVENDO VIDEO";
  }
  std::string File(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

  QTemporaryDir dir;
  QMainWindow window;
  QtPrinting printing;
  test::ScriptedUi ui;
  test::FixedClock clock;
  store::Shop shop;
};

TEST_F(LettersPdf, OverdueLetterReadsBackAsText) {
  counter::OverdueLetter letter;
  letter.head.lines[0] = "KAVENDO VIDEO";
  letter.member = test::Member(5, "SMITH", "ANN");
  letter.member.road = "1 HIGH ST";
  letter.itemLines = {"11     ALIEN                               rented at 09:15 on 10/12/2026"};
  letter.today = clock.Now();
  const std::string file = File("letter.pdf");
  ASSERT_TRUE(printing::PrintPages(shop, printing.PdfSetup(file), [&](ui::Canvas& c, int&) {
    counter::DrawOverdueLetter(c, letter);
  }));
  // The final dash sends the text to standard output, where Shell picks it up; -layout keeps words
  // of one printed row on one line.
  const std::string text = Shell("pdftotext -layout '" + file + "' -");
  for (const char* line : {"KAVENDO VIDEO", "SMITH", "Dec 15 2026", "Member number: 5",
                           "now overdue:", "ALIEN", "rented at 09:15 on 10/12/2026", "Manager"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

TEST_F(LettersPdf, LabelsScanBackAsTheirNumbers) {
  if (Shell("command -v zbarimg").empty()) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  const std::string file = File("labels.pdf");
  lists::BarcodeJob ean;
  ean.source = lists::BarcodeSource::Range;
  ean.symbology = lists::Symbology::Ean;
  ean.elementWidth = 50;
  // Copied from the EAN job, so the range source carries over. The different originY puts both
  // sets of labels on the same page.
  lists::BarcodeJob code39 = ean;
  code39.symbology = lists::Symbology::Code39;
  code39.elementWidth = 40;
  code39.originY = 4000;
  ASSERT_TRUE(printing::PrintPages(shop, printing.PdfSetup(file), [&](ui::Canvas& c, int&) {
    lists::DrawLabels(c, ean, {{123, ""}});
    lists::DrawLabels(c, code39, {{45, ""}});
  }));
  // Page 1 alone is rendered, and pdftoppm adds the page number to the name it is given, hence
  // labels-1.png below.
  Shell("pdftoppm -r 300 -png -f 1 -l 1 '" + file + "' '" + File("labels") + "'");
  const std::string scanned = Shell("zbarimg -q '" + File("labels-1.png") + "'");
  // 123 is padded to twelve digits. The weighted sum is 1x3 + 2x1 + 3x3 = 14, and 6 more makes 20,
  // so the check digit is 6.
  EXPECT_NE(scanned.find("EAN-13:0000000001236"), std::string::npos) << scanned;
  EXPECT_NE(scanned.find("CODE-39:45"), std::string::npos) << scanned;
}

}  // namespace
}  // namespace kv::app
