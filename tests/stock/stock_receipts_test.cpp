/*
 * Sells three units of one stock line through the sale form, prints receipts from the
 * cash-tendered form and compares the recorded pages line by line. Settings go into t.config
 * first, since OpenShop() opens the shop with them; SellThreeAndPrint() then runs the sale, and
 * the pages are read from t.printing. That record grows with each print, so it is cleared before a
 * test prints again. The printer test skips the sale and calls the print job directly.
 */
#include <fstream>
#include <optional>

#include "printing/print_job.h"
#include "stock/stock_sale.h"
#include "stock_fixture.h"

namespace kv::test {
namespace {

class SaleReceiptTest : public StockTest {
 protected:
  // Runs before OpenShop(), so the shop opens with these values. A rate of 1000 is 10%: three pens
  // at 1.20 make 3.60, the tax 0.36 and the total 3.96.
  void SetUp() override {
    t.config.Setting(store::setting::kTax1Active) = 2;
    t.config.Setting(store::setting::kTax1Rate) = 1000;
    t.config.tax1Description = "VAT";
    t.config.currencySymbol = "$";
    t.config.receiptFooter = "THANK YOU";
  }
  void OpenShop() {
    Open({Line(7, "PEN", 1.2f, 9)});
    const char* heading[] = {"KAVENDO VIDEO", "1 MAIN ROAD", "TOWN",
                             "COUNTY",        "AB1 2CD",     "01234 567890"};
    for (int i = 0; i < 6; ++i) shop().heading.lines[i] = heading[i];
    store::MemberRecord& m = shop().currentMember;
    m.title = "MR";
    m.firstName = "JOHN";
    m.lastName = "SMITH";
    m.road = "1 HIGH ST";
    m.state = "KENT";
    m.postCode = "CT1 1AA";
  }
  // Sells three units of line 7 and prints the receipts named by their buttons.
  void SellThreeAndPrint(std::vector<std::string> receipts) {
    // The list has one line, chosen from the start, so the buttons need no picking: add2 puts in
    // two units and add the third.
    t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
      f.Press("add2");
      f.Press("add");
      return "commit";
    });
    t.ui.ExpectForm("Cash tendered").Answer([receipts](ui::Form& f) {
      for (const auto& r : receipts) {
        // Cleared first, so the check below proves that printing itself put the focus back on the
        // amount.
        f.focus.clear();
        f.Press(r);
        EXPECT_EQ(f.focus, "tendered");
      }
      return "ok";
    });
    stock::StockSale(shop());
    t.ui.Verify();
  }
  void ExpectHeadingCentred(const RecordingCanvas& page) {
    const int centre = page.PageSize().width / 2;
    for (int n = 2; n <= 7; ++n) EXPECT_EQ(page.Line(n), shop().heading.lines[n - 2].View());
    EXPECT_EQ(page.TextAt("KAVENDO VIDEO").x, centre);
  }
};

TEST_F(SaleReceiptTest, TillReceiptLineByLine) {
  OpenShop();
  SellThreeAndPrint({"receipt0"});
  ASSERT_EQ(t.printing.documents.size(), 1u);
  const PrintedDocument& doc = t.printing.documents[0];
  EXPECT_EQ(doc.title, "Kavendo");
  EXPECT_EQ(doc.setup.printer, "Recorder");  // "Omit print confirm": the default printer
  EXPECT_EQ(t.printing.dialogsShown, 0);
  const RecordingCanvas& page = *doc.pages.at(0);
  ExpectHeadingCentred(page);
  const std::vector<std::string> rest = {"",
                                         "Dec 15 2026",
                                         "",
                                         "RECEIPT",
                                         "=======",
                                         "",
                                         "PEN  1.20",
                                         "PEN  1.20",
                                         "PEN  1.20",
                                         "",
                                         "VAT: 0.36",
                                         "==============",
                                         "Total: $3.96",
                                         "",
                                         "THANK YOU",
                                         "  ",
                                         "  ",
                                         ""};
  for (std::size_t i = 0; i < rest.size(); ++i)
    EXPECT_EQ(page.Line(static_cast<int>(i) + 8), rest[i]) << "line " << i + 8;
  for (const auto& text : page.Texts()) EXPECT_EQ(text.align, ui::Align::Centre) << text.text;
}

TEST_F(SaleReceiptTest, TillReceiptTaxLines) {
  struct Case {
    std::int64_t rate1, rate2;
    const char* tax2Description;
    std::vector<std::string> fromLine17;
  };
  const Case cases[] = {
      {0, 0, "", {"", "==============", "Total: $3.60"}},
      {0, 500, "", {"", "Tax 2: 0.00", "==============", "Total: $3.60"}},
      {1000, 500, "GST", {"", "VAT: 0.36", "GST: 0.00", "==============", "Total: $3.96"}},
  };
  for (const auto& c : cases) {
    t.config.Setting(store::setting::kTax1Rate) = c.rate1;
    t.config.Setting(store::setting::kTax1Active) = c.rate1 ? 2 : 0;
    t.config.Setting(store::setting::kTax2Rate) = c.rate2;  // rate set, tax not active
    t.config.tax2Description = c.tax2Description;
    t.printing.documents.clear();
    // Opening again puts the changed rates in force and the stock back to nine pens.
    OpenShop();
    SellThreeAndPrint({"receipt0"});
    const RecordingCanvas& page = t.printing.Page(0, 0);
    for (std::size_t i = 0; i < c.fromLine17.size(); ++i)
      EXPECT_EQ(page.Line(static_cast<int>(i) + 17), c.fromLine17[i]) << c.rate1 << "/" << c.rate2;
  }
}

TEST_F(SaleReceiptTest, PageReceiptWithAndWithoutLetterhead) {
  OpenShop();
  SellThreeAndPrint({"receipt1"});
  const RecordingCanvas& page = t.printing.Page(0, 0);
  ExpectHeadingCentred(page);
  EXPECT_EQ(page.pictures, 0);
  const std::vector<std::string> rest = {
      "MR JOHN SMITH", "1 HIGH ST", "KENT",      "CT1 1AA",   "Dec 15 2026",  "",
      "RECEIPT",       "",          "",          "",          "Items:",       "",
      "PEN  1.20",     "PEN  1.20", "PEN  1.20", "VAT: 0.36", "Total: $3.96", "",
      "THANK YOU"};
  for (std::size_t i = 0; i < rest.size(); ++i)
    EXPECT_EQ(page.Line(static_cast<int>(i) + 15), rest[i]) << "line " << i + 15;
  // Copied as a number, because the record holding this page is cleared before the second receipt
  // is compared.
  const int width = page.PageSize().width;
  EXPECT_EQ(page.TextAt("Dec 15 2026").align, ui::Align::Right);
  EXPECT_EQ(page.TextAt("Items:").x, 0);
  EXPECT_EQ(page.TextAt("KENT").x, 0);

  // A letter-heading bitmap (its name in any case) moves the heading beside it.
  std::ofstream bmp(t.dir() / "LETTER.BMP", std::ios::binary);
  // Only the headers of a bitmap, without pixels: 14 bytes of file header and 40 of info header
  // make 54. Width and height are little-endian, so for values below 256 the low byte alone is
  // enough.
  unsigned char header[54] = {'B', 'M'};
  header[14] = 40;   // info header
  header[18] = 200;  // 200 x 100 pixels
  header[22] = 100;
  bmp.write(reinterpret_cast<const char*>(header), sizeof header);
  // Closing flushes the header to the file before the receipt looks for it. The shop is not opened
  // again, so a bitmap that arrives while it is running has to be noticed too.
  bmp.close();
  t.printing.documents.clear();
  SellThreeAndPrint({"receipt1"});
  const RecordingCanvas& beside = t.printing.Page(0, 0);
  EXPECT_EQ(beside.pictures, 1);
  for (int n = 2; n <= 7; ++n) EXPECT_EQ(beside.Line(n), shop().heading.lines[n - 2].View());
  const DrawnText heading = beside.TextAt("KAVENDO VIDEO");
  EXPECT_EQ(heading.x, width / 4 + 20);
  EXPECT_EQ(heading.align, ui::Align::Left);
}

TEST_F(SaleReceiptTest, ReceiptPrinterChoice) {
  OpenShop();
  struct Case {
    std::int32_t printerIndex;
    std::int32_t printConfirm;
    bool printersInstalled;
    std::optional<ui::PrintSetup> dialog;
    int dialogs;
    std::vector<std::string> printedOn;  // one document per copy
  };
  // Index 2 prints on printerName without asking, even with confirm on; the answer Other is there
  // to show up if a dialog did open. With index 0 the default printer serves unless confirm is 2
  // or no printer is installed, and then the dialog decides. Two copies make two documents, and a
  // cancelled dialog none.
  const Case cases[] = {
      {2, 2, true, ui::PrintSetup{"Other", 1}, 0, {"TILL58"}},      // the receipt printer, directly
      {0, 0, true, std::nullopt, 0, {"Recorder"}},                  // default printer, no dialog
      {0, 0, false, ui::PrintSetup{"out.pdf", 1}, 1, {"out.pdf"}},  // no printer: the dialog
      {0, 2, true, ui::PrintSetup{"Other", 2}, 1, {"Other", "Other"}},
      {0, 2, true, std::nullopt, 1, {}},  // cancelled
  };
  for (const auto& c : cases) {
    config().Option(store::option::kPrinterIndex) = c.printerIndex;
    config().Option(store::option::kPrintConfirm) = c.printConfirm;
    config().printerName = "TILL58";
    t.printing.printers =
        c.printersInstalled ? std::vector<std::string>{"Recorder"} : std::vector<std::string>{};
    t.printing.dialogAnswer = c.dialog;
    t.printing.dialogsShown = 0;
    t.printing.documents.clear();
    printing::ReceiptPrintJob(shop(), [](ui::Canvas& canvas, int&) { canvas.Text(0, 0, "x"); });
    EXPECT_EQ(t.printing.dialogsShown, c.dialogs) << c.printerIndex << "/" << c.printConfirm;
    std::vector<std::string> printedOn;
    for (const auto& d : t.printing.documents) {
      printedOn.push_back(d.setup.printer);
      EXPECT_EQ(d.title, "Kavendo");
      EXPECT_EQ(d.pages.size(), 1u);
    }
    EXPECT_EQ(printedOn, c.printedOn) << c.printerIndex << "/" << c.printConfirm;
  }
}

}  // namespace
}  // namespace kv::test
