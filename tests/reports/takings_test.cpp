/*
 * Follows the takings history from typed dates and amounts through the screen list and the printed
 * pages to amendment and purge. TakingsShop gives day d of the history the figure d, so an amount
 * in an expected line also tells how many days back it lies, and a month total is a sum of
 * consecutive numbers. Today's takings are held apart from the history, in takingsToday: they can
 * be amended, but they are not listed and a purge leaves them alone. Amendments and purges are
 * logged in bun4.dat, which the tests read back.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "reports/takings_history.h"
#include "store/dates.h"
#include "support/temp_shop.h"

namespace kv::reports {
namespace {

using test::TempShop;

// The weekday is computed from the date so that the two cannot disagree.
ui::LocalTime On(int year, int month, int day) {
  return ui::LocalTime{year, month, day, 10, 30, 0, ui::WeekdayOf(year, month, day)};
}

TEST(TakingsDates, PromptAndProposedStartDate) {
  // The earliest date is the first of the same month a year before. The list question pads the
  // month with a space and the amend question with a zero; the scripted prompts expect these texts
  // exactly.
  EXPECT_EQ(StartDateQuestion(DateUse::List, On(2007, 3, 15)), "From (Earliest 01- 3-2006):");
  EXPECT_EQ(StartDateQuestion(DateUse::Amend, On(2007, 3, 15)), "Amend (Earliest 01-03-2006):");
  EXPECT_EQ(StartDateProposal(DateUse::List, On(2007, 3, 15)), "01-03-2007");
  // The proposal lies 14 days back: 10 March less 14 days is 24 February. For an amendment a
  // pattern is proposed instead, which is refused if it is confirmed unchanged.
  EXPECT_EQ(StartDateProposal(DateUse::List, On(2007, 3, 10)), "24-02-2007");
  EXPECT_EQ(StartDateProposal(DateUse::List, On(2008, 1, 5)), "22-12-2007");
  EXPECT_EQ(StartDateProposal(DateUse::Amend, On(2007, 3, 15)), "dd-mm-yyyy");
  // Positions count from 0, so the day 379 days back is element 378.
  EXPECT_EQ(YearStartPosition(On(2007, 3, 15)), 378);  // 1 March 2006 is 379 days back
}

TEST(TakingsDates, StartDatesAcceptedAndRefused) {
  struct Case {
    ui::LocalTime today;
    const char* entry;
    DateUse use;
    bool accepted;
  };
  const Case cases[] = {
      {On(2007, 3, 15), "01-03-2006", DateUse::List, true},
      {On(2007, 3, 15), "28-02-2006", DateUse::List, false},  // before the earliest
      {On(2007, 3, 15), "14-03-2007", DateUse::List, true},
      {On(2007, 3, 15), "15-03-2007", DateUse::List, false},   // today is not listed
      {On(2007, 3, 15), "15-03-2007", DateUse::Amend, true},   // but may be amended
      {On(2007, 3, 15), "16-03-2007", DateUse::Amend, false},  // after today
      {On(2007, 3, 15), "29-02-2007", DateUse::List, false},
      {On(2008, 3, 15), "29-02-2008", DateUse::List, true},
      {On(2007, 3, 15), "31-04-2006", DateUse::List, false},
      {On(2007, 3, 15), "01-13-2006", DateUse::List, false},
      {On(2007, 3, 15), "01-03-2005", DateUse::List, false},
      {On(2007, 3, 15), "dd-mm-yyyy", DateUse::Amend, false},
      {On(2007, 3, 15), "", DateUse::List, false},
  };
  // The range runs from the first of the month a year ago up to yesterday for List and up to today
  // for Amend. A date must also exist in the calendar: 29 February passes in 2008 and fails in
  // 2007.
  for (const Case& c : cases)
    EXPECT_EQ(ReadStartDate(c.entry, c.use, c.today).has_value(), c.accepted) << c.entry;
}

TEST(TakingsDates, AmountsThatReplaceADaysFigure) {
  EXPECT_EQ(ReadTakingsAmount("123.45"), 123.45f);
  EXPECT_EQ(ReadTakingsAmount(" 7 "), 7.0f);
  EXPECT_EQ(ReadTakingsAmount("0"), 0.0f);
  // The standard float parsers accept signs, NAN, INF, exponents and hexadecimal, so this reader
  // has to be stricter than they are. 100000 is already too large, while 0 is a valid figure for a
  // day.
  for (const char* bad : {"ABC", "-5", "+5", "NAN", "INF", "1E9", "0X10", "1.2.3", ".", "",
                          "100000", "99999999999999999999999"})
    EXPECT_FALSE(ReadTakingsAmount(bad).has_value()) << bad;
}

struct TakingsShop : TempShop {
  explicit TakingsShop(int year = 2026, int month = 12, int day = 15) {
    clock.Set(year, month, day);
    // The stored date agrees with the clock. The tests rely on Open() leaving the history as it
    // was filled, so that day d still reads d.
    config.lastUseDay = day;
    config.counters[2] = day;
    config.counters[3] = month;
    config.counters[4] = year;
    for (int d = 1; d <= store::kTakingsDays; ++d) config.TakingsHistory(d) = static_cast<float>(d);
    config.takingsToday = 50;
    EXPECT_TRUE(Open());
    shop().heading.lines[0] = "CORNER VIDEO";
    shop().operatorNumber = 2;
  }
  // Takes the lock just for the read and returns a plain number, so the caller keeps no reference
  // into the shared configuration.
  float History(int d) {
    store::DataLock lock(shop().dataMutex);
    return shop().config.TakingsHistory(d);
  }
};

TEST(TakingsList, PagesFromTheStartDateToYesterdayWithMonthTotals) {
  TakingsShop t(2008, 3, 10);
  std::vector<lists::ListRow> rows;
  t.ui.ExpectPrompt("From (Earliest 01- 3-2007):").WithProposed("25-02-2008").Reply("28-02-2008");
  t.ui.ExpectForm("LIST").Answer([&](ui::Form& f) {
    EXPECT_EQ(f.caption, "Takings list");
    EXPECT_EQ(f["hint"].text, "");
    for (const auto& r : f["grid"].grid) rows.push_back(r);
    return std::string("ok");
  });
  DisplayTakings(t.shop());
  // The page has 13 rows: eleven days from 28 February to 9 March, then two blank ones.
  ASSERT_EQ(rows.size(), 13u);
  // 28 February is 11 days back; 29 February follows it and closes the month.
  EXPECT_EQ(rows[0], (lists::ListRow{"", "Thursday            28/ 2/2008", "11.00", ""}));
  // The total covers the whole of February, not just the two days listed: 29 days averaging 24
  // make 696.
  EXPECT_EQ(rows[1], (lists::ListRow{"", "Friday              29/ 2/2008", "10.00",
                                     "Month: 696.00"}));  // elements 10..38
  EXPECT_EQ(rows[2][1], "Saturday             1/ 3/2008");
  // Yesterday ends the list but not the month, so no month total stands here.
  EXPECT_EQ(rows[10], (lists::ListRow{"", "Sunday               9/ 3/2008", "1.00", ""}));
  EXPECT_EQ(rows[11], lists::ListRow{});  // today is not listed
}

TEST(TakingsList, MoreContinuesWithTheNextDays) {
  TakingsShop t;
  std::vector<std::vector<lists::ListRow>> pages;
  t.ui.ExpectPrompt("From (Earliest 01-12-2025):").Reply("28-11-2026");
  t.ui.ExpectForm("LIST").Answer([&](ui::Form& f) {
    pages.push_back(f["grid"].grid);
    EXPECT_TRUE(f.FindButton("more")->visible);
    // Press() returns false because the form stays open; its grid is refilled in place, so each
    // page is copied before the next is asked for.
    EXPECT_FALSE(f.Press("more"));
    pages.push_back(f["grid"].grid);
    EXPECT_FALSE(f.FindButton("more")->visible);
    return std::string("ok");
  });
  DisplayTakings(t.shop());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0][2][3], "Month: 885.00");  // 30 November, 15 days back: elements 15..44
  // The first page runs from 28 November to 10 December, 13 days, and the second takes up on the
  // 11th.
  EXPECT_EQ(pages[1][0][1], "Friday              11/12/2026");
  EXPECT_EQ(pages[1][3][1], "Monday              14/12/2026");
  EXPECT_EQ(pages[1][4][1], "");
}

// A refused date ends the command with a message and no list. Cancel ends it silently, before the
// print dialog is reached.
TEST(TakingsList, RefusedDateAndCancel) {
  TakingsShop t;
  t.ui.ExpectPrompt("From (Earliest 01-12-2025):").Reply("30-11-2025");
  t.ui.ExpectMessage("Non valid date", "Problem");
  DisplayTakings(t.shop());
  t.ui.ExpectPrompt("From (Earliest 01-12-2025):").Cancel();
  PrintTakings(t.shop());
  EXPECT_EQ(t.printing.dialogsShown, 0);
}

TEST(TakingsList, PrintedPagesWithHeadingMonthTotalsAndEndOutput) {
  TakingsShop t;
  t.ui.ExpectPrompt("From (Earliest 01-12-2025):").Reply("01-12-2025");
  PrintTakings(t.shop());
  ASSERT_EQ(t.printing.documents.size(), 1u);
  const auto& doc = t.printing.documents[0];
  EXPECT_TRUE(doc.cancelWindow);
  // 379 days at 79 lines a page (lines 2-80 of a 6600-unit page at the default 80-unit font).
  ASSERT_EQ(doc.pages.size(), 5u);
  const auto& first = *doc.pages[0];
  EXPECT_EQ(first.Line(0), "CORNER VIDEO Takings: December 15 2026  Page: 1");
  EXPECT_EQ(first.Line(1), "");
  EXPECT_EQ(first.Line(2), "Monday       1/12/2025  379.00");
  EXPECT_EQ(first.Line(32), "Wednesday   31/12/2025  349.00  Month: 11284.00");  // 349..379
  // The 79th day printed: 379 - 78 = 301. The next page goes on with 300.
  EXPECT_EQ(first.Line(80), "Tuesday     17/ 2/2026  301.00");
  EXPECT_EQ(doc.pages[1]->Line(0), "CORNER VIDEO Takings: December 15 2026  Page: 2");
  EXPECT_EQ(doc.pages[1]->Line(2), "Wednesday   18/ 2/2026  300.00");
  const auto& last = *doc.pages[4];
  EXPECT_EQ(last.Line(64), "Monday      14/12/2026  1.00");
  EXPECT_EQ(last.Line(65), "");
  EXPECT_EQ(last.Line(66), "End output.");
}

TEST(TakingsAmendment, TodayChangesOnlyTodaysTakingsAndIsLogged) {
  TakingsShop t;
  t.ui.ExpectPrompt("Amend (Earliest 01-12-2025):").WithProposed("dd-mm-yyyy").Reply("15-12-2026");
  // The prompt proposes the present figure. An entry for today is logged with two decimals, so
  // 61.5 becomes 61.50, whereas a past day's entry keeps the text as typed.
  t.ui.ExpectPrompt("Today").WithProposed("50.00").Reply("61.5");
  AmendTakings(t.shop());
  EXPECT_EQ(t.shop().config.takingsToday, 61.5f);
  EXPECT_EQ(t.History(1), 1.0f);
  EXPECT_NE(t.ReadFile("bun4.dat")
                .find("\r\n10:30 15/12/2026  Takings amendment\r\nfor 15/12/2026: 61.50\r\n"),
            std::string::npos);
}

TEST(TakingsAmendment, PastDayIsLabelledByItsDateAndLoggedAsTyped) {
  TakingsShop t;
  t.ui.ExpectPrompt("Amend (Earliest 01-12-2025):").Reply("05-12-2026");
  // 5 December is 10 days back, so the figure proposed is 10.00 and the new one goes to day 10.
  // The label is built by the same date function that the prompt must match.
  t.ui.ExpectPrompt(*store::ReadableBareDate("05/12/2026")).WithProposed("10.00").Reply("12.3");
  AmendTakings(t.shop());
  EXPECT_EQ(t.History(10), 12.3f);
  EXPECT_EQ(t.shop().config.takingsToday, 50.0f);
  EXPECT_NE(t.ReadFile("bun4.dat")
                .find("\r\n10:30 15/12/2026  Takings amendment\r\nfor 5/12/2026: 12.3\r\n"),
            std::string::npos);
}

TEST(TakingsAmendment, BadFiguresKeepTheOldOne) {
  for (const char* typed : {"TEN", "-5", "NAN", "INF", "1E30"}) {
    // A new shop for each text means that neither the figure nor the log carries anything over
    // from the one before.
    TakingsShop t;
    t.ui.ExpectPrompt("Amend (Earliest 01-12-2025):").Reply("05-12-2026");
    t.ui.ExpectPrompt(*store::ReadableBareDate("05/12/2026")).Reply(typed);
    t.ui.ExpectMessage("Outside range", "Problem");
    AmendTakings(t.shop());
    EXPECT_EQ(t.History(10), 10.0f) << typed;
    EXPECT_EQ(t.ReadFile("bun4.dat").find("Takings amendment"), std::string::npos);
  }
  TakingsShop t;
  // Tomorrow is refused at the date, so no prompt for a figure follows.
  t.ui.ExpectPrompt("Amend (Earliest 01-12-2025):").Reply("16-12-2026");
  t.ui.ExpectMessage("Non valid date", "Problem");
  AmendTakings(t.shop());
}

TEST(TakingsAmendment, UnwritableLogIsReportedAndTheFigureStays) {
  TakingsShop t;
  // A directory with the log's name cannot be opened as a file. The real file has to be removed
  // first, or the directory could not be created.
  std::filesystem::remove(t.dir() / "bun4.dat");
  std::filesystem::create_directory(t.dir() / "bun4.dat");
  t.ui.ExpectPrompt("Amend (Earliest 01-12-2025):").Reply("14-12-2026");
  t.ui.ExpectPrompt(*store::ReadableBareDate("14/12/2026")).Reply("3");
  t.ui.ExpectMessage("Data file: bun4.dat, not present.", "Fatal error");
  AmendTakings(t.shop());
  // The amendment is not undone when the log entry fails; the operator just gets the message.
  EXPECT_EQ(t.History(1), 3.0f);
}

TEST(PurgeTakings, AskedFirstThenEveryDayCleared) {
  TakingsShop t;
  t.ui.ExpectAsk("Are you sure?", "Purge entire takings history").Reply(ui::Answer::Cancel);
  PurgeTakings(t.shop());
  // After Cancel even a day far back in the history keeps its figure.
  EXPECT_EQ(t.History(401), 401.0f);

  t.ui.ExpectAsk("Are you sure?", "Purge entire takings history").Reply(ui::Answer::Ok);
  PurgeTakings(t.shop());
  // ASSERT stops at the first day that was not cleared instead of reporting the same failure for
  // the whole history.
  for (int d = 1; d <= store::kTakingsDays; ++d) ASSERT_EQ(t.History(d), 0.0f) << d;
  EXPECT_EQ(t.shop().config.takingsToday, 50.0f);
  EXPECT_NE(t.ReadFile("bun4.dat")
                .find("\r\n10:30 15/12/2026  Purge takings\r\nOperator: 2, Manager\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kv::reports
