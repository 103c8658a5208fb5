// The receipts: each layout against its lines, the "Cash tendered" form, the automatic receipt
// and the till drawer after a rental.
#include "counter/receipts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>

#include "counter/rental.h"
#include "members/member_test_support.h"
#include "printing/cash_tendered.h"

namespace kv::test {
namespace {

using counter::ReceiptLayout;

// Lengthens the text to the width with blanks and leaves a longer text whole, because the new size
// is the larger of the two. Pad("1", 6) gives "1" and five blanks.
std::string Pad(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

// Builds the long item line from fixed columns: the number in 6, a blank, the title in 35, then
// both times. The 20:00 is the fixture's returnDeadline, not the 10:30 in the item's own due
// stamp, so changing the deadline in the constructor breaks the tests that compare against this.
std::string LongItem(int number, const std::string& title, const std::string& dueDay = "18") {
  return Pad(std::to_string(number), 6) + " " + Pad(title, 35) + " at 10:30 Dec 15 due 20:00 Dec " +
         dueDay;
}

class ReceiptTest : public ::testing::Test {
 protected:
  // Sets up a page with two items, a full heading and a plain rental of 4.00. Tests change single
  // values of it before they draw, so a new default here moves lines in several expectations at
  // once.
  ReceiptTest() {
    // Zeroing the whole config leaves the tax rates and the custom line numbers at 0, so no test
    // starts with tax lines, and CustomReceipt can begin with a receipt that has no fields placed.
    std::memset(&page.config, 0, sizeof page.config);
    page.config.currencySymbol = "$";
    page.config.receiptFooter = "THANK YOU";
    page.config.returnDeadline = "20:00";
    page.config.transactionNumber = 8;
    const char* heading[] = {"KAVENDO VIDEO", "1 HIGH ST", "TOWN",
                             "COUNTY",        "AB1 2CD",   "01234 567890"};
    for (int k = 0; k < 6; ++k) page.heading.lines[k] = heading[k];
    store::MemberRecord& m = page.figures.member;
    m = Member(100, "SMITH", "JOHN");
    m.title = "MR";
    m.road = "2 LOW RD";
    page.figures.rentalCost = 4.0f;
    // The stamps hold the time directly followed by the date, with nothing between:
    // "10:3018/12/2026" is 10:30 on 18 December 2026.
    page.items = {{1, "ALIEN", "10:3015/12/2026", "10:3018/12/2026"},
                  {2, "BRAZIL", "10:3015/12/2026", "10:3018/12/2026"}};
    // The fixed clock makes "10:30" and "Dec 15 2026" in the expected lines repeatable. The date
    // text is derived from the same moment, so the two must be set together.
    page.now = FixedClock().Now();
    page.date = counter::ReceiptDate(page.now);
  }

  // The page's lines by number; lines not listed must be empty (up to line 60).
  void ExpectLines(ReceiptLayout layout, const std::map<int, std::string>& lines) {
    // Draws on a fresh canvas and expects true, the result of a receipt drawn to its end.
    // MissingFilmFileStopsAtTheItems covers the false result and therefore does not use this
    // helper.
    RecordingCanvas canvas;
    EXPECT_TRUE(counter::DrawReceipt(canvas, page, layout));
    test::ExpectLines(canvas, lines);
  }

  std::map<int, std::string> Heading() {
    std::map<int, std::string> h;
    for (int k = 1; k <= 6; ++k) h[k + 1] = page.heading.lines[k - 1].Str();
    return h;
  }
  // Joins two sets of expected lines. insert keeps a key that is already there, so if both maps
  // name the same line, the text from the first one counts.
  static std::map<int, std::string> With(std::map<int, std::string> a,
                                         const std::map<int, std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
  }

  counter::ReceiptPage page;
};

TEST_F(ReceiptTest, StandardReceipt) {
  ExpectLines(ReceiptLayout::Standard, With(Heading(), {{15, "MR JOHN SMITH"},
                                                        {16, "2 LOW RD"},
                                                        {17, "Dec 15 2026"},
                                                        {19, "RECEIPT"},
                                                        {23, "Items:"},
                                                        {25, LongItem(1, "ALIEN")},
                                                        {26, LongItem(2, "BRAZIL")},
                                                        {28, "Rentals: 4.00"},
                                                        {29, "Total: $4.00"},
                                                        {31, "THANK YOU"},
                                                        {35, "Signed ....................."}}));
}

TEST_F(ReceiptTest, StandardReceiptWithLetterheadPutsTheHeadingBesideIt) {
  // The process number in the directory name keeps test runs going on at the same time from
  // deleting each other's picture file.
  const auto dir =
      std::filesystem::temp_directory_path() / ("kvletter-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  page.letterPath = (dir / "letter.bmp").string();
  { std::ofstream(page.letterPath) << "BM"; }
  RecordingCanvas canvas;
  counter::DrawReceipt(canvas, page, ReceiptLayout::Standard);
  // The directory may go only after the drawing, which needs the file at letterPath to be there.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(canvas.pictures, 1);
  const DrawnText heading = canvas.TextAt("KAVENDO VIDEO");
  // The heading starts at x = 4800 / 4 + 20 = 1220 and is aligned left from there, which leaves
  // the space before it to the picture.
  EXPECT_EQ(heading.x, 4800 / 4 + 20);
  EXPECT_EQ(heading.align, ui::Align::Left);
}

// Both compact layouts end with a line of two blanks, two lines below the footer: 18 gives 20, 19
// gives 21. Only the adjusted one lists the films, so its totals move down with the number of
// items, while the plain one has them at fixed distance from the rule.
TEST_F(ReceiptTest, CompactReceipts) {
  ExpectLines(ReceiptLayout::Compact, With(Heading(), {{9, "========================"},
                                                       {10, "Sales Receipt # 8"},
                                                       {11, "Dec 15 2026"},
                                                       {12, "------------------------"},
                                                       {14, "Rentals: 4.00"},
                                                       {15, "Total: $4.00"},
                                                       {16, "========================"},
                                                       {18, "THANK YOU"},
                                                       {20, "  "}}));
  ExpectLines(ReceiptLayout::CompactAdjusted,
              With(Heading(), {{9, "Dec 15 2026"},
                               {11, "RECEIPT"},
                               {13, "Member: 100"},
                               {14, "1 ALIEN due Dec 18 at 8:00pm"},
                               {15, "2 BRAZIL due Dec 18 at 8:00pm"},
                               {16, "Rentals: 4.00"},
                               {17, "Total: $4.00"},
                               {19, "THANK YOU"},
                               {21, "  "}}));
}

// The lines and the total come from different sources. "Rentals" and "Sundries" show the texts
// 3.60 and 1.70, but the total adds the figures: 5.00 late fees + 4.00 rental + 2.00 sundries =
// 11.00. Late fees, sundries and one tax add three lines, so the total moves from 15 to 18.
TEST_F(ReceiptTest, SummaryWithArrearsSundriesAndTax) {
  // Rates are kept in hundredths of a percent: 1000 prints as "10.00%".
  page.config.Setting(store::setting::kTax1Rate) = 1000;
  page.config.tax1Description = "VAT";
  page.config.Setting(store::setting::kTax2Rate) = 500;
  counter::ReceiptFigures& f = page.figures;
  f.arrearsPaid = 5.0f;
  f.sundries = 2.0f;
  f.sundriesText = "1.70";
  f.subTotalText = "3.60";
  f.tax1Text = "0.40";
  // The second tax has a rate but its amount text is "0", and that is enough to leave its line
  // out.
  f.tax2Text = "0";
  ExpectLines(ReceiptLayout::Compact, With(Heading(), {{9, "========================"},
                                                       {10, "Sales Receipt # 8"},
                                                       {11, "Dec 15 2026"},
                                                       {12, "------------------------"},
                                                       {14, "Late fees: 5.00"},
                                                       {15, "Rentals: 3.60"},
                                                       {16, "Sundries: 1.70"},
                                                       {17, "VAT: 0.40 (10.00%)"},
                                                       {18, "Total: $11.00"},
                                                       {19, "========================"},
                                                       {21, "THANK YOU"},
                                                       {23, "  "}}));
}

// The short form writes the deadline on a 12-hour clock. A morning time keeps its text, leading
// zero included ("09:30am"); an afternoon hour is reduced by 12 and has no leading zero, so 18:10
// becomes "6:10pm".
TEST_F(ReceiptTest, DeadlineBeforeNoonInTheShortForm) {
  page.config.returnDeadline = "09:30";
  page.items.resize(1);
  RecordingCanvas canvas;
  counter::DrawReceipt(canvas, page, ReceiptLayout::CompactAdjusted);
  EXPECT_EQ(canvas.Line(14), "1 ALIEN due Dec 18 at 09:30am");
  page.config.returnDeadline = "18:10";
  RecordingCanvas later;
  counter::DrawReceipt(later, page, ReceiptLayout::CompactAdjusted);
  EXPECT_EQ(later.Line(14), "1 ALIEN due Dec 18 at 6:10pm");
}

TEST_F(ReceiptTest, TwoPerPageReceipts) {
  const std::string rule(67, '-');
  // These layouts squeeze the heading into three lines: the telephone number joins the street, the
  // county joins the town, and the postcode is not printed.
  const std::map<int, std::string> head = {
      {2, "KAVENDO VIDEO"}, {3, "1 HIGH ST     Inquires  Call: 01234 567890"}, {4, "TOWN, COUNTY"}};
  auto twice = [](const std::map<int, std::string>& copy) {
    std::map<int, std::string> both = copy;
    for (const auto& [n, text] : copy) both[n - 2 + 6600 / 2 / 80 + 1] = text;
    return both;
  };
  ExpectLines(
      ReceiptLayout::TwoPerPage1,
      twice(With(head, {{6, "Account 100 SMITH, JOHN     Dec 15 2026"},
                        {7, rule},
                        {8, LongItem(1, "ALIEN")},
                        {9, LongItem(2, "BRAZIL")},
                        {11, "Rentals: 4.00"},
                        {12, "Total: $4.00"},
                        {14, "THANK YOU"},
                        {15, rule},
                        {16, "Authorized by: ....................."},
                        {17, "ID Source: [ ]Driver Lic_________________[ ]SigCard [ ]Known [ ]"},
                        {19, "MR JOHN SMITH"},
                        {20, "2 LOW RD"}})));
  // The two balances are printed as given and not worked out from each other: 6.00 before, with
  // 0.00 of late fees paid, still shows 1.00 remaining.
  page.figures.balanceBefore = 6.0f;
  page.figures.balance = 1.0f;
  ExpectLines(ReceiptLayout::TwoPerPage2,
              twice(With(head, {{6, "10:30 Dec 15 2026"},
                                {7, rule},
                                {8, "100, MR JOHN SMITH"},
                                {9, "2 LOW RD"},
                                {10, "Beginning balance: 6.00    Late fees paid: 0.00"},
                                {11, "Rentals: 4.00    Sales: 0.00"},
                                {12, "Total: 4.00      Remaining balance: 1.00"},
                                {13, rule}})));
}

TEST_F(ReceiptTest, CustomReceipt) {
  ExpectLines(ReceiptLayout::Custom, {{2, "  "}});  // every line number 0
  page.config.customReceipt[0] = 2;                 // store name
  page.config.customReceipt[6] = 3;                 // date
  page.config.customReceipt[8] = 4;                 // member number
  page.config.customReceipt[14] = 6;                // total
  page.config.customReceipt[9] = 41;                // beyond the page: left out
  ExpectLines(ReceiptLayout::Custom, {{2, "KAVENDO VIDEO"},
                                      {3, "10:30 Dec 15 2026"},
                                      {4, "Member: 100"},
                                      {6, "Total: $4.00"},
                                      {8, "  "}});
}

// The items heading is already drawn when the missing file is noticed, so a false result can leave
// a partly drawn page behind. Nothing of the summary follows it.
TEST_F(ReceiptTest, MissingFilmFileStopsAtTheItems) {
  page.filmMissing = true;
  RecordingCanvas canvas;
  EXPECT_FALSE(counter::DrawReceipt(canvas, page, ReceiptLayout::Standard));
  EXPECT_EQ(canvas.Line(23), "Items:");
  EXPECT_EQ(canvas.Line(28), "");
}

TEST(CashTendered, TotalDueAndChange) {
  counter::ReceiptFigures f;
  f.rentalCost = 7.5f;
  EXPECT_FLOAT_EQ(counter::TotalDue(f), 7.5f);
  EXPECT_EQ(printing::ChangeText("20.00", 7.5f), "12.50");
  // Change is given only when the amount reads as a number and exceeds the total. The exact 7.50
  // gives an empty text rather than "0.00", and so do too little, nothing, letters, a negative
  // amount and a thousands comma.
  for (const char* tendered : {"7.50", "5", "", "abc", "-30", "1,000"})
    EXPECT_EQ(printing::ChangeText(tendered, 7.5f), "") << tendered;
  f.rentalCost = 10.0f;
  // The part left owing is taken off the rental: 10.00 - 3.00 = 7.00. The arrears then come on
  // top: 7.00 + 2.00 = 9.00.
  f.owedPart = 3.0f;
  EXPECT_FLOAT_EQ(counter::TotalDue(f), 7.0f);
  f.arrearsPaid = 2.0f;  // shown while no credit settlement took cash
  EXPECT_FLOAT_EQ(counter::TotalDue(f), 9.0f);
  // The owed part is still taken off after the replacement, which is how the result turns
  // negative: 1.50 - 3.00 = -1.50.
  f.tenderAmount = 1.5f;  // the credit settlement's cash replaces the rental and the arrears
  EXPECT_FLOAT_EQ(counter::TotalDue(f), -1.5f);
}

// "Omit print confirm" on a machine with no printer installed: the dialog, which offers a file,
// rather than a printer that is not there.
TEST(CashTendered, WithoutAnyPrinterTheReceiptAsksWhereToPrint) {
  TempShop t;
  t.members = {Member(100, "SMITH", "JOHN")};
  t.config.Option(store::option::kPrintConfirm) = 0;
  ASSERT_TRUE(t.Open());
  // Done after Open and before printing, so the shop runs normally up to the point where it has to
  // find a printer.
  t.printing.printers.clear();
  t.printing.dialogAnswer = ui::PrintSetup{"/tmp/receipt.pdf", 1};
  counter::ReceiptFigures f;
  f.member = t.members[0];
  f.rentalCost = 2.5f;
  counter::PrintReceipt(t.shop(), f, ReceiptLayout::Compact);
  EXPECT_EQ(t.printing.dialogsShown, 1);
  // ASSERT rather than EXPECT, because the next lines index the first document and must not run
  // when there is none.
  ASSERT_EQ(t.printing.documents.size(), 1u);
  EXPECT_EQ(t.printing.documents[0].setup.printer, "/tmp/receipt.pdf");
  EXPECT_EQ(t.printing.Page(0, 0).Line(14), "Rentals: 2.50");
}

// A rental with the cash form on: the automatic receipt in two copies without a dialog, a
// layout by button, the change, and the till drawer on a pseudo-terminal.
TEST(CashTendered, AfterARentalPrintsAndOpensTheDrawer) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal. grantpt and
  // unlockpt have to succeed before the other end can be opened.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // ptsname returns a buffer that a later call may overwrite, so the name is copied into a string
  // at once.
  const std::string slave = ::ptsname(master);
  {  // raw, so the bytes arrive as sent
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::close(fd);
  }
  ::setenv("KAVENDO_TILL_PORTS", ("COM2=" + slave).c_str(), 1);

  TempShop t;
  t.films = {Film(1, "ALIEN", 1)};
  t.members = {Member(100, "SMITH", "JOHN")};
  store::ConfigRecord& c = t.config;
  // Prices are set in hundredths: 750 is the 7.50 that the cash form and the receipts show.
  c.SetBandPrice(1, 750);
  c.Setting(store::setting::kChargeTimesDays) = 1;  // a price per item, not per day
  c.Setting(store::setting::kAutoOfferItem) = 0;
  c.Setting(store::setting::kCashTenderedDialog) = 0;
  c.Setting(store::setting::kTillInUse) = 1;
  // Port 1 is COM2, the name that KAVENDO_TILL_PORTS links to the pseudo-terminal above. Setting
  // and variable have to agree, or the bytes do not reach the master end read below.
  c.Setting(store::setting::kTillPort) = 1;  // COM2
  c.Setting(store::setting::kTillRepeat) = 2;
  c.Setting(store::setting::kTillOpenCharacter) = 250;
  c.Option(store::option::kAutoReceipt) = 2;  // "Till receipt 1"
  c.Option(store::option::kTwoCopies) = 2;
  c.Option(store::option::kPrintConfirm) = 0;  // the default printer, no dialog
  ASSERT_TRUE(t.Open());
  // The whole dialogue is queued before Rental is called, because that call runs it from the first
  // prompt to the last form without returning to the test.
  t.ui.ExpectNamePrompt("Rent").Reply("100", "");
  t.ui.ExpectForm("RENTAL");
  t.ui.ExpectPrompt("Film number:").Reply("1");
  t.ui.ExpectPrompt("Film number:").Reply("");
  // A print button does not end the cash form: the form comes back after "print1", so a second
  // expectation is needed to press OK.
  t.ui.ExpectForm("Cash tendered").Answer([](ui::Form& f) {
    EXPECT_TRUE(f.noClose);  // only OK leaves the rental's calculator
    EXPECT_EQ(f["rental"].text, "7.50");
    EXPECT_EQ(f["totalDue"].text, "7.50");
    f.Type("tendered", "20.00");
    EXPECT_EQ(f["change"].text, "12.50");
    return std::string("print1");  // "Standard receipt"
  });
  t.ui.ExpectForm("Cash tendered").Answer(Press("ok"));
  counter::Rental(t.shop(), counter::RateType::Normal);
  t.ui.Verify();
  ::unsetenv("KAVENDO_TILL_PORTS");

  // Two copies of the automatic receipt and one standard receipt make three documents. The copies
  // come first, as documents 0 and 1, and the one printed by button is document 2.
  ASSERT_EQ(t.printing.documents.size(), 3u);
  EXPECT_EQ(t.printing.dialogsShown, 0);
  EXPECT_EQ(t.printing.documents[0].title, "Kavendo");
  EXPECT_EQ(t.printing.Page(0, 0).Line(10), "Sales Receipt # 1");
  EXPECT_EQ(t.printing.Page(1, 0).Line(14), "Rentals: 7.50");
  EXPECT_EQ(t.printing.Page(2, 0).Line(18), "RECEIPT");
  // The item is due on the 16th, one day after the rental, since this test sets no number of
  // rental days.
  EXPECT_EQ(t.printing.Page(2, 0).Line(24), LongItem(1, "ALIEN", "16"));

  // The buffer is larger than the 3 bytes expected, so surplus bytes would show in the count. It
  // is unsigned because 250 would not compare equal through a signed char.
  unsigned char bytes[16];
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  // The master end was made non-blocking first, so a drawer that received nothing fails the count
  // instead of hanging the test.
  const ssize_t n = ::read(master, bytes, sizeof bytes);
  ::close(master);
  // The opening character 250 is sent twice, as kTillRepeat asks, and one zero byte follows: 2 + 1
  // = 3.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(bytes[0], 250);
  EXPECT_EQ(bytes[1], 250);
  EXPECT_EQ(bytes[2], 0);
}

}  // namespace
}  // namespace kv::test
