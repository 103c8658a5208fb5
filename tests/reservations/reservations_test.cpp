/*
 * Runs the reservation commands against a temporary shop and checks what they leave in resn.dat,
 * on the screen and on paper. A test first scripts the dialogs on t.ui in the order they will
 * open, with a reply for each, then calls ReservationCommand with a command number and reads the
 * day's book back from the file. Put fills a book beforehand where entries are needed. Day numbers
 * count from the shop's today, 15/12/2026, so day 2 is 17/12/2026. Date arithmetic and the notices
 * on return are tested by direct calls instead.
 */
#include "reservations/reservations.h"

#include <gtest/gtest.h>

#include <cstring>

#include "commands/command_numbers.h"
#include "reservations/reservation_diary.h"
#include "reservations/reservation_list.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

using reservations::ReservationBook;
using reservations::ReservationCommand;

// Builds a form answer that types both texts and presses the given button. The strings are
// captured by copy because the answer runs later, when the form opens, and Enter's parameters are
// gone by then.
std::function<std::string(ui::Form&)> Enter(std::string member, std::string item,
                                            std::string button) {
  return [=](ui::Form& f) {
    f.Type("member", member);
    f.Type("item", item);
    return button;
  };
}

class ReservationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.films = {Film(12, "ALIEN"), Film(13, "ALIENS")};
    t.members = {Member(7, "SMITH", "JOHN")};
    ASSERT_TRUE(t.Open());
    t.ui.dataMutex = &shop().dataMutex;
  }
  store::Shop& shop() { return t.shop(); }

  // Book `day` as resn.dat holds it.
  ReservationBook Book(int day) const {
    const std::string bytes = t.ReadFile("resn.dat");
    ReservationBook b;
    // The file is an array of raw book records in day order: day 2 starts at 2 * sizeof b, so at
    // least three records are needed. Reading the file afresh shows what a command saved, not what
    // the shop has in memory.
    EXPECT_GE(bytes.size(), (day + 1) * sizeof b);
    std::memcpy(&b, bytes.data() + day * sizeof b, sizeof b);
    return b;
  }
  // Stores entries in a day's book as earlier "Add" commands would have.
  void Put(int day, const std::vector<std::pair<std::string, std::string>>& entries) {
    // Starts from the book on file because WriteBook is given no day number, so the book itself
    // has to carry it.
    ReservationBook b = Book(day);
    for (const auto& [member, item] : entries)
      ASSERT_TRUE(reservations::StoreEntry(b, member, item, 0));
    // WriteBook wants the lock as proof that the mutex is held. It is released when Put returns,
    // before the test runs a command.
    store::DataLock lock(shop().dataMutex);
    ASSERT_TRUE(reservations::WriteBook(lock, shop(), b));
  }
  static std::vector<std::string> Items(const ReservationBook& b) {
    std::vector<std::string> out;
    for (int p : reservations::PlacesInUse(b)) out.push_back(b.itemText[p].Str());
    return out;
  }

  TempShop t;
};

// Three entries go in with "next" and the fourth form is cancelled. Cancel drops only what is on
// that form, so GREEN is not stored while the three before it stay.
TEST_F(ReservationsTest, NextStoresEachEntryInCapitalsAndCancelKeepsThem) {
  t.ui.ExpectSelect("Select day:").Reply(2);
  t.ui.ExpectForm("Add reservation").Answer([](ui::Form& f) {
    EXPECT_EQ(f["date"].text, *store::ReadableDate("00:0017/12/2026"));
    EXPECT_TRUE(f["existingMembers"].choices.empty());
    return Enter("smith", "alien", "next")(f);
  });
  t.ui.ExpectForm("Add reservation").Answer([](ui::Form& f) {
    EXPECT_EQ(f["member"].text, "");
    EXPECT_EQ(f.focus, "member");
    EXPECT_EQ(f["existingMembers"].choices, std::vector<std::string>{"SMITH (item: ALIEN)"});
    EXPECT_EQ(f["existingItems"].choices, std::vector<std::string>{"ALIEN (by: SMITH)"});
    EXPECT_EQ(f["existingItems"].choice, 0);
    return Enter("jones", "Heat", "next")(f);
  });
  t.ui.ExpectForm("Add reservation").Answer(Enter("brown", "", "next"));  // texts not tested
  t.ui.ExpectForm("Add reservation").Answer(Enter("green", "ran", "cancel"));
  ReservationCommand(shop(), cmd::kAddReservation);
  t.ui.Verify();

  const ReservationBook b = Book(2);
  EXPECT_EQ(b.count, 3);
  EXPECT_EQ(b.dayIndex, 2);
  // BROWN was entered without a film, which still counts as a reservation with an empty item.
  EXPECT_EQ(Items(b), (std::vector<std::string>{"ALIEN", "HEAT", ""}));
  EXPECT_EQ(b.memberText[1].View(), "JONES");
  EXPECT_EQ(b.placeUsed[2], 2);
  EXPECT_EQ(b.placeUsed[3], 0);
  EXPECT_EQ(Book(0).count, 0);

  // The day list counts them after that day only.
  t.ui.ExpectSelect("Select day:").Cancel();
  ReservationCommand(shop(), cmd::kAddReservation);
  ASSERT_EQ(t.ui.selectLines.size(), 28u);
  EXPECT_EQ(t.ui.selectLines[0], *store::ReadableDate("00:0015/12/2026"));
  EXPECT_EQ(t.ui.selectLines[2], *store::ReadableDate("00:0017/12/2026") + " (3)");
  EXPECT_EQ(t.ui.selectLines[27], *store::ReadableDate("00:0011/01/2027"));  // over the year end
}

TEST_F(ReservationsTest, AddAndFinishStoresForTodayWithoutAskingTheDay) {
  t.ui.ExpectForm("Add reservation").Answer(Enter("smith", "alien", "finish"));
  ReservationCommand(shop(), cmd::kAddReservationToday);
  t.ui.Verify();
  EXPECT_EQ(Items(Book(0)), std::vector<std::string>{"ALIEN"});
}

// After each search the form opens again with the result filled in. A hit moves the focus on, from
// member to item and from item to "next"; a miss empties the item, even one found before, and puts
// the focus back on it.
TEST_F(ReservationsTest, FindFillsTheEntriesFromTheSearches) {
  t.ui.ExpectForm("Add reservation").Answer([](ui::Form&) { return "findMember"; });
  t.ui.ExpectNamePrompt("Find member").Reply("7", "");
  t.ui.ExpectForm("MEMBER").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectForm("Add reservation").Answer([](ui::Form& f) {
    EXPECT_EQ(f["member"].text, "7, JOHN SMITH");
    EXPECT_EQ(f.focus, "item");
    return "findItem";
  });
  t.ui.ExpectPrompt("Find film number / title / fragment").Reply("12");
  t.ui.ExpectForm("FilmDisplay").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectForm("Add reservation").Answer([](ui::Form& f) {
    EXPECT_EQ(f["item"].text, "ALIEN");
    EXPECT_EQ(f.focus, "next");
    return "findItem";
  });
  t.ui.ExpectPrompt("Find film number / title / fragment").Reply("99");  // not on file
  t.ui.ExpectForm("Add reservation").Answer([](ui::Form& f) {
    EXPECT_EQ(f["item"].text, "");
    EXPECT_EQ(f.focus, "item");
    f.Type("item", "ALIEN");
    return "finish";
  });
  ReservationCommand(shop(), cmd::kAddReservationToday);
  t.ui.Verify();
  EXPECT_EQ(Book(0).memberText[0].View(), "7, JOHN SMITH");
}

TEST_F(ReservationsTest, TwoHundredPlacesThenTotalReached) {
  // One place is left of 200, index 199. LAST takes it, and the entry after that is refused.
  std::vector<std::pair<std::string, std::string>> entries(199, {"M", "I"});
  Put(0, entries);
  // The last place is taken; the next entry finds none and stays on screen.
  t.ui.ExpectForm("Add reservation").Answer(Enter("last", "one", "next"));
  t.ui.ExpectForm("Add reservation").Answer(Enter("one", "more", "next"));
  t.ui.ExpectMessage("Total reached", "Reservations");
  t.ui.ExpectForm("Add reservation").Answer([](ui::Form& f) {
    EXPECT_EQ(f["member"].text, "ONE");
    return "cancel";
  });
  ReservationCommand(shop(), cmd::kAddReservationToday);
  ReservationBook b = Book(0);
  EXPECT_EQ(b.count, 200);
  // This ONE is the item of LAST's entry. The refused entry had ONE as its member and MORE as its
  // item.
  EXPECT_EQ(b.itemText[199].View(), "ONE");

  // A full day refuses before the dialog opens.
  t.ui.ExpectMessage("Total reached", "Reservations");
  ReservationCommand(shop(), cmd::kAddReservationToday);
  t.ui.Verify();
}

TEST_F(ReservationsTest, DeletingTheFirstOfThreeKeepsTheOthersInOrder) {
  Put(1, {{"A", "ONE"}, {"B", "TWO"}, {"C", "THREE"}});
  t.ui.ExpectSelect("Select day:").Reply(1);
  t.ui.ExpectSelect("Delete reservation").Reply(0);
  t.ui.ExpectMessage("Updated", "Reservations");
  ReservationCommand(shop(), cmd::kDeleteReservation);
  // selectLines holds the last list shown, here the delete list and not the day list. Its lines
  // give the member first, while the LIST grid below gives the item first.
  EXPECT_EQ(t.ui.selectLines, (std::vector<std::string>{"A, ONE", "B, TWO", "C, THREE"}));

  const ReservationBook b = Book(1);
  EXPECT_EQ(b.count, 2);
  EXPECT_EQ(Items(b), (std::vector<std::string>{"TWO", "THREE"}));
  EXPECT_EQ(b.placeUsed[1], 2);
  EXPECT_EQ(b.placeUsed[2], 0);
  EXPECT_EQ(b.itemText[2].View(), "");

  t.ui.ExpectSelect("Select day:").Reply(1);
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Reservations: " + store::WeekdayDateText({2026, 12, 16}) + "  Total: 2");
    const auto& rows = f["grid"].grid;
    EXPECT_EQ(rows[0], (std::array<std::string, 4>{"1", "TWO", "B", ""}));
    EXPECT_EQ(rows[1], (std::array<std::string, 4>{"2", "THREE", "C", ""}));
    EXPECT_EQ(rows[2][0], "");
    return "ok";
  });
  ReservationCommand(shop(), cmd::kListReservations);
  t.ui.Verify();
}

TEST_F(ReservationsTest, AmendStoresCapitalsAndRefusesThirtyCharacters) {
  Put(0, {{"SMITH", "ALIEN"}, {"JONES", "HEAT"}});
  t.ui.ExpectSelect("Select day:").Reply(0);
  t.ui.ExpectSelect("Amend reservation").Reply(1);
  // Thirty characters is one too many. The refusal ends the command before the film is asked for,
  // so no film prompt is scripted here and the old text stays.
  t.ui.ExpectPrompt("Member details:").WithProposed("JONES").Reply(std::string(30, 'x'));
  t.ui.ExpectAsk("30 characters", "Input exceeds aloowed length").Reply(ui::Answer::Ok);
  ReservationCommand(shop(), cmd::kAmendReservation);
  EXPECT_EQ(Book(0).memberText[1].View(), "JONES");

  t.ui.ExpectSelect("Select day:").Reply(0);
  t.ui.ExpectSelect("Amend reservation").Reply(1);
  t.ui.ExpectPrompt("Member details:").Reply(std::string(29, 'y'));
  t.ui.ExpectPrompt("Film:").WithProposed("HEAT").Reply("aliens");
  t.ui.ExpectMessage("Updated", "Reservations");
  ReservationCommand(shop(), cmd::kAmendReservation);
  const ReservationBook b = Book(0);
  EXPECT_EQ(b.memberText[1].View(), std::string(29, 'Y'));
  EXPECT_EQ(Items(b), (std::vector<std::string>{"ALIEN", "ALIENS"}));

  // A line that is no reservation.
  t.ui.ExpectSelect("Select day:").Reply(0);
  t.ui.ExpectSelect("Amend reservation").Reply(5);
  t.ui.ExpectMessage("No reservations held", "Amend Reservation");
  ReservationCommand(shop(), cmd::kAmendReservation);
  t.ui.Verify();
}

TEST_F(ReservationsTest, EmptyDayAndMissingFileAreReported) {
  for (int command : {cmd::kListReservations, cmd::kPrintReservations, cmd::kAmendReservation,
                      cmd::kDeleteReservation}) {
    t.ui.ExpectSelect("Select day:").Reply(4);
    t.ui.ExpectMessage("No reservations recorded.", "Reservations");
    ReservationCommand(shop(), command);
  }
  // The file disappears while the shop is open. The command has to report that without leaving a
  // new, empty resn.dat behind.
  std::filesystem::remove(t.dir() / "resn.dat");
  t.ui.ExpectMessage("Data file: resn.dat.", "Problem");
  ReservationCommand(shop(), cmd::kAddReservationToday);
  t.ui.Verify();
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "resn.dat"));
}

TEST_F(ReservationsTest, PrintedDayHasHeadingLinesAndEndOutput) {
  Put(3, {{"SMITH", "ALIEN"}, {"JONES", "HEAT"}});
  shop().heading.lines[0] = "VIDEO WORLD";
  t.ui.ExpectSelect("Select day:").Reply(3);
  ReservationCommand(shop(), cmd::kPrintReservations);
  t.ui.Verify();
  ASSERT_EQ(t.printing.documents.size(), 1u);
  ASSERT_EQ(t.printing.documents[0].pages.size(), 1u);
  const auto& page = t.printing.Page(0, 0);
  EXPECT_EQ(page.Line(0),
            "VIDEO WORLD Reservations: " + store::WeekdayDateText({2026, 12, 18}) + "  Total: 2");
  char line[80];
  // Counted from 0, the item starts at column 17 and the member at column 48: 16 for the number, a
  // space, 30 for the item, a space.
  std::snprintf(line, sizeof line, "%-16d %-30s %s", 1, "ALIEN", "SMITH");
  EXPECT_EQ(page.Line(2), line);
  std::snprintf(line, sizeof line, "%-16d %-30s %s", 2, "HEAT", "JONES");
  EXPECT_EQ(page.Line(3), line);
  EXPECT_EQ(page.Line(4), "");
  EXPECT_EQ(page.Line(5), "End output.");
}

TEST_F(ReservationsTest, PrintedPagesBreakAndAFullLastPageIsFollowedByEndOutput) {
  // 6600 / (80 + 2): lines 2..80 fit a page, 79 places.
  Put(0, std::vector<std::pair<std::string, std::string>>(79, {"M", "I"}));
  t.ui.ExpectSelect("Select day:").Reply(0);
  ReservationCommand(shop(), cmd::kPrintReservations);
  ASSERT_EQ(t.printing.documents[0].pages.size(), 2u);
  EXPECT_NE(t.printing.Page(0, 0).Line(80), "");
  EXPECT_EQ(t.printing.Page(0, 1).Line(2), "");
  EXPECT_EQ(t.printing.Page(0, 1).Line(3), "End output.");
}

TEST(ReservationDays, DaysAheadCrossMonthAndYearEndsWithTheShopsLeapYears) {
  // The order differs within a row: today is year, month, day, but the expected date is day,
  // month, year.
  struct Case {
    ui::LocalTime today;
    int days;
    int day, month, year;
  };
  // 27/2 plus 3 is 30, less the 29 days of February 2028, so 1 March; in 2027 February has 28 days
  // and two days are enough to get there. Zero days gives today back.
  const Case cases[] = {
      {{2026, 12, 15}, 27, 11, 1, 2027}, {{2028, 2, 27}, 2, 29, 2, 2028},
      {{2028, 2, 27}, 3, 1, 3, 2028},    {{2027, 2, 27}, 2, 1, 3, 2027},
      {{2100, 2, 28}, 1, 29, 2, 2100},  // every fourth year, as the shop counts
      {{2026, 4, 30}, 0, 30, 4, 2026},
  };
  for (const Case& c : cases) {
    const store::CalendarDate d = store::DateAfterDays(c.today, c.days);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.year, c.year);
  }
}

struct NotifyCase {
  const char* reserved;  // as typed when the reservation was added
  int notices;
};

// ReservationsTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class NotifyTest : public ReservationsTest, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(NotifyTest, ReturnedTitleMatchesTodaysItemTextExactly) {
  Put(0, {{"SMITH", GetParam().reserved}, {"JONES", "HEAT"}});
  Put(1, {{"BROWN", "ALIEN"}});  // tomorrow's book is not looked at
  // 2 switches the notices on and 0 switches them off.
  shop().config.Setting(store::setting::kNotifyOnReturn) = 2;
  for (int i = 0; i < GetParam().notices; ++i) t.ui.ExpectMessage("ALIEN", "Film reserved");
  EXPECT_TRUE(reservations::NotifyReserved(shop(), {"ALIEN"}));
  t.ui.Verify();
}

// A trailing space or one letter more is enough to miss, so texts are neither trimmed nor matched
// by their beginning. Lower case as typed still matches.
INSTANTIATE_TEST_SUITE_P(Table, NotifyTest,
                         ::testing::Values(NotifyCase{"ALIEN", 1}, NotifyCase{"alien", 1},
                                           NotifyCase{"ALIEN ", 0}, NotifyCase{"ALIENS", 0}));

// The same reservation gives one notice when the option is on. NotifyReserved returns true either
// way, so its result does not tell whether anything was shown.
TEST_F(ReservationsTest, NoNoticeWhenTheOptionIsOff) {
  Put(0, {{"SMITH", "ALIEN"}});
  shop().config.Setting(store::setting::kNotifyOnReturn) = 0;
  EXPECT_TRUE(reservations::NotifyReserved(shop(), {"ALIEN"}));
  t.ui.Verify();
}

}  // namespace
}  // namespace kv::test
