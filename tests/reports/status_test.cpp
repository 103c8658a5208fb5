/*
 * Checks the daily overview window and the printed status report against one small shop whose
 * figures can be worked out by hand. StatusShop fills films, members and configuration and opens
 * the shop. The tests then either run the whole command or take a snapshot and pass it, with
 * chosen StatusFigures, to the functions that build the form or the report rows. Window and report
 * show many of the same figures, so a change to StatusShop can move the expected lines of both.
 * The tax breakdown is tested alone, on a bare configuration record.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "reports/daily_overview.h"
#include "reports/status_report.h"
#include "store/dates.h"
#include "support/temp_shop.h"

namespace kv::reports {
namespace {

using test::TempShop;

// A small shop on Tuesday 15/12/2026 at 10:30 (return deadline 20:00), started at 09:05.
struct StatusShop : TempShop {
  // Films, members and configuration are set before Open(); the heading and the start time belong
  // to the running shop and are set after it.
  StatusShop() {
    auto out = [](store::ItemNumber n, std::int64_t member, const char* due) {
      store::FilmRecord f = test::Film(n, "FILM");
      f.onLoanTo = member;
      f.dueBack = due;
      return f;
    };
    // Five slots make 4 films on the system, 3 of them out and 1 overdue. Film 1010 was due at
    // 10:00 and it is now 10:30, but it is not overdue while the day's deadline of 20:00 is still
    // ahead.
    films = {out(1001, 5001, "18:0014/12/2026"),  // a day late
             out(1002, 5001, "18:0016/12/2026"),  // due tomorrow
             test::Film(1003, "ON THE SHELF"),
             out(-1, 5002, "18:0001/12/2026"),     // a deleted slot counts for nothing
             out(1010, 5003, "10:0015/12/2026")};  // due today, before the deadline
    auto member = [](store::MemberNumber n, float balance, std::int64_t open) {
      store::MemberRecord m = test::Member(n, "SMITH");
      m.balance = balance;
      m.transactionOpen = open;
      return m;
    };
    // Positive balances add up to the total owed (2.50), negative ones to the debits (1.25 + 0.75
    // = 2.00, shown without a sign). Members with a non-zero transactionOpen are the active ones,
    // here 5001 and 5003. The slot numbered -1 adds nothing in spite of its balance of 100.
    members = {member(5001, 2.50f, 1), member(5002, -1.25f, 0), member(5003, -0.75f, 2),
               member(-1, 100.0f, 1)};
    store::ConfigRecord& c = config;
    // Day 1 is yesterday. Days 1 to 7 make the current week (70.00) and days 8 to 14 the week
    // before (35.00), hence the comparison of 200.00%.
    for (int d = 1; d <= 7; ++d) c.TakingsHistory(d) = 10;
    for (int d = 8; d <= 14; ++d) c.TakingsHistory(d) = 5;
    // Lies outside both weeks, so it shows up in the November total of the printed report and not
    // in the week figures.
    c.TakingsHistory(20) = 22;  // 25 November
    c.takingsToday = 12.5f;
    c.takingsLastDay = 10;
    c.rentalsLog[0] = 4;
    c.returnsLog[0] = 3;
    c.Setting(store::setting::kRentalsLastDay) = 6;
    c.Setting(store::setting::kReturnsLastDay) = 2;
    c.Setting(store::setting::kNewMembersToday) = 1;
    c.transactionNumber = 77;
    c.filmFormat = "VHS";
    c.gameFormat = "PLAY";
    // Entries 403 and 404 count rentals by format. Divided by the 4 rentals in rentalsLog[0] they
    // give 75% and 25%.
    c.DayFigure(403) = 3;
    c.DayFigure(404) = 1;
    c.DayFigure(405) = 2;
    c.DayFigure(406) = 7.5f;
    // Entries 407 and 410 come out as special offers 1 and 4 of the printed report; the two
    // between them stay 0.
    c.DayFigure(407) = 1;
    c.DayFigure(410) = 2;
    // Entry 461 is the stock sales total, and the entries after it are its lines: 4.00 + 0.25 =
    // 4.25.
    c.DayFigure(461) = 4.25f;
    c.DayFigure(462) = 4;
    c.DayFigure(463) = 0.25f;
    // The order is minute, hour, day, month, year: 18:05 on 14/12/2026, shown as Offtime. The
    // backup time starting at counter 10 is laid out the same way.
    for (int i : {0, 1, 2, 3, 4}) c.counters[i] = std::array{5, 18, 14, 12, 2026}[i];
    for (int i : {0, 1, 2, 3, 4}) c.counters[10 + i] = std::array{0, 9, 15, 12, 2026}[i];
    // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor, so
    // a failed Open() is recorded but does not stop the test.
    EXPECT_TRUE(Open());
    shop().heading.lines[0] = "CORNER VIDEO";
    // The last value is the weekday, 2 for Tuesday.
    shop().started = ui::LocalTime{2026, 12, 15, 9, 5, 0, 2};
  }
};

// Keyed by field id, so comparisons do not depend on the order of the fields. If two fields had
// the same id, the later one would replace the earlier.
std::map<std::string, std::string> Texts(const ui::Form& form) {
  std::map<std::string, std::string> out;
  // A line as it reads: its label, then its figure.
  for (const ui::Field& f : form.fields) out[f.id] = f.label + ": " + f.text;
  return out;
}

TEST(DailyOverview, EveryFigureOfASmallShop) {
  StatusShop t;
  std::map<std::string, std::string> shown;
  t.ui.ExpectForm("STATUS").Answer([&](ui::Form& f) {
    EXPECT_EQ(f.caption, "KAVENDO STATUS Tuesday December 15 2026 ");
    shown = Texts(f);
    return std::string("ok");
  });
  ShowDailyOverview(t.shop());
  const std::map<std::string, std::string> expected = {
      {"ontime", "Ontime: 09:05"},
      {"offtime", "Offtime: 18:05 14/12/2026"},
      {"backup", "Backup: 09:00 15/12/2026"},
      {"films", "Films on the system: 4"},
      {"activeFilms", "Active: 3"},
      {"highestFilm", "Highest film number: 1010"},
      {"members", "Members on the system: 3"},
      {"activeMembers", "Active: 2"},
      {"highestMember", "Highest member number: 5003"},
      {"rentToday", "Today Rent: 4"},
      {"rentYesterday", "Yesterday Rent: 6"},
      {"returnToday", "Today Return: 3"},
      {"returnYesterday", "Yesterday Return: 2"},
      {"overdue", "Overdue: 1"},
      {"takingsToday", "Today's takings: 12.50"},
      {"takingsLastWeekday", "Last Tuesday: 10.00"},
      {"takingsYesterday", "Yesterday's takings: 10.00"},
      {"currentWeek", "W/E 14/12/2026: 70.00"},
      {"lastWeek", "W/E 7/12/2026 total: 35.00"},
      {"weekComparison", "W/E 14/12 vs W/E 7/12: 200.00%"},
      {"owed", "Total owed: 2.50"},
      {"debits", "Total debits: 2.00"},
      {"format1", "Format 1 (VHS): 75% (3 rented)"},
      {"format2", "Format 2 (PLAY): 25% (1 rented)"},
      {"itemsSold", "Rental items sold (2): 7.50"},
      {"stockSales", "Stock sales: 4.25"},
  };
  // Whole maps are compared, so an added or dropped field fails as well as a wrong figure.
  EXPECT_EQ(shown, expected);
}

TEST(DailyOverview, ComparisonsWithoutFiguresAndWeeksAcrossAMonth) {
  StatusShop t;
  t.clock.Set(2008, 3, 3);  // W/E dates step back into a February of 29 days
  // The clock must be moved before this call, because the snapshot carries the date that the form
  // prints. Yesterday is 2 March, and seven days before it is 24 February; in a year without a
  // leap day it would be the 23rd.
  StatusSnapshot s = TakeStatusSnapshot(t.shop());
  s.config.rentalsLog[0] = 0;
  s.config.DayFigure(403) = 2;
  s.config.DayFigure(404) = 0;
  StatusFigures f;
  f.currentWeek = 70;  // last week 0: no percentage
  const auto texts = Texts(DailyOverviewForm(s, f));
  EXPECT_EQ(texts.at("currentWeek"), "W/E 2/3/2008: 70.00");
  EXPECT_EQ(texts.at("lastWeek"), "W/E 24/2/2008 total: 0.00");
  EXPECT_EQ(texts.at("weekComparison"), "W/E 2/3/2008 vs W/E 24/2/2008: 0.00%");
  EXPECT_EQ(texts.at("format1"), "Format 1 (VHS): 0% (2 rented)");  // no rentals: no division
  EXPECT_EQ(texts.at("format2"), "Format 2 (PLAY): 0% (0 rented)");
  EXPECT_EQ(texts.at("debits"), "Total debits: 0.00");
}

TEST(DailyOverview, MissingFilesStopTheFiguresButTheWindowShows) {
  StatusShop t;
  // The file is removed after Open(), so this tests the reading done when the window is asked for.
  // film.dat is read first; counts gathered before the failure stay, and later ones remain 0.
  std::filesystem::remove(t.dir() / "member.dat");
  t.ui.ExpectMessage("Data file: member.dat, not present.", "Fatal error");
  t.ui.ExpectForm("STATUS").Answer([](ui::Form& f) {
    EXPECT_EQ(f["activeFilms"].text, "3");  // film.dat was read before
    EXPECT_EQ(f["activeMembers"].text, "0");
    EXPECT_EQ(f["currentWeek"].text, "0.00");  // not computed
    return std::string("ok");
  });
  ShowDailyOverview(t.shop());

  // Both files are gone now, yet a single message is expected, because the work stops at the first
  // missing file.
  std::filesystem::remove(t.dir() / "film.dat");
  t.ui.ExpectMessage("Data file film.dat, not present.", "Fatal error");
  t.ui.ExpectForm("STATUS").Answer([](ui::Form& f) {
    EXPECT_EQ(f["activeFilms"].text, "0");
    return std::string("ok");
  });
  ShowDailyOverview(t.shop());
}

TEST(StatusReport, PageReadBackLineByLine) {
  StatusShop t;
  {
    store::DataLock lock(t.shop().dataMutex);
    t.shop().config.Setting(store::setting::kTax1Active) = 2;
    // Rates are in hundredths of a percent, so 1000 is 10%; the value 2 switches the tax on.
    t.shop().config.Setting(store::setting::kTax1Rate) = 1000;
  }
  PrintStatusReport(t.shop());
  ASSERT_EQ(t.printing.documents.size(), 1u);
  ASSERT_EQ(t.printing.documents[0].pages.size(), 1u);
  EXPECT_FALSE(t.printing.documents[0].cancelWindow);
  const test::RecordingCanvas& page = t.printing.Page(0, 0);
  std::vector<std::string> expected = {
      "CORNER VIDEO powerdown 10:30 Tuesday December 15 2026",
      "Today's takings: 12.50",
      "Status:",
      "Ontime: 09:05  Transaction number: 77",
      "Films on the system: 4, Members on the system: 3",
      "New members: 1",
      "Active Members: 2, Active films: 3",
      "Overdue: 1",
      "Today Rent: 4 Return: 3",
      "Yesterday Rent: 6 Return: 2",
      "Today vs. last Tuesday:  125.00%",
      "Current vs. last week:  200.00%",
      "Last weeks total: 35.00",
      "Current weeks total: 70.00",
      "",
      "Format 1 (VHS): 75% (3 rented)",
      "Format 2 (PLAY): 25% (1 rented)",
      "",
      "Special offer 1 rentals: 1",
      "Special offer 2 rentals: 0",
      "Special offer 3 rentals: 0",
      "Special offer 4 rentals: 2",
      "",
      "Rental items sold (2): 7.50",
      "",
      "Stock sales (4.25):",
      "Line 1   4.00",
      "Line 2   0.25",
      "Line 3   0.00",
      "Line 4   0.00",
      "Line 5   0.00",
      "Line 6   0.00",
      "Line 7   0.00",
      "Line 8   0.00",
      "Line 9   0.00",
      "Line 10  0.00",
      "",
      "Monthly totals:",
      "December   2025: 0.00 (T1: 0.00)",
  };
  // Names are padded to 10 characters so that the years line up.
  for (int m = 1; m <= 10; ++m)
    expected.push_back(std::string(store::MonthName(m)) +
                       std::string(10 - store::MonthName(m).size(), ' ') +
                       " 2026: 0.00 (T1: 0.00)");
  // Totals include the tax: 22 x 1000 / 11000 = 2.00.
  expected.push_back("November   2026: 22.00 (T1: 2.00)");
  // Days 1 to 14 fall in December and give 70 + 35 = 105; today's 12.50 makes 117.50.
  expected.push_back("December   2026: 117.50");  // this month so far and today, no tax parts
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(page.Line(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;
  // An empty line after the last expected one catches a surplus row.
  EXPECT_EQ(page.Line(static_cast<int>(expected.size()) + 1), "");
  // The percentage stands 10 units after its caption (60 units a character on this page).
  EXPECT_EQ(page.TextAt("125.00%").x, 24 * 60 + 10);
}

TEST(StatusReport, MonthLinesReachBackToTheSameMonthLastYear) {
  StatusShop t;
  t.clock.Set(2008, 2, 29);  // the month of last year ended 366 days ago: still printed
  const auto rows = StatusReportRows(TakeStatusSnapshot(t.shop()), StatusFigures{});
  std::vector<std::string> months;
  bool totals = false;
  for (const auto& r : rows) {
    // The row is taken before the flag is updated, which keeps the heading itself out of the list.
    // Fifteen characters cover the padded name, a space and the year.
    if (totals) months.push_back(r.text.substr(0, 15));
    totals = totals || r.text == "Monthly totals:";
  }
  ASSERT_EQ(months.size(), 13u);
  EXPECT_EQ(months.front(), "February   2007");
  EXPECT_EQ(months[11], "January    2008");
  EXPECT_EQ(months.back(), "February   2008");
}

TEST(StatusReport, TaxPartsOfAMonthTotal) {
  struct Case {
    int tax1Active, tax1Rate, tax2Active, tax2Rate, tax2OnTax1;
    double total;
    const char* parts;
  };
  // An empty result means that no breakdown is printed. That happens when neither tax is active,
  // even with rates set, and when both are active but tax 2 has no rate.
  const Case cases[] = {
      {2, 1000, 0, 0, 0, 110, " (T1: 10.00)"},
      {0, 0, 2, 2000, 0, 120, " (T2: 20.00)"},
      {0, 1000, 2, 2000, 0, 120, ""},  // tax 2 alone counts only while tax 1 has no rate
      {2, 1000, 2, 500, 0, 115, " (T1: 10.00, T2: 5.00)"},
      {2, 1000, 2, 1000, 0, 120, " (T1: 10.00, T2: 10.00)"},
      // Divisor 1000 + 500 + (1000 x 500 + 500) / 10000 (= 50, whole numbers) + 10000.
      {2, 1000, 2, 500, 2, 115.5, " (T1: 10.00, T2: 5.50)"},
      {2, 1000, 2, 0, 0, 110, ""},
      {0, 1000, 0, 1000, 0, 110, ""},
  };
  for (const Case& c : cases) {
    store::ConfigRecord config{};
    config.Setting(store::setting::kTax1Active) = c.tax1Active;
    config.Setting(store::setting::kTax1Rate) = c.tax1Rate;
    config.Setting(store::setting::kTax2Active) = c.tax2Active;
    config.Setting(store::setting::kTax2Rate) = c.tax2Rate;
    config.Setting(store::setting::kTax2OnTax1) = c.tax2OnTax1;
    EXPECT_EQ(TaxParts(config, c.total), c.parts)
        << c.tax1Active << "/" << c.tax1Rate << " " << c.tax2Active << "/" << c.tax2Rate;
  }
}

TEST(StatusReport, NothingPrintedWhenTheDialogIsCancelled) {
  StatusShop t;
  // An empty answer stands for a cancelled print dialog.
  t.printing.dialogAnswer.reset();
  PrintStatusReport(t.shop());
  EXPECT_TRUE(t.printing.documents.empty());
}

}  // namespace
}  // namespace kv::reports
