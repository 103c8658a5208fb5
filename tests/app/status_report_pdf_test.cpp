// The status report printed through the Qt front end to a PDF file and read back as text.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "qt_printing.h"
#include "reports/status_report.h"
#include "store/opendata.h"
#include "support/temp_shop.h"

namespace kv::app {
namespace {

// The print dialog answered with its PDF destination.
class PdfPrinting : public ui::Printing {
 public:
  explicit PdfPrinting(std::string file) : file_(std::move(file)) {}
  // Answers at once with the setup for file_, so no dialog waits for a person. The other calls
  // pass straight on to QtPrinting, so the page is drawn by the real Qt code.
  std::optional<ui::PrintSetup> PrintDialog() override { return qt_.PdfSetup(file_); }
  std::vector<std::string> Printers() override { return qt_.Printers(); }
  std::string DefaultPrinter() override { return qt_.DefaultPrinter(); }
  std::unique_ptr<ui::PrintDocument> Open(const ui::PrintSetup& setup, const std::string& title,
                                          bool cancelWindow) override {
    return qt_.Open(setup, title, cancelWindow);
  }

 private:
  QtPrinting qt_;
  std::string file_;
};

// Runs of blanks as one (the page's font is proportional, so the text's padding does not
// survive), and the "fi" and "fl" ligatures the font sets spelt out.
std::string Squeezed(std::string_view text) {
  std::string spelt(text);
  // Each ligature is three bytes in UTF-8, hence the 3 in the replace. The search ends because the
  // letters put in contain no ligature.
  for (auto [ligature, letters] :
       {std::pair{"\xEF\xAC\x81", "fi"}, std::pair{"\xEF\xAC\x82", "fl"}})
    for (std::size_t at; (at = spelt.find(ligature)) != std::string::npos;)
      spelt.replace(at, 3, letters);
  std::string out;
  for (char c : spelt) {
    const bool blank = c == ' ' || c == '\t';
    // A blank that follows a blank is dropped, so a blank, a tab and a blank become one blank.
    // Line ends are kept, so an expected line cannot match across two printed ones.
    if (blank && !out.empty() && out.back() == ' ') continue;
    out += blank ? ' ' : c;
  }
  return out;
}

std::string PdfText(const std::string& pdf) {
  std::string text;
  FILE* p = ::popen(("pdftotext -layout '" + pdf + "' - 2>&1").c_str(), "r");
  if (!p) return text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
  // A missing or failing tool is reported here with its own output; the text is still returned.
  EXPECT_EQ(::pclose(p), 0) << "pdftotext (poppler-utils, installed by scripts/setup): " << text;
  return text;
}

TEST(StatusReportPdf, PrintedPageReadsBackInOrder) {
  test::TempShop t;
  t.films = {test::Film(1001, "ALIEN")};
  // Due the evening before the shop's day, 15 December, so this one loan is expected both as an
  // active film and as overdue.
  t.films[0].onLoanTo = 5001;
  t.films[0].dueBack = "18:0014/12/2026";
  t.members = {test::Member(5001, "SMITH")};
  t.members[0].transactionOpen = 1;
  t.config.takingsToday = 12.5f;
  // Expected under November 2026, while today's 12.50 is expected under December 2026; different
  // amounts show which month each went to.
  t.config.TakingsHistory(20) = 22;
  t.Write();
  QTemporaryDir dir;
  const std::string pdf = (dir.path() + "/status.pdf").toStdString();
  PdfPrinting printing(pdf);
  store::Shop shop(t.dir(), t.ui, t.clock, printing);
  ASSERT_TRUE(store::Opendata(shop));
  shop.heading.lines[0] = "CORNER VIDEO";
  shop.started = ui::LocalTime{2026, 12, 15, 9, 5, 0, 2};

  reports::PrintStatusReport(shop);

  const std::string text = Squeezed(PdfText(pdf));
  std::size_t at = 0;
  for (const char* line :
       {"CORNER VIDEO powerdown 10:30 Tuesday December 15 2026", "Today's takings: 12.50",
        "Ontime: 09:05", "Films on the system: 1, Members on the system: 1",
        "Active Members: 1, Active films: 1", "Overdue: 1", "Today vs. last Tuesday:",
        "Stock sales (0.00):", "Line 10  0.00", "Monthly totals:", "December   2025: 0.00",
        "November   2026: 22.00", "December   2026: 12.50"}) {
    // Searching from where the previous match began makes the order of the lines count. The
    // expected line is squeezed as well, because "December   2025" is written here with three
    // blanks and the page text has only one left.
    const std::size_t found = text.find(Squeezed(line), at);
    ASSERT_NE(found, std::string::npos) << "\"" << line << "\" after offset " << at << " in:\n"
                                        << text;
    at = found;
  }
}

}  // namespace
}  // namespace kv::app
