// The list kinds of the Films, Retail and Members menus against one small shop: what each
// selects, its window title and rows; and the printed pages read back line by line.
#include <gtest/gtest.h>

#include "catalogue/film_lists.h"
#include "counter/overdue_lists.h"
#include "lists/list_window.h"
#include "members/member_list_kinds.h"
#include "stock/stock_lists.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

using store::FilmRecord;
using store::MemberRecord;

// Films made here differ only in the fields the lists select by; the tests set actors, directors
// and loans afterwards.
FilmRecord MakeFilm(int n, std::string_view title, std::string_view category,
                    std::string_view format, int band) {
  FilmRecord f = Film(n, title, band);
  f.category = category;
  f.format = format;
  return f;
}

// Today is 15/12/2026 10:30; the return deadline 20:00.
class ListKindsTest : public ::testing::Test {
 protected:
  // The records are chosen so that each list picks out a different part of them. Loans are entered
  // on both sides, in the film and in the member, with the same times, because some lists start
  // from films and others from members.
  void SetUp() override {
    FilmRecord alien = MakeFilm(1, "ALIEN", "ACT", "VHS", 1);
    alien.actor1 = "TOM DALE";
    alien.director = "RIDLEY SCOTT";
    alien.onLoanTo = 5;
    alien.lastRental = "09:0010/12/2026";
    alien.dueBack = "09:0012/12/2026";  // three days late
    FilmRecord bambi = MakeFilm(2, "BAMBI", "DRA", "DVD", 2);
    bambi.actor2 = "ANN BAKER";
    bambi.director = "JON HANSON";
    bambi.onLoanTo = 6;
    // BAMBI went out this morning and is due in two days, so it counts as active and as rented
    // today but not as overdue.
    bambi.lastRental = "08:4515/12/2026";
    bambi.dueBack = "08:4517/12/2026";
    // The lower-case format sets CASPER apart from the other tapes in the list by format, and its
    // old rental date is the one the list for a given day looks for.
    FilmRecord casper = MakeFilm(3, "CASPER", "DRA", "vhs", 2);
    casper.actor1 = "TIM LEE";
    casper.lastRental = "10:0014/06/2005";
    // Band 10 keeps DUMBO out of the list for band 2, and TED is the actor that T?M must not
    // match.
    FilmRecord dumbo = MakeFilm(4, "DUMBO", "COM", "VHS", 10);
    dumbo.actor1 = "TED DALE";
    t.films = {alien, bambi, casper, dumbo};

    MemberRecord smith =
        WithLoan(Member(5, "SMITH", "ANN"), 0, 1, "09:0010/12/2026", "09:0012/12/2026");
    smith.title = "MRS";
    smith.road = "1 HIGH ST";
    smith.telephone1 = "0123";
    smith.balance = 2.5f;
    smith.category = 1;
    MemberRecord jones =
        WithLoan(Member(6, "JONES", "BOB"), 0, 2, "08:4515/12/2026", "08:4517/12/2026");
    jones.category = 2;
    MemberRecord brown = Member(7, "BROWN", "CY");
    // A negative balance is a credit; the list of members who owe money includes it, since it
    // shows any balance other than zero.
    brown.balance = -1.0f;
    brown.category = 1;
    t.members = {smith, jones, brown};
    t.stock = {Stock(1, "POPCORN", 1.0f), Stock(2, "COLA", 0.8f)};
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an open
    // shop.
    ASSERT_TRUE(t.Open());
    t.shop().heading.lines[0] = "KAVENDO VIDEO";
  }

  // Expects the list window with `title` and these numbers in column 1; presses OK.
  void ExpectList(std::string title, std::vector<std::string> numbers) {
    // The title and numbers are captured by copy, because the answer runs only when a command
    // opens the window, after ExpectList has returned.
    t.ui.ExpectForm("LIST").Answer([title, numbers](ui::Form& f) {
      EXPECT_EQ(f.caption, title);
      std::vector<std::string> column;
      // Unused grid rows are blank in the first two columns and are skipped. An item row of the
      // overdue members list has a blank number but a filled second column, so it is kept as an
      // empty string.
      for (const auto& row : f["grid"].grid)
        if (!row[0].empty() || !row[1].empty()) column.push_back(row[0]);
      EXPECT_EQ(column, numbers) << title;
      // The script presses OK only where the window shows it and otherwise closes with cancel.
      return std::string(f.FindButton("ok")->visible ? "ok" : "cancel");
    });
  }

  TempShop t;
};

using Dialogue = std::vector<std::pair<std::string, std::string>>;  // question, reply

// One row of the table below: the command to run, the prompts it asks in order and the window it
// should open. The name appears only in failure output.
struct ScreenCase {
  const char* name;
  void (*command)(store::Shop&);
  Dialogue prompts;
  std::string title;
  std::vector<std::string> numbers;  // column 1 of the rows shown ("" for item rows)
};

TEST_F(ListKindsTest, EachScreenListSelectsItsRecordsUnderItsTitle) {
  const std::string from = "List from number:";
  // Several cases sit on an edge. The category dra finds DRA, while the format VHS does not find
  // vhs. T?M matches TOM and TIM but not TED, and =SON finds HANSON inside the name. ALIEN, due on
  // the 12th, is exactly the 3 days late asked for. SMITH's overdue entry is a member row and one
  // item row, hence 5 and an empty string.
  const std::vector<ScreenCase> cases = {
      {"from", catalogue::ListFilmsFrom, {{from, "2"}}, "Film list", {"2", "3", "4"}},
      {"category in capitals",
       catalogue::ListFilmsByCategory,
       {{from, "1"}, {"Film category:", "dra"}},
       "Film list by category",
       {"2", "3"}},
      {"format is case-sensitive",
       catalogue::ListFilmsByFormat,
       {{"Format:", "VHS"}},
       "Film list by format",
       {"1", "4"}},
      {"band",
       catalogue::ListFilmsByChargeBand,
       {{from, "1"}, {"Enter band (1-8, 10-18):", "2"}},
       "Films band 2",
       {"2", "3"}},
      {"actor prefix",
       catalogue::ListFilmsByActor,
       {{"Actor:", "T?M"}},
       "Film list by actor",
       {"1", "3"}},
      {"actor 2 contains",
       catalogue::ListFilmsByActor,
       {{"Actor:", "=BAKER"}},
       "Film list by actor",
       {"2"}},
      {"director contains",
       catalogue::ListFilmsByDirector,
       {{"Director:", "=SON"}},
       "Film list by director",
       {"2"}},
      {"active", catalogue::ListFilmsActive, {}, "Films active", {"1", "2"}},
      {"overdue", counter::ListFilmsOverdue, {}, "Overdue items", {"1"}},
      {"overdue by days",
       counter::ListFilmsOverdueByDays,
       {{"Enter days overdue (2-100):", "3"}},
       "Overdue items",
       {"1"}},
      {"rented today", catalogue::ListFilmsRentedToday, {}, "Films rented today", {"2"}},
      {"rented on a day",
       catalogue::ListFilmsRentedOnDay,
       {{"Enter day (DD/MM/YYYY):", "14/06/2005"}},
       "Films rented 14/06/2005",
       {"3"}},
      {"stock", stock::ListStock, {}, "Stock list", {"1", "2"}},
      {"members from", members::ListMembersFrom, {{from, "6"}}, "Member list", {"6", "7"}},
      {"owe money",
       members::ListMembersOweMoney,
       {{from, "1"}},
       "Members with non zero credit",
       {"5", "7"}},
      {"members active", members::ListMembersActive, {}, "Member list active", {"5", "6"}},
      {"not category 1",
       members::ListMembersNotCategory1,
       {{from, "1"}},
       "Member list not category 1",
       {"6"}},
      {"overdue members", counter::ListOverdueMembers, {}, "Member overdue list", {"5", ""}},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Prompts are queued before the list window, in the order in which the command asks them.
    for (const auto& [question, reply] : c.prompts) t.ui.ExpectPrompt(question).Reply(reply);
    ExpectList(c.title, c.numbers);
    c.command(t.shop());
    // Checking after each case ties a prompt or window that did not come up to the case that
    // expected it.
    t.ui.Verify();
  }
}

TEST_F(ListKindsTest, RowsCarryEachKindsColumns) {
  // Queues a list window and compares one whole row, so it has to be called before the command
  // that opens the window. Row and expected values are copied for that later moment.
  auto expectRow = [this](int row, lists::ListRow expected) {
    t.ui.ExpectForm("LIST").Answer([row, expected](ui::Form& f) {
      EXPECT_EQ(f["grid"].grid[static_cast<std::size_t>(row)], expected);
      return std::string("ok");
    });
  };
  t.ui.ExpectPrompt("List from number:").Reply("1");
  expectRow(0, {"1", "ALIEN", "ACT", ", VHS, 0.00"});
  catalogue::ListFilmsFrom(t.shop());
  // The last column joins the time of the rental with the number of the member who has the film.
  expectRow(0, {"2", "BAMBI", "DRA", "08:45, 6"});
  catalogue::ListFilmsRentedToday(t.shop());
  t.ui.ExpectPrompt("List from number:").Reply("1");
  // In this list the balance comes before the surname, and the title is joined to the first name.
  expectRow(0, {"5", "2.50, SMITH", "MRS ANN", "1 HIGH ST"});
  members::ListMembersOweMoney(t.shop());
  expectRow(0, {"1", "POPCORN", "0.50, 1.00", "10"});
  stock::ListStock(t.shop());
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    const auto& g = f["grid"].grid;
    // The window starts with a blank row, followed by the member and then the member's items.
    EXPECT_EQ(g[0], (lists::ListRow{}));
    EXPECT_EQ(g[1], (lists::ListRow{"5", "SMITH", "MRS ANN", "Tel. 0123"}));
    // ALIEN was both rented and due at 09:00, so the time here would be the same for either.
    EXPECT_EQ(g[2][1], "1 at 09:00");
    EXPECT_EQ(g[2][3], "3 days");
    return std::string("ok");
  });
  counter::ListOverdueMembers(t.shop());
}

TEST_F(ListKindsTest, PromptsEndSilentlyOnCancelOrOutOfRangeAndEmptyListsSaySo) {
  // No list window is queued in this block, because each of these replies ends the command before
  // one opens.
  t.ui.ExpectPrompt("List from number:").Reply("0");
  catalogue::ListFilmsFrom(t.shop());
  t.ui.ExpectPrompt("List from number:").Reply("500");  // above the highest: no message
  catalogue::ListFilmsFrom(t.shop());
  // Seven characters are too long for a format, and the command ends without a message.
  t.ui.ExpectPrompt("Format:").Reply("TOOLONG");
  catalogue::ListFilmsByFormat(t.shop());
  // The starting number is valid, so the command goes on to ask for the band, and 19 is just past
  // the highest one.
  t.ui.ExpectPrompt("List from number:").Reply("1");
  t.ui.ExpectPrompt("Enter band (1-8, 10-18):").Reply("19");
  catalogue::ListFilmsByChargeBand(t.shop());
  t.ui.ExpectPrompt("Enter days overdue (2-100):").Reply("1");
  counter::ListFilmsOverdueByDays(t.shop());
  // Ten days is within the range asked for, but the only late film is 3 days late, so this time
  // the empty list is reported.
  t.ui.ExpectPrompt("Enter days overdue (2-100):").Reply("10");
  t.ui.ExpectMessage("No items on record.", "Problem");
  counter::ListFilmsOverdueByDays(t.shop());
  // The plain overdue list starts again from no minimum.
  ExpectList("Overdue items", {"1"});
  counter::ListFilmsOverdue(t.shop());
  t.ui.ExpectPrompt("Actor:").Cancel();
  catalogue::ListFilmsByActor(t.shop());
}

TEST(PersonPatternTest, PrefixWithWildcardsOrContains) {
  struct Case {
    const char* pattern;
    const char* field;
    bool matches;
  };
  // A question mark stands for any one character, and without a leading = only the start of the
  // field has to match: T?m fits Tom and Tim, but Ted fails at its third letter. A pattern longer
  // than the field fails. After = the rest may stand anywhere, with case respected, and an empty
  // rest is found in every field.
  for (const Case& c : std::vector<Case>{{"T?m", "Tom Dale", true},
                                         {"T?m", "Tim Lee", true},
                                         {"T?m", "Ted Dale", false},
                                         {"Tom Dale Jr", "Tom Dale", false},
                                         {"=Baker", "Ann Baker", true},
                                         {"=baker", "Ann Baker", false},
                                         {"=", "anything", true}})
    EXPECT_EQ(catalogue::PersonMatches(c.pattern, c.field), c.matches) << c.pattern << c.field;
}

TEST(OverdueMemberPagesTest, AMemberIsKeptTogetherAndOpensTheNextPage) {
  TempShop t;
  // Three members with four items each take five rows apiece, the member and the items; the
  // fourth, with ten items, needs eleven. Item numbers do not repeat: 10 to 13, 20 to 23, 30 to 33
  // and 100 to 109.
  for (int n = 1; n <= 3; ++n) {
    MemberRecord m = Member(n, "LATE");
    for (int i = 0; i < 4; ++i)
      m = WithLoan(m, i, 10 * n + i, "09:0001/12/2026", "09:0002/12/2026");
    t.members.push_back(m);
  }
  MemberRecord ten = Member(4, "MOST");
  for (int i = 0; i < 10; ++i)
    ten = WithLoan(ten, i, 100 + i, "09:0001/12/2026", "09:0002/12/2026");
  t.members.push_back(ten);
  ASSERT_TRUE(t.Open());
  // Collects the members on a page; item rows have an empty first column and drop out.
  auto members = [](const ui::Form& f) {
    std::vector<std::string> out;
    for (const auto& row : f["grid"].grid)
      if (!row[0].empty()) out.push_back(row[0]);
    return out;
  };
  // Each page arrives as a new form, so there is one expectation for each press of the button for
  // more. Capturing the helper by reference works because the windows open before this function
  // returns.
  t.ui.ExpectForm("LIST").Answer([&](ui::Form& f) {
    EXPECT_EQ(members(f), (std::vector<std::string>{"1", "2"}));  // 12 rows and a blank
    EXPECT_TRUE(f.FindButton("more")->visible);
    EXPECT_EQ(f["grid"].grid[1][3], "Tel. ");
    return std::string("more");
  });
  t.ui.ExpectForm("LIST").Answer([&](ui::Form& f) {
    // Member 3 did not fit under the first two and was moved here whole. Member 4 does not fit
    // below it, so this page holds one member.
    EXPECT_EQ(members(f), (std::vector<std::string>{"3"}));
    EXPECT_EQ(f["grid"].grid[1][3], "T. ");  // later pages shorten the telephone's label
    return std::string("more");
  });
  t.ui.ExpectForm("LIST").Answer([&](ui::Form& f) {
    EXPECT_EQ(members(f), (std::vector<std::string>{"4"}));  // ten items fit an empty page
    return std::string("ok");
  });
  counter::ListOverdueMembers(t.shop());
}

TEST_F(ListKindsTest, RecentReturnsShowTheNewestTwelveThatAreStillOnFile) {
  // The log is read towards its end: entry 17 comes out above entry 19, and the unknown number 99
  // between them leaves no gap.
  t.shop().config.returnsLog[17] = 3;
  t.shop().config.returnsLog[18] = 99;  // no longer on file
  t.shop().config.returnsLog[19] = 1;
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Recent returns");
    const auto& g = f["grid"].grid;
    // Row 0 is the heading in this window, so the films start at row 1.
    EXPECT_EQ(g[0], (lists::ListRow{"Number", "Title", "Time", "Member"}));
    // The time matches the time part of CASPER's last rental, and member 0 means that nobody has
    // the film.
    EXPECT_EQ(g[1], (lists::ListRow{"3", "CASPER", "10:00", "0"}));
    EXPECT_EQ(g[2][0], "1");
    EXPECT_EQ(g[3][0], "");
    EXPECT_TRUE(f.FindButton("ok")->visible);
    return std::string("ok");
  });
  catalogue::ShowJustReturned(t.shop());
  // Only the returns log was filled, so the list of recent rentals has nothing to show and gives
  // the message instead of a window.
  t.ui.ExpectMessage("No items on record.", "Problem");
  catalogue::ShowJustRented(t.shop());
}

}  // namespace
}  // namespace kv::test
