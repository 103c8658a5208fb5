// Letters and member sheets read back line by line.
#include <gtest/gtest.h>

#include <fstream>

#include "counter/overdue_letters.h"
#include "lists/letter_page.h"
#include "members/member_letters.h"
#include "support/temp_shop.h"
#include "ui/char_set.h"

namespace kv::test {
namespace {

using store::MemberRecord;

// The letter and details tests share this member. The title goes before the first name in print,
// as MRS ANN SMITH, and loans are added by the tests that need them.
MemberRecord Smith() {
  MemberRecord m = Member(5, "SMITH", "ANN");
  m.title = "MRS";
  m.road = "1 HIGH ST";
  m.postCode = "AB1 2CD";
  m.transactionOpen = 1;
  return m;
}

// Rented on 10/12/2026.
MemberRecord Loan(const MemberRecord& m, int slot, std::int64_t item, std::string_view due) {
  // A stored time is HH:MM followed directly by DD/MM/YYYY, with no space between them. The letter
  // prints this one as 09:15 on 10/12/2026.
  return WithLoan(m, slot, item, "09:1510/12/2026", due);
}

TEST(OverdueLetterTest, ListsOnlyTheOverdueItemsStillOnFile) {
  TempShop t;
  // The letter is dated 15 December 2026, so a film due on the 12th is late and one due on the
  // 20th is not.
  store::FilmRecord late = Film(11, "ALIEN");
  late.dueBack = "09:0012/12/2026";
  store::FilmRecord early = Film(12, "BAMBI");
  early.dueBack = "09:0020/12/2026";
  t.films = {late, early};
  MemberRecord m = Smith();
  m = Loan(m, 0, 11, "09:0012/12/2026");
  m = Loan(m, 1, 12, "09:0020/12/2026");
  // This loan is past its due date too, so only the missing film record keeps it off the letter.
  m = Loan(m, 2, 99, "09:0001/12/2026");  // deleted from the film file since
  t.members = {m};
  ASSERT_TRUE(t.Open());
  // The six heading lines differ, so a lost or swapped line shows up in the expected page.
  for (int i = 0; i < 6; ++i) t.shop().heading.lines[i] = "HEAD " + std::to_string(i + 1);

  counter::PrintOverdueLetterFor(t.shop(), m, counter::OverdueLetterKind::Reminder);
  ExpectLines(t.printing.Page(0, 0),
              {{2, "HEAD 1"},
               {3, "HEAD 2"},
               {4, "HEAD 3"},
               {5, "HEAD 4"},
               {6, "HEAD 5"},
               {7, "HEAD 6"},
               {15, "MRS ANN SMITH"},
               {16, "1 HIGH ST"},
               {17, "AB1 2CD Dec 15 2026"},
               {21, "Dear Sir / Madam,           Member number: 5"},
               {23, "According to our records the following item(s) rented on your card are"},
               {24, "now overdue:"},
               {26, "11     ALIEN                               rented at 09:15 on 10/12/2026"},
               {28, "Please return at your earliest convenience. Thank you."},
               {30, "Yours sincerely,"},
               {36, "-------------------"},
               {37, "Manager"}});

  // Each letter is a document of its own, so the second call is read back from document 1.
  counter::PrintOverdueLetterFor(t.shop(), m, counter::OverdueLetterKind::FinalNotice);
  const std::string final = t.printing.Page(1, 0).AllText();
  EXPECT_NE(final.find("                               FINAL NOTICE"), std::string::npos);
  EXPECT_NE(final.find("as stolen. We may also start court proceedings"), std::string::npos);

  // A member without loans gets the message in place of a letter.
  MemberRecord none = Member(6, "CLEAR");
  t.ui.ExpectMessage("No films on loan", "Problem");
  counter::PrintOverdueLetterFor(t.shop(), none, counter::OverdueLetterKind::Reminder);
}

TEST(MemberSheetTest, DetailsShowFilledFieldsAndAlwaysTheFigures) {
  TempShop t;
  ASSERT_TRUE(t.Open());
  MemberRecord m = Smith();
  m.totalRented = 4;
  m.category = 2;
  m.balance = 1.5f;
  // Empty dates leave out their lines, so the expected page goes straight from the post code to
  // the figures.
  m.lastUsed = "";
  m.joinDate = "";
  members::PrintMemberDetails(t.shop(), m);
  // No comment line: it is empty.
  const RecordingCanvas& page = t.printing.Page(0, 0);
  // The balance of 1.5 is printed with two decimals.
  ExpectLines(page, {{4, "Member number: 5"},
                     {6, "MRS ANN SMITH"},
                     {7, "1 HIGH ST"},
                     {8, "AB1 2CD"},
                     {9, "Rented: 4"},
                     {10, "Category: 2"},
                     {11, "Owed: 1.50"}});
  EXPECT_EQ(page.AllText().find("Comment"), std::string::npos);
}

TEST(LetterheadTest, CentredWithoutAPictureBesideOneThatKeepsItsProportions) {
  TempShop t;
  ASSERT_TRUE(t.Open());
  t.shop().heading.lines[0] = "VIDEO SHOP";
  // No picture file exists yet, so this first form shows the heading as text centred on the page.
  members::MembershipForm(t.shop());
  const DrawnText& centred = t.printing.Page(0, 0).Texts().at(0);
  EXPECT_EQ(centred.align, ui::Align::Centre);
  // The page is 4800 units wide, and centred text is placed by its middle, at 2400.
  EXPECT_EQ(centred.x, 4800 / 2);
  EXPECT_EQ(t.printing.Page(0, 0).Line(15), "Application form");

  // A bitmap header 200 x 100.
  std::string bmp(54, '\0');
  // A BMP file starts with BM and has 54 bytes of headers in its common form. Width is at byte 18
  // and height at byte 22, lowest byte first, so with the other bytes zero a single byte is enough
  // for 200 and for 100. There are no pixels.
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[18] = static_cast<char>(200);
  bmp[22] = static_cast<char>(100);
  // The file is written between the two calls, so only the second form can find it.
  t.WriteFile("letter.bmp", bmp);
  EXPECT_EQ(lists::BitmapSize(t.dir() / "letter.bmp")->width, 200);
  members::MembershipForm(t.shop());
  const RecordingCanvas& page = t.printing.Page(1, 0);
  EXPECT_EQ(page.pictures, 1);
  // Beside the picture the text starts a quarter of the way across the page plus 20 units, at
  // 1220, and is aligned left.
  EXPECT_EQ(page.Texts().at(0).x, 4800 / 4 + 20);
  EXPECT_EQ(page.Texts().at(0).align, ui::Align::Left);
}

TEST(MailmergeTest, BodyWrapsAtSpacesAndKeepsALongWordWhole) {
  // Every character measures 1, so the widths below are simply character counts.
  auto measure = [](std::string_view s) { return static_cast<int>(s.size()); };
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  // In the first case "one two" measures exactly 7 and still fits. The expected "three four"
  // measures 10, so a line can be wider than the limit. The word of ten letters against a width of
  // 4 is kept in one piece, and CR LF ends a line even with room to spare.
  for (const Case& c : std::vector<Case>{{"one two three four", 7, {"one two", "three four"}},
                                         {"one two three four", 6, {"one", "two", "three four"}},
                                         {"abcdefghij klm", 4, {"abcdefghij", "klm"}},
                                         {"first\r\nsecond", 40, {"first", "second"}},
                                         {"short", 40, {"short"}}}) {
    EXPECT_EQ(lists::WrapBody(c.text, c.width, measure), c.lines) << c.text;
  }
}

TEST(MailmergeTest, SelectionsAndOneDocumentPerMember) {
  TempShop t;
  // The three members differ in what the selections look at: one owes 2.00 and rented this year,
  // one is new with no rental date, and one is in credit and last rented in 2025.
  MemberRecord owes = Member(1, "OWES");
  owes.balance = 2.0f;
  owes.lastUsed = "10:0001/02/2026";
  MemberRecord fresh = Member(2, "FRESH");
  fresh.lastUsed = "NEW";
  MemberRecord credit = Member(3, "CREDIT");
  credit.balance = -2.0f;
  credit.lastUsed = "10:0001/02/2025";
  t.members = {owes, fresh, credit};
  ASSERT_TRUE(t.Open());
  members::PrintMailmerge(t.shop(), 1, 3, members::MailmergeSelection::OweMoney, "Hello");
  ASSERT_EQ(t.printing.documents.size(), 1u);
  EXPECT_NE(t.printing.Page(0, 0).AllText().find("Member number: 1"), std::string::npos);
  // The new member and the one last used in 2025 are selected, which adds two documents to the
  // first one.
  members::PrintMailmerge(t.shop(), 1, 3, members::MailmergeSelection::NotRentedThisYear, "Hi");
  EXPECT_EQ(t.printing.documents.size(), 3u);
  // The range leaves out member 1, and a negative balance is not a debt.
  members::PrintMailmerge(t.shop(), 2, 3, members::MailmergeSelection::OweMoney, "Hello");
  EXPECT_EQ(t.printing.documents.size(), 3u);  // nobody owes: nothing, and no message
}

TEST(MailmergeTest, DialogLoadsAndSavesTextsAndChecksTheRange) {
  TempShop t;
  t.members = {Member(3, "ONE"), Member(8, "TWO")};
  ASSERT_TRUE(t.Open());
  t.WriteFile("five.txt", "Hello");
  t.WriteFile("empty.txt", "");
  const std::string dir = t.dir().string();
  t.ui.ExpectForm("BODYEDIT").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Mailmerge");
    // The range offered runs from the lowest to the highest member number on file.
    EXPECT_EQ(f["start"].text, "3");
    EXPECT_EQ(f["end"].text, "8");
    // The box starts with more text than the file holds, so a load that left the tail behind would
    // be noticed.
    f["body"].text = "A much longer text typed first";
    EXPECT_FALSE(f.Press("load"));
    EXPECT_EQ(f["body"].text, "Hello");
    // The next two loads get the empty file and the missing one. Both are refused with a message,
    // and the later save shows that Hello stayed in the box.
    EXPECT_FALSE(f.Press("load"));
    EXPECT_FALSE(f.Press("load"));
    EXPECT_FALSE(f.Press("save"));
    f["start"].text = "9";  // after the end: nothing printed, no message
    return std::string("ok");
  });
  // The file replies are used up in the order of the button presses, so this list has to follow
  // the script above: three loads, then one save.
  t.ui.ExpectFile("Load").Reply(dir + "/five.txt");
  t.ui.ExpectFile("Load").Reply(dir + "/empty.txt");
  t.ui.ExpectMessage("File of incorrect type", "Problem");
  t.ui.ExpectFile("Load").Reply(dir + "/missing.txt");
  t.ui.ExpectMessage("File not present.", "Fatal error");
  t.ui.ExpectFile("Save").Reply(dir + "/saved.txt");
  members::Mailmerge(t.shop());
  EXPECT_EQ(t.ui.lastFileChoice.mode, ui::FileChoice::Mode::Save);  // the dialog asks to replace
  EXPECT_EQ(t.ReadFile("saved.txt"), "Hello");
  EXPECT_TRUE(t.printing.documents.empty());
}

// A text saved by "Save" is 8-bit; a UTF-8 text from another editor loads as the same
// characters, its limits counted in characters; one with a character the set cannot hold, or
// marked UTF-8 that is not, is refused and the box keeps its text.
TEST(MailmergeTest, LoadsEightBitAndUtf8TextsAndSavesEightBit) {
  TempShop t;
  t.members = {Member(3, "ONE")};
  ASSERT_TRUE(t.Open());
  // The literals are split because a hex escape takes in every hex digit after it: \x80 followed
  // by 5, or \x93 followed by B, would be read as one longer escape. In Windows-1252 these bytes
  // are the euro sign and the curly quotes.
  const std::string cafe =
      "Caf\xE9 \x80"
      "5\r\n\x93"
      "Bient\xF4t\x94";
  const std::string accented(1000, '\xE9');  // 1000 characters, 2000 bytes of UTF-8
  t.WriteFile("latin.txt", cafe);
  t.WriteFile("utf8.txt", "Café €5\r\n“Bientôt”");
  t.WriteFile("marked.txt",
              "\xEF\xBB\xBF"
              "Café €5\r\n“Bientôt”");
  t.WriteFile("accented.txt", ui::ToUtf8(accented));
  // One character more than accented, 1001 in all, is over the limit and is refused as a file of
  // incorrect type.
  t.WriteFile("toolong.txt", ui::ToUtf8(accented + "\xE9"));
  t.WriteFile("arrow.txt", "Turn → here");
  // A lone E9 byte is good Windows-1252 but incomplete UTF-8. The mark in front rules out the
  // 8-bit reading.
  t.WriteFile("broken.txt",
              "\xEF\xBB\xBF"
              "Caf\xE9");
  const std::string dir = t.dir().string();
  // In the box a line ends with a bare line feed, so this is cafe without its carriage return.
  const std::string loaded =
      "Caf\xE9 \x80"
      "5\n\x93"
      "Bient\xF4t\x94";
  t.ui.ExpectForm("BODYEDIT").Answer([&](ui::Form& f) {
    for (const char* file : {"latin", "utf8", "marked"}) {
      // The box is emptied before each load; otherwise the text of the previous file would satisfy
      // the check.
      f["body"].text.clear();
      EXPECT_FALSE(f.Press("load"));
      EXPECT_EQ(f["body"].text, loaded) << file;
    }
    EXPECT_FALSE(f.Press("load"));
    // The file of 1000 characters is accepted, but the box takes only its first 998.
    EXPECT_EQ(f["body"].text, accented.substr(0, 998));
    // These are the file that is too long, the one with the arrow and the broken one, in the order
    // queued below.
    for (int refused = 0; refused < 3; ++refused) {
      EXPECT_FALSE(f.Press("load"));
      EXPECT_EQ(f["body"].text, accented.substr(0, 998));
    }
    f["body"].text = loaded;
    EXPECT_FALSE(f.Press("save"));
    // Cancelling ends the dialog without printing, and the file already saved stays on disk.
    return std::string("cancel");
  });
  for (const char* file : {"latin", "utf8", "marked", "accented"})
    t.ui.ExpectFile("Load").Reply(dir + "/" + file + ".txt");
  t.ui.ExpectFile("Load").Reply(dir + "/toolong.txt");
  t.ui.ExpectMessage("File of incorrect type", "Problem");
  t.ui.ExpectFile("Load").Reply(dir + "/arrow.txt");
  t.ui.ExpectMessage(
      "The file holds a character that cannot be stored (U+2192 on line 1). Replace it, or save "
      "the file as Western (Windows-1252) text.",
      "Problem");
  t.ui.ExpectFile("Load").Reply(dir + "/broken.txt");
  t.ui.ExpectMessage(
      "The file is marked as UTF-8 text but is not valid UTF-8 (line 1). Save it again as UTF-8 "
      "or as Western (Windows-1252) text.",
      "Problem");
  t.ui.ExpectFile("Save").Reply(dir + "/saved.txt");
  members::Mailmerge(t.shop());
  // Verify is called here so that an expected message or file dialog that did not come up is
  // reported before the saved bytes are compared.
  t.ui.Verify();
  EXPECT_EQ(t.ReadFile("saved.txt"), cafe);
}

// The text box hands over bare line feeds: a line typed after Enter prints on a line of its
// own, and "Save" writes CR LF; a file saved elsewhere with bare line feeds loads as lines.
TEST(MailmergeTest, LinesTypedInTheBoxStayLinesOnPaperAndOnDisk) {
  TempShop t;
  t.members = {Member(3, "ONE")};
  ASSERT_TRUE(t.Open());
  // The file mixes a bare line feed with CR LF, and both must load as the same line end.
  t.WriteFile("unix.txt", "LOADED ONE\nLOADED TWO\r\nLOADED THREE");
  const std::string dir = t.dir().string();
  t.ui.ExpectForm("BODYEDIT").Answer([](ui::Form& f) {
    EXPECT_FALSE(f.Press("load"));
    EXPECT_EQ(f["body"].text, "LOADED ONE\nLOADED TWO\nLOADED THREE");
    // This replaces the loaded text, so the file saved and the page printed hold just these two
    // lines.
    f["body"].text = "FIRST LINE\nSECOND LINE";
    EXPECT_FALSE(f.Press("save"));
    return std::string("ok");
  });
  t.ui.ExpectFile("Load").Reply(dir + "/unix.txt");
  t.ui.ExpectFile("Save").Reply(dir + "/saved.txt");
  members::Mailmerge(t.shop());
  EXPECT_EQ(t.ReadFile("saved.txt"), "FIRST LINE\r\nSECOND LINE");
  ASSERT_EQ(t.printing.documents.size(), 1u);
  const RecordingCanvas& page = t.printing.Page(0, 0);
  const auto& texts = page.Texts();
  // Gives the line on which a text stands alone, from its y divided by its line height. The match
  // is exact, so two lines run together in one drawn text are reported as missing.
  auto at = [&texts](const std::string& text) {
    for (const DrawnText& d : texts)
      if (d.text == text) return d.y / d.lineHeight;
    ADD_FAILURE() << text << " is not printed on a line of its own";
    return -1;
  };
  EXPECT_EQ(at("SECOND LINE"), at("FIRST LINE") + 1);
}

}  // namespace
}  // namespace kv::test
