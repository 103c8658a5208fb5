// Printed lists read back line by line, the "PS2" dialog, and the alphabetical work files.
#include "lists/printed_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "catalogue/film_lists.h"
#include "counter/overdue_lists.h"
#include "lists/work_file.h"
#include "members/card_expiry_list.h"
#include "members/member_list_kinds.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

using store::FilmRecord;
using store::MemberRecord;

// Answers "PS2" with a range and the font check box ticked.
std::function<std::string(ui::Form&)> Range(std::string from, std::string to) {
  // The strings are moved into the lambda, so the answer owns them and can run long after Range
  // has returned.
  return [from = std::move(from), to = std::move(to)](ui::Form& f) {
    EXPECT_EQ(f.caption, "Print");
    f["from"].text = from;
    f["to"].text = to;
    f["useDefault"].checked = true;
    return std::string("ok");
  };
}

class PrintedListTest : public ::testing::Test {
 protected:
  // Tests fill t.films or t.members before calling this. The first heading line set here is the
  // text that the printed headings below begin with.
  void Open() {
    ASSERT_TRUE(t.Open());
    t.shop().heading.lines[0] = "KAVENDO VIDEO";
  }
  // Looks only at the first document, with pages counted from 0. A test that prints a second list
  // reads it through t.printing.Page(1, 0).
  const RecordingCanvas& Page(std::size_t n) const { return t.printing.Page(0, n); }
  TempShop t;
};

TEST_F(PrintedListTest, NumericFilmListPrintsHeadingLinesAndEndOutput) {
  FilmRecord alien = Film(1, "ALIEN");
  alien.cost = 9.99f;
  t.films = {alien, Film(2, "BAMBI"), Film(3, "CASPER")};
  Open();
  t.ui.ExpectForm("PS2").Answer([](ui::Form& f) {
    // The proposed end must be checked first, because Range then overwrites it with "2", which
    // keeps CASPER off the list.
    EXPECT_EQ(f["to"].text, "3");  // the highest number on file
    return Range("1", "2")(f);
  });
  catalogue::PrintFilmsFrom(t.shop());
  ASSERT_EQ(t.printing.documents.size(), 1u);
  EXPECT_EQ(t.printing.documents[0].title, "Kavendo");
  EXPECT_TRUE(t.printing.documents[0].cancelWindow);
  ASSERT_EQ(t.printing.documents[0].pages.size(), 1u);
  const RecordingCanvas& page = Page(0);
  EXPECT_EQ(page.Line(0), "KAVENDO VIDEO Numeric film list: December 15 2026  Page: 1");
  EXPECT_EQ(page.Line(1), "");
  EXPECT_EQ(page.Line(2),
            "1                 ALIEN                                     ACT       9.99");
  // The title starts at position 18, so 23 characters take in the number column and the five
  // letters of BAMBI.
  EXPECT_EQ(page.Line(3).substr(0, 23), "2                 BAMBI");
  EXPECT_EQ(page.Line(4), "");
  EXPECT_EQ(page.Line(5), "End output.");
  EXPECT_EQ(t.shop().config.Setting(store::setting::kListFontSize), 0);
}

TEST_F(PrintedListTest, AListEndingOnAFullPageGetsAPageWithTheHeadingAndEndOutputOnly) {
  t.films = {Film(1, "A"), Film(2, "B"), Film(3, "C")};
  t.printing.pageSize = {4800, 82 * 5 - 1};  // full after data line 4
  Open();
  t.ui.ExpectForm("PS2").Answer(Range("1", "3"));
  catalogue::PrintFilmsFrom(t.shop());
  ASSERT_EQ(t.printing.documents[0].pages.size(), 2u);
  EXPECT_EQ(Page(0).Line(4).substr(0, 1), "3");
  EXPECT_EQ(Page(1).Line(0), "KAVENDO VIDEO Numeric film list: December 15 2026  Page: 2");
  EXPECT_EQ(Page(1).Line(3), "End output.");
  EXPECT_EQ(Page(1).Texts().size(), 2u);
}

TEST_F(PrintedListTest, RangeErrorsSayOutsideRangeAndPrintNothing) {
  t.films = {Film(1, "A")};
  Open();
  // A start of zero, an end below the start, a very large end and text in place of a number all
  // get the same message.
  for (auto [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"0", "5"}, {"5", "4"}, {"1", "100000000000000001"}, {"x", "5"}}) {
    t.ui.ExpectForm("PS2").Answer(Range(from, to));
    t.ui.ExpectMessage("Outside range", "Problem");
    catalogue::PrintFilmsFrom(t.shop());
  }
  // Cancelling the dialog is not an error: no message is queued for it, and still nothing is
  // printed.
  t.ui.ExpectForm("PS2").Answer([](ui::Form&) { return std::string("cancel"); });
  catalogue::PrintFilmsFrom(t.shop());
  EXPECT_TRUE(t.printing.documents.empty());
}

TEST_F(PrintedListTest, ChargeBandNamesItsBandAndOverdueLinesCarryTheDailyPrice) {
  FilmRecord late = Film(7, "LATE ONE", 2);
  late.onLoanTo = 5;
  late.lastRental = "09:0010/12/2026";
  late.dueBack = "09:0012/12/2026";  // 3 days late at 10:30 on the 15th
  t.films = {Film(1, "A", 1), late, Film(9, "DAY", 9)};
  Open();
  // The daily price is held in hundredths: 150 for each of 3 days makes 450, printed as 4.50 in
  // the overdue line below.
  t.shop().config.SetBandPrice(2, 150);
  t.ui.ExpectForm("PS2").Answer(Range("1", "9"));
  t.ui.ExpectPrompt("Enter the band (1-8, 10-18):").Reply("9");  // 9 is taken though not offered
  catalogue::PrintFilmsChargeBand(t.shop());
  EXPECT_EQ(Page(0).Line(0), "KAVENDO VIDEO  Film, charge band 9:  December 15 2026  Page: 1");
  EXPECT_EQ(Page(0).Line(2).substr(0, 1), "9");

  // The overdue list asks for neither a range nor a band, so nothing is queued. It becomes the
  // second document, index 1.
  counter::PrintFilmsOverdue(t.shop());
  EXPECT_EQ(t.printing.Page(1, 0).Line(2),
            "7                 LATE ONE                                  10/12/2026, 5      4.50");
}

TEST_F(PrintedListTest, OverdueMembersPrintAHeadLineAndTheirLateItems) {
  MemberRecord m = Member(5, "SMITH", "ANN");
  m.title = "MRS";
  m.road = "1 HIGH ST";
  m.telephone1 = "0123";
  m.transactionOpen = 1;
  // onLoan, onLoanRented and onLoanDue run in parallel: the same index in each describes the same
  // item.
  m.onLoan[0] = 12;
  m.onLoanRented[0] = "09:0010/12/2026";
  m.onLoanDue[0] = "09:0012/12/2026";
  m.onLoan[1] = 13;
  m.onLoanDue[1] = "09:0020/12/2026";  // not yet due
  t.members = {m, Member(6, "ONTIME")};
  Open();
  counter::PrintOverdueMembers(t.shop());
  const RecordingCanvas& page = Page(0);
  EXPECT_EQ(page.Line(0), "KAVENDO VIDEO Overdue member list: December 15 2026  Page: 1");
  EXPECT_EQ(page.Line(2), "");
  EXPECT_EQ(page.Line(3), "5 MRS SMITH 1 HIGH ST 0123");
  // The time and date come from the rental entry, but the days run from the due entry: 09:00 on
  // the 12th to 10:30 on the 15th is 3 full days.
  EXPECT_EQ(page.Line(4), "12               at 09:00 on 10/12/2026, 3 days");
  EXPECT_EQ(page.Line(6), "End output.");
}

TEST_F(PrintedListTest, MemberListsSelectByYearAndCardExpiry) {
  MemberRecord old = Member(1, "OLD", "AL");
  old.lastUsed = "10:0001/05/2004";
  old.ccExpiry = "05/26";
  MemberRecord recent = Member(2, "RECENT", "BO");
  recent.lastUsed = "10:0001/05/2007";
  recent.ccExpiry = "12/26";
  MemberRecord fresh = Member(3, "NEW", "CY");
  // "NEW" stands where a date would be. Such a member is listed as well, as the second data line
  // shows.
  fresh.lastUsed = "NEW";
  fresh.ccExpiry = "5/26";
  t.members = {old, recent, fresh};
  Open();
  t.ui.ExpectForm("PS2").Answer(Range("1", "3"));
  t.ui.ExpectPrompt("Enter the year (YYYY):").Reply("2006");
  members::PrintMembersNotRentedSince(t.shop());
  EXPECT_EQ(Page(0).Line(2), "1               " + std::string(5, ' ') + "AL     OLD" +
                                 std::string(17, ' ') + "  T: ");
  EXPECT_EQ(Page(0).Line(3).substr(0, 1), "3");
  EXPECT_EQ(Page(0).Line(5), "End output.");

  // The shop's date is in December 2026, so 05/26 has expired and 12/26 has not. "5/26" lacks the
  // leading zero and is left out, which leaves one data line and puts the closing line at 4.
  members::PrintCardExpiry(t.shop(), members::ExpiryFormat::MonthYear);
  EXPECT_EQ(t.printing.Page(1, 0).Line(0),
            "KAVENDO VIDEO Credit card expiry: December 15 2026  Page: 1");
  EXPECT_EQ(t.printing.Page(1, 0).Line(2).substr(0, 1), "1");
  EXPECT_EQ(t.printing.Page(1, 0).Line(4), "End output.");
}

// "Indent listings" moves the whole list, heading and all, in from the edge.
TEST_F(PrintedListTest, HeadingKeepsToTheListingIndent) {
  MemberRecord expired = Member(1, "OLD", "AL");
  expired.ccExpiry = "05/26";
  t.members = {expired};
  t.config.Setting(store::setting::kListIndent) = 10;
  Open();
  members::PrintCardExpiry(t.shop(), members::ExpiryFormat::MonthYear);
  const RecordingCanvas& page = Page(0);
  // The indent is counted in widths of the letter "x" as the page itself measures them, so the
  // test holds for whatever font the list uses.
  const int indent = 10 * page.TextExtent("x").width;
  ASSERT_GE(page.Texts().size(), 2u);
  EXPECT_EQ(page.Texts()[0].text, "KAVENDO VIDEO Credit card expiry: December 15 2026  Page: 1");
  EXPECT_EQ(page.Texts()[0].x, indent);
  EXPECT_EQ(page.Texts()[1].x, indent);  // the first member under it
}

TEST(CardExpiryTest, ExpiredBeforeTheCurrentMonthOnly) {
  const ui::LocalTime today{2007, 6, 15, 10, 0, 0, 5};
  struct Case {
    const char* text;
    members::ExpiryFormat format;
    bool expired;
  };
  using F = members::ExpiryFormat;
  // With today in June 2007, 05/07 and 12/06 are past, while 06/07 stays valid through its month.
  // 07/05 read year first is May 2007. Text that does not fit the format, such as "5/07", "AB/07"
  // or nothing, counts as not expired.
  for (const Case& c : std::vector<Case>{{"05/07", F::MonthYear, true},
                                         {"06/07", F::MonthYear, false},
                                         {"07/07", F::MonthYear, false},
                                         {"12/06", F::MonthYear, true},
                                         {"01/08", F::MonthYear, false},
                                         {"07/05", F::YearMonth, true},
                                         {"5/07", F::MonthYear, false},
                                         {"AB/07", F::MonthYear, false},
                                         {"05/99", F::MonthYear, false},
                                         {"", F::MonthYear, false}})
    EXPECT_EQ(members::CardExpired(c.text, c.format, today), c.expired) << c.text;
}

// --- the work files ------------------------------------------------------------------------

std::vector<std::int64_t> WorkFileNumbers(const TempShop& t, const std::string& name) {
  const std::string bytes = t.ReadFile(name);
  std::vector<std::int64_t> numbers;
  // Only whole records are read; a shorter piece at the end would be passed over. The numbers keep
  // the file's order, which is what the sort tests compare.
  for (std::size_t at = 0; at + sizeof(store::SortedListRecord) <= bytes.size();
       at += sizeof(store::SortedListRecord)) {
    store::SortedListRecord r;
    // Copied rather than cast, because the bytes of a string need not be aligned for the record
    // type.
    std::memcpy(&r, bytes.data() + at, sizeof r);
    numbers.push_back(r.number.Get());
  }
  return numbers;
}

class WorkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FilmRecord deleted = Film(-1, "AARDVARK");  // a deleted slot keeps its old title
    // Films 2 and 7 share a title to test ties, film 4 has a prefix, film 3 starts with a digit
    // and film 8 with a small letter. The deleted slot stands where number 5 would be.
    t.films = {
        Film(1, "ALIENS"), Film(2, "ALIEN NATION"), Film(3, "2001"),         Film(4, "(THE) X"),
        deleted,           Film(6, "BAMBI"),        Film(7, "ALIEN NATION"), Film(8, "aardvark")};
    ASSERT_TRUE(t.Open());
  }
  // The end is asked for only after an accepted start, so tests with a refused start queue the
  // first prompt alone.
  void Characters(std::string start, std::string end) {
    t.ui.ExpectPrompt("Enter the start character:").Reply(std::move(start));
    t.ui.ExpectPrompt("Enter the end character:").Reply(std::move(end));
  }
  TempShop t;
};

TEST_F(WorkFileTest, OrderIsPrefixThenNameWithDigitsFirstFromATiesInSlotOrder) {
  Characters("A", "z");  // "z" is taken as "Z"
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Alphabetical film list");
    EXPECT_EQ(f["grid"].grid[2], (lists::ListRow{"2", "ALIEN NATION", "ACT", "1"}));
    return std::string("ok");
  });
  catalogue::ListFilmsAlphabetically(t.shop());
  // The prefixed title comes first, then 2001, then the two ALIEN NATIONs in slot order. ALIENS
  // follows them because a space sorts before S. The deleted film and "aardvark" are absent.
  EXPECT_EQ(WorkFileNumbers(t, "f2.dat"), (std::vector<std::int64_t>{4, 3, 2, 7, 1, 6}));

  Characters("b", "B");
  t.ui.ExpectForm("LIST");
  catalogue::ListFilmsAlphabetically(t.shop());
  // Each run builds the file anew, so nothing of the earlier six records is left. Films 4 and 3
  // are missing because this range does not start at A.
  EXPECT_EQ(WorkFileNumbers(t, "f2.dat"), (std::vector<std::int64_t>{6}));
}

TEST_F(WorkFileTest, AnEmptyOrBackwardRangeEndsSilently) {
  Characters("C", "B");
  catalogue::ListFilmsAlphabetically(t.shop());
  t.ui.ExpectPrompt("Enter the start character:").Reply("1");  // below "A"
  catalogue::ListFilmsAlphabetically(t.shop());
  t.ui.ExpectPrompt("Enter the start character:").Reply("\xE9");  // above 127 counts as below
  catalogue::ListFilmsAlphabetically(t.shop());
  // A valid range that holds no titles does give a message, unlike a backward one. It also shows
  // that "(THE) X" is not filed under X.
  Characters("X", "Y");
  t.ui.ExpectMessage("No items on record.", "Problem");
  catalogue::ListFilmsAlphabetically(t.shop());
}

TEST_F(WorkFileTest, PrintedAlphabeticalListReadsTheWorkFile) {
  Characters("A", "A");
  catalogue::PrintFilmsAlphabetically(t.shop());
  const RecordingCanvas& page = t.printing.Page(0, 0);
  EXPECT_EQ(page.Line(0), "KAVENDO VIDEO Alphabetical film list: December 15 2026  Page: 1");
  EXPECT_EQ(page.Line(2),
            "4                 (THE) X                                  ACT    1     ");
  EXPECT_EQ(page.Line(8), "End output.");
}

TEST(WorkFileSortTest, ALargeFileIsSortedInFull) {
  TempShop t;
  // A fixed seed repeats the same titles on every run with a given standard library, so a failure
  // can be reproduced.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> letter('A', 'Z');
  for (int n = 1; n <= 20000; ++n) {
    std::string title;
    // Titles are made of capitals only, so all 20000 fall within A to Z and the file size can be
    // checked exactly.
    for (int i = 0; i < 6; ++i) title += static_cast<char>(letter(random));
    t.films.push_back(Film(n, title));
  }
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(lists::BuildWorkFile(t.shop(), catalogue::FilmWorkFile(t.shop()), {'A', 'Z'}));
  const std::string bytes = t.ReadFile("f2.dat");
  ASSERT_EQ(bytes.size(), 20000 * sizeof(store::SortedListRecord));
  std::string previous;
  for (std::size_t at = 0; at < bytes.size(); at += sizeof(store::SortedListRecord)) {
    store::SortedListRecord r;
    std::memcpy(&r, bytes.data() + at, sizeof r);
    // Equal neighbours are allowed, since random titles may repeat. The empty starting value lets
    // the first record pass.
    ASSERT_LE(previous, r.name.Str());
    previous = r.name.Str();
  }
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "f2.dat.tmp"));
}

TEST(WorkFileSortTest, MemberWorkFileCarriesNameTitleAndRoad) {
  TempShop t;
  MemberRecord b = Member(1, "BROWN", "AL");
  b.title = "MR";
  b.road = "1 HIGH ST";
  // BROWN is stored before ADAMS, so finding BROWN in the second row proves that the list was
  // sorted.
  t.members = {b, Member(2, "ADAMS", "JO")};
  ASSERT_TRUE(t.Open());
  t.ui.ExpectPrompt("Enter the start character:").Reply("A");
  t.ui.ExpectPrompt("Enter the end character:").Reply("Z");
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Alphabetical member list");
    EXPECT_EQ(f["grid"].grid[1], (lists::ListRow{"1", "BROWN", "MR AL", "1 HIGH ST"}));
    return std::string("ok");
  });
  members::ListMembersAlphabetically(t.shop());
  // WorkFileList reads a work file built earlier and does not build one. With the file gone,
  // RunList must report it and show no window, so the row function below can return an empty row.
  std::filesystem::remove(t.dir() / "m2.dat");
  t.ui.ExpectMessage("Data file: m2.dat, not present.", "Fatal error");
  lists::WorkFileList list(lists::kMemberWorkFile,
                           [](const store::SortedListRecord&) { return lists::ListRow{}; });
  lists::RunList(t.shop(), list, "x");
}

}  // namespace
}  // namespace kv::test
