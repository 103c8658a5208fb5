/*
 * Runs the rental count forms, the ranking of most rented films and the report commands' access
 * checks against a temporary shop with a scripted user interface. The report tests put counters or
 * film records in place before Open(), script the expected dialogs in the order they must appear,
 * and check each form inside its scripted answer. The access test goes through a CommandTable
 * instead and changes the operator number and one flag on an open shop. The last test needs no
 * shop and compares the menu text with the key table.
 */
#include "reports/reports_commands.h"

#include <gtest/gtest.h>

#include "reports/highest_historic.h"
#include "reports/rental_counts.h"
#include "shell/menu_model.h"
#include "store/sorted_list_record.h"
#include "support/temp_shop.h"

namespace kv::reports {
namespace {

using test::TempShop;

// Categories 1 and 18 keep their figures in separate stretches of the counters (80 and 90 against
// 48 and 58), so both are checked. Category 2 has a code but no count and must read 0.
TEST(RentalCounts, CategoriesTodayThenMonth) {
  TempShop t;
  t.config.counters[80] = 3;   // category 1 today
  t.config.counters[90] = 12;  // category 1 this month
  t.config.counters[48] = 1;   // category 18 today
  t.config.counters[58] = 9;   // category 18 this month
  ASSERT_TRUE(t.Open());
  {
    store::DataLock lock(t.shop().dataMutex);
    t.shop().config.SetCategoryCode(1, "DRA");
    t.shop().config.SetCategoryCode(2, "COM");
    t.shop().config.SetCategoryCode(18, "KID");
  }
  // Leaving today's form with cancel still brings up the month's form, so both are scripted, in
  // this order.
  t.ui.ExpectForm("CATEGORIES").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Film categories for today");
    EXPECT_EQ(f["row1"].text, "1");
    EXPECT_EQ(f["code1"].text, "DRA");
    EXPECT_EQ(f["category1"].text, "3");
    EXPECT_EQ(f["code2"].text, "COM");
    EXPECT_EQ(f["category2"].text, "0");
    EXPECT_EQ(f["row18"].text, "18");
    EXPECT_EQ(f["code18"].text, "KID");
    EXPECT_EQ(f["category18"].text, "1");
    return std::string("cancel");
  });
  t.ui.ExpectForm("CATEGORIES").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Film categories for month");
    EXPECT_EQ(f["code1"].text, "DRA");
    EXPECT_EQ(f["category1"].text, "12");
    EXPECT_EQ(f["category18"].text, "9");
    return std::string("ok");
  });
  RentalsByCategory(t.shop());
}

TEST(RentalCounts, BandsTodayAndMonth) {
  TempShop t;
  t.config.counters[61] = 4;  // band 1 today
  t.config.counters[79] = 6;  // band 9 (day returns and bands 10-18) this month
  ASSERT_TRUE(t.Open());
  t.ui.ExpectForm("REPORT").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Rentals by charge band");
    EXPECT_EQ(f["today1"].label, "Band 1");
    EXPECT_EQ(f["today1"].text, "4");
    EXPECT_EQ(f["today1"].group, "Today");
    EXPECT_EQ(f["month9"].label, "Band 9");
    EXPECT_EQ(f["month9"].group, "Month");
    EXPECT_EQ(f["month9"].text, "6");
    // Band 1 was counted for today alone, so a 0 here shows that the two groups read different
    // counters.
    EXPECT_EQ(f["month1"].text, "0");
    return std::string("ok");
  });
  RentalsByChargeBand(t.shop());
}

store::FilmRecord Rented(store::ItemNumber n, int count, const char* category = "ACT") {
  store::FilmRecord f = test::Film(n, "TITLE " + std::to_string(n));
  f.rentalCount = count;
  f.category = category;
  // Time and date are stored run together; the list shows just the date part, 01/12/2026.
  f.lastRental = "12:0001/12/2026";
  return f;
}

// 37 and 105 share no factor, so (i * 37) % 105 + 1 gives each count from 1 to 105 once: item 1000
// gets 1, item 1001 gets 38. Without ties the order is fixed, and the hundred kept run from 105
// down to 6.
TEST(HighestHistoric, TheHundredMostRentedLargestFirst) {
  TempShop t;
  // 105 items: counts 1..105 in a scrambled file order, and a deleted slot with a high count.
  for (int i = 0; i < 105; ++i) t.films.push_back(Rented(1000 + i, (i * 37) % 105 + 1));
  t.films.push_back(store::DeletedFilmRecord());
  // This count would lead the ranking, so a first row of 105 proves that the deleted slot is
  // passed over.
  t.films.back().rentalCount = 999;
  ASSERT_TRUE(t.Open());
  t.ui.ExpectSelect("Select category").Reply(0);
  std::vector<lists::ListRow> first;
  t.ui.ExpectForm("LIST").Answer([&](ui::Form& f) {
    EXPECT_EQ(f.caption, "Top films: All categories");
    EXPECT_EQ(f["hint"].text, "Left click for record");
    // Copied out because the rows are checked after HighestHistoric() has returned.
    first = f["grid"].grid;
    return std::string("cancel");
  });
  HighestHistoric(t.shop());
  EXPECT_EQ(t.ui.selectLines.size(), 19u);
  EXPECT_EQ(t.ui.selectLines.front(), "ALL");
  // A page holds 13 rows, here the counts 105 down to 93.
  ASSERT_EQ(first.size(), 13u);
  EXPECT_EQ(first[0][2], "105");
  EXPECT_EQ(first[0][3], "01/12/2026");
  EXPECT_EQ(first[12][2], "93");
  // The work file is still there after the list closes and holds the whole ranking, so the end of
  // it can be checked without paging. The record at index 99 has the count 105 - 99 = 6.
  const std::string work = t.ReadFile("f2.dat");
  ASSERT_EQ(work.size(), 100 * sizeof(store::SortedListRecord));
  store::SortedListRecord last;
  std::memcpy(&last, work.data() + 99 * sizeof last, sizeof last);
  EXPECT_EQ(last.second.View(), "6");
  EXPECT_EQ(last.name.View(), "TITLE " + std::to_string(last.number));
}

// Film 2 has the highest count but belongs to ACT, so it must be left out. Film 3 (7 rentals)
// before film 1 (5) shows the order by count, not by file position.
TEST(HighestHistoric, OneCategoryListsEveryItemOfIt) {
  TempShop t;
  t.films = {Rented(1, 5, "DRA"), Rented(2, 9, "ACT"), Rented(3, 7, "DRA")};
  ASSERT_TRUE(t.Open());
  {
    store::DataLock lock(t.shop().dataMutex);
    t.shop().config.SetCategoryCode(1, "ACT");
    t.shop().config.SetCategoryCode(2, "DRA");
  }
  t.ui.ExpectSelect("Select category").Reply(2);
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Top films for category DRA");
    EXPECT_EQ(f["grid"].grid[0], (lists::ListRow{"3", "TITLE 3", "7", "01/12/2026"}));
    EXPECT_EQ(f["grid"].grid[1][0], "1");
    EXPECT_EQ(f["grid"].grid[2][0], "");
    return std::string("ok");
  });
  HighestHistoric(t.shop());

  // A category without items ends without a list; so does Cancel.
  t.ui.ExpectSelect("Select category").Reply(5);
  HighestHistoric(t.shop());
  t.ui.ExpectSelect("Select category").Cancel();
  HighestHistoric(t.shop());
}

// A restricted operator (3) meets a command whose flag is 0 with nothing at all; with the flag
// at 2, or as operator 1, the command starts.
TEST(ReportsAccess, FlaggedCommandsFollowTheirAccessFlags) {
  struct Case {
    int command;
    int flag;
    // Scripts the first dialog of the command and leaves it at once, which is enough to prove the
    // start without changing any data.
    std::function<void(test::ScriptedUi&)> expectStart;
  };
  const Case cases[] = {
      {cmd::kDailyOverview, store::setting::kAllowStatusDisplay,
       [](test::ScriptedUi& ui) {
         ui.ExpectForm("STATUS").Answer([](ui::Form&) { return "ok"; });
       }},
      {cmd::kTakings, store::setting::kAllowTakings,
       [](test::ScriptedUi& ui) { ui.ExpectPrompt("From (Earliest 01-12-2025):").Cancel(); }},
      {cmd::kPrintTakings, store::setting::kAllowPrintTakings,
       [](test::ScriptedUi& ui) { ui.ExpectPrompt("From (Earliest 01-12-2025):").Cancel(); }},
      {cmd::kPurgeTakings, store::setting::kAllowPurgeTakings,
       [](test::ScriptedUi& ui) { ui.ExpectAsk("Are you sure?").Reply(ui::Answer::Cancel); }},
      {cmd::kTakingsAmendment, store::setting::kAllowTakingsAmendment,
       [](test::ScriptedUi& ui) { ui.ExpectPrompt("Amend (Earliest 01-12-2025):").Cancel(); }},
  };
  commands::CommandTable table;
  RegisterReportsCommands(table);
  for (const Case& c : cases) {
    // A new shop for each case keeps a flag raised for one command from opening the next.
    TempShop t;
    ASSERT_TRUE(t.Open());
    t.shop().operatorNumber = 3;
    EXPECT_FALSE(table.Run(t.shop(), c.command)) << c.command;
    // Checking the script after each stage ties a dialog that failed to appear to the stage that
    // expected it.
    t.ui.Verify();

    t.shop().config.Setting(c.flag) = 2;
    c.expectStart(t.ui);
    EXPECT_TRUE(table.Run(t.shop(), c.command)) << c.command;
    t.ui.Verify();

    // With the flag back at 0, the operator number alone must account for the start.
    t.shop().config.Setting(c.flag) = 0;
    t.shop().operatorNumber = 1;
    c.expectStart(t.ui);
    EXPECT_TRUE(table.Run(t.shop(), c.command)) << c.command;
  }
}

TEST(ReportsAccess, TakingsShowsF11ButTheKeyLogsOff) {
  // Menu text and key lookup are separate: changing the F11 shown in the entry does not change
  // what the key runs, so both are pinned here.
  const shell::MenuEntry* takings = shell::FindMenuEntry(cmd::kTakings);
  ASSERT_NE(takings, nullptr);
  EXPECT_EQ(takings->MenuText(), "&Takings\tF11");
  EXPECT_EQ(shell::CommandForKey("F11"), cmd::kLogOff);
  EXPECT_EQ(shell::CommandForKey("F12"), cmd::kDailyOverview);
}

}  // namespace
}  // namespace kv::reports
