/*
 * Drives the log screens and printouts on a temporary shop, with bun4.dat as the current log and
 * bun2.dat as the old one. Tests write raw log bytes, script the clerk's answers, then read the
 * recorded pages back row by row. Row 1 is the page heading, so log text starts at row 2. The
 * later tests cover purging the files, including across a reopening of the shop, and storing the
 * log capacity.
 */
#include "reports/log_views.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/commit.h"
#include "store/operations_log.h"
#include "support/temp_shop.h"

namespace kv::reports {
namespace {

using test::TempShop;

// With the recorder's 4800 x 6600 page the font is 82 high: rows 2 to 78 hold log lines.
constexpr int kLastRow = 78;

// An opened shop with a known heading, which the first row of each printed page repeats. The
// constructor uses EXPECT_TRUE because gtest's ASSERT macros return from the function and cannot
// be used in a constructor. Both helpers look at document 0 only; a test with several copies goes
// to printing.Page directly.
struct LogShop : TempShop {
  LogShop() {
    EXPECT_TRUE(Open());
    shop().heading.lines[0] = "CORNER VIDEO";
  }
  const test::RecordingCanvas& Page(std::size_t n) const { return printing.Page(0, n); }
  std::size_t Pages() const { return printing.documents.at(0).pages.size(); }
};

// The entry has a line break on both sides, so two entries in a row have an empty line between
// them. The row numbers in the print tests depend on this.
std::string Entry(const std::string& time, const std::string& date, const std::string& words) {
  return "\r\n" + time + " " + date + "  " + words + "\r\n";
}

TEST(DisplayLog, ShowsTheLogInPartsOf31999Bytes) {
  LogShop t;
  // 64000 bytes make parts of 31999, 31999 and 2. The markers sit on the first byte of the second
  // part (31999) and of the third (63998), so a part starting one byte off would show.
  std::string log(64000, 'a');
  log[31999] = 'b';
  log[63998] = 'c';
  t.WriteFile("bun4.dat", log);
  std::vector<std::string> parts;
  auto read = [&](ui::Form& form, const char* press) {
    EXPECT_EQ(form.caption, "Kavendo log");
    EXPECT_TRUE(form["detail"].readOnly);
    EXPECT_EQ(form["detail"].group, " Detail:");
    parts.push_back(form["detail"].text);
    const bool nextShown = form.FindButton("next")->visible;
    // The part has already been pushed, so size() is 1, 2 and then 3: the button shows on the
    // first two parts and is hidden on the last.
    EXPECT_EQ(nextShown, parts.size() < 3) << "part " << parts.size();
    return std::string(press);
  };
  t.ui.ExpectForm("LogDisplay").Answer([&](ui::Form& f) { return read(f, "next"); });
  t.ui.ExpectForm("LogDisplay").Answer([&](ui::Form& f) { return read(f, "next"); });
  t.ui.ExpectForm("LogDisplay").Answer([&](ui::Form& f) { return read(f, "ok"); });
  DisplayLog(t.shop());
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], log.substr(0, 31999));
  EXPECT_EQ(parts[1].front(), 'b');
  EXPECT_EQ(parts[2], "ca");
}

TEST(DisplayLog, MissingLogIsCreatedAndShownEmpty) {
  LogShop t;
  std::filesystem::remove(t.dir() / "bun4.dat");
  t.ui.ExpectForm("LogDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["detail"].text, "");
    EXPECT_FALSE(f.FindButton("next")->visible);
    return std::string("ok");
  });
  DisplayLog(t.shop());
  EXPECT_TRUE(std::filesystem::exists(t.dir() / "bun4.dat"));
}

TEST(PrintLog, TodayStartsAtTheFirstEntryOfTheDay) {
  LogShop t;  // today is 15/12/2026
  // The operator line follows yesterday's entry and carries no date, so it is skipped with it. The
  // pound sign stands in a literal of its own because a hex escape takes every hex digit after it
  // and would swallow the 3 of 3.50.
  t.WriteFile("bun4.dat", Entry("18:00", "14/12/2026", "Switched off.") +
                              "Operator: 1, Administrator\r\n" +
                              Entry("09:15", "15/12/2026", "Switched on.") +
                              Entry("09:20", "15/12/2026",
                                    "Rental \xa3"
                                    "3.50 done"));
  PrintLogForToday(t.shop());
  ASSERT_EQ(t.Pages(), 1u);
  const auto& page = t.Page(0);
  EXPECT_EQ(page.Line(1), "CORNER VIDEO Log file: 15/12/2026      Page: 1");
  EXPECT_EQ(page.Line(2), "09:15 15/12/2026  Switched on.");
  EXPECT_EQ(page.Line(3), "");  // line feeds are dropped, so each break leaves an empty line
  EXPECT_EQ(page.Line(4), "09:20 15/12/2026  Rental 3.50 done");  // bytes over 127 dropped
  EXPECT_EQ(page.Line(5), "");                                    // what the last line feed leaves
  EXPECT_EQ(page.Line(6), "");
  EXPECT_EQ(page.Line(7), "End output.");
  EXPECT_TRUE(t.printing.documents[0].cancelWindow);
}

TEST(PrintLog, DayWithoutEntriesPrintsOnlyTheHeading) {
  LogShop t;
  // The log has an entry for the 14th but the 13th is asked for: a later day is not taken as the
  // starting point.
  t.WriteFile("bun4.dat", Entry("18:00", "14/12/2026", "Switched off."));
  t.ui.ExpectPrompt("Enter day (DD/MM/YYYY):").Reply("13/12/2026");
  t.ui.ExpectMessage("Please check 'old log file' for prior operations",
                     "Problem, no transactions found for that date");
  PrintLogFromDay(t.shop());
  ASSERT_EQ(t.Pages(), 1u);
  // The heading is the only text, without even the "End output." line, and it carries today's
  // date, not the day asked for.
  EXPECT_EQ(t.Page(0).Texts().size(), 1u);
  EXPECT_EQ(t.Page(0).Line(1), "CORNER VIDEO Log file: 15/12/2026      Page: 1");
}

TEST(PrintLog, SpecificDayAndInvalidDates) {
  // One digit short, wrong separators, one digit too many, and empty. Each is refused before the
  // print dialog appears.
  for (const char* bad : {"1/12/2026", "14-12-2026", "14/12/20260", ""}) {
    LogShop t;
    t.ui.ExpectPrompt("Enter day (DD/MM/YYYY):").Reply(bad);
    t.ui.ExpectMessage("Invalid date", "Problem");
    PrintLogFromDay(t.shop());
    EXPECT_EQ(t.printing.dialogsShown, 0) << bad;
  }
  LogShop t;
  t.WriteFile("bun4.dat", Entry("18:00", "14/12/2026", "Switched off.") +
                              Entry("09:15", "15/12/2026", "Switched on."));
  // The day is where printing starts, not a filter: the entry of the 15th follows on row 4.
  t.ui.ExpectPrompt("Enter day (DD/MM/YYYY):").Reply("14/12/2026");
  PrintLogFromDay(t.shop());
  EXPECT_EQ(t.Page(0).Line(2), "18:00 14/12/2026  Switched off.");
  EXPECT_EQ(t.Page(0).Line(4), "09:15 15/12/2026  Switched on.");
}

TEST(PrintLog, LongLinesContinueAndPagesBreakAtTheFoot) {
  LogShop t;
  std::string log = std::string(300, 'x') + "\r\n";
  for (int i = 1; i <= 100; ++i) log += "line " + std::to_string(i) + "\r";
  t.WriteFile("bun4.dat", log);
  PrintLogFile(t.shop());
  ASSERT_EQ(t.Pages(), 2u);
  const auto& first = t.Page(0);
  EXPECT_EQ(first.Line(2), std::string(253, 'x'));
  EXPECT_EQ(first.Line(3), std::string(47, 'x'));
  EXPECT_EQ(first.Line(4), "line 1");
  EXPECT_EQ(first.Line(kLastRow), "line " + std::to_string(kLastRow - 3));
  EXPECT_EQ(first.Line(kLastRow + 1), "");
  const auto& second = t.Page(1);
  EXPECT_EQ(second.Line(1), "CORNER VIDEO Log file: 15/12/2026      Page: 2");
  EXPECT_EQ(second.Line(2), "line " + std::to_string(kLastRow - 2));
  const int lastRow = 2 + (100 - (kLastRow - 2));
  EXPECT_EQ(second.Line(lastRow), "line 100");
  EXPECT_EQ(second.Line(lastRow + 1), "");
  EXPECT_EQ(second.Line(lastRow + 2), "End output.");
}

TEST(PrintLog, EveryCopyPrintsTheWholeLog) {
  LogShop t;
  t.printing.dialogAnswer = ui::PrintSetup{"Recorder", 2};
  t.WriteFile("bun4.dat", Entry("09:15", "15/12/2026", "Switched on."));
  PrintLogForToday(t.shop());
  // Two copies are recorded as two documents, and each must start again at the top of the log.
  ASSERT_EQ(t.printing.documents.size(), 2u);
  for (int d = 0; d < 2; ++d)
    EXPECT_EQ(t.printing.Page(d, 0).Line(2), "09:15 15/12/2026  Switched on.");
}

TEST(PrintLog, OldLogAndItsAbsence) {
  LogShop t;
  // The text has no date at all, since the old log is printed from its first byte without looking
  // for a day.
  t.WriteFile("bun2.dat", "previous\r\n");
  PrintOldLogFile(t.shop());
  EXPECT_EQ(t.Page(0).Line(2), "previous");

  LogShop missing;
  missing.ui.ExpectMessage("Unable to open file.", "Problem");
  PrintOldLogFile(missing.shop());
}

TEST(PrintLog, CancelledDialogPrintsNothing) {
  LogShop t;
  t.printing.dialogAnswer.reset();
  PrintLogFile(t.shop());
  EXPECT_TRUE(t.printing.documents.empty());
}

// A commit's entry is still in the journal when the log is purged; the program stops before its
// next checkpoint. Opening the shop again must not bring the purged line back.
TEST(PurgeLog, AJournalledLineDoesNotComeBackAfterTheNextStart) {
  // A plain TempShop, because the films must be filled in before Open and LogShop opens in its
  // constructor.
  TempShop t;
  t.films = {test::Film(1, "ALIEN")};
  ASSERT_TRUE(t.Open());
  {
    // The inner block releases the data lock before the purge runs.
    store::DataLock lock(t.shop().dataMutex);
    store::Commit commit(t.shop());
    commit.Film(0, test::Film(1, "ALIENS"));
    commit.Log("Amended film 1");
    ASSERT_EQ(commit.Apply(lock), store::CommitResult::Committed);
  }
  // Shows the line had reached the file, without which its absence after the purge would prove
  // nothing.
  ASSERT_NE(t.ReadFile("bun4.dat").find("Amended film 1"), std::string::npos);
  t.ui.ExpectMessage("Complete.", "Purge Log files: bun2.dat and bun4.dat");
  PurgeLogFiles(t.shop());
  t.ui.Verify();

  ASSERT_TRUE(t.OpenAsIs());
  // The amended title must survive the reopening, so the missing log line cannot be put down to a
  // lost commit.
  EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIENS");
  const std::filesystem::path log = t.dir() / "bun4.dat";
  // Either outcome will do: no log file, or a new one without the purged line.
  EXPECT_TRUE(!std::filesystem::exists(log) ||
              t.ReadFile("bun4.dat").find("Amended film 1") == std::string::npos);
}

TEST(PurgeLog, DeletesBothFilesAndReportsCompleteEvenWhenAbsent) {
  for (bool present : {true, false}) {
    LogShop t;
    if (present) {
      t.WriteFile("bun2.dat", "old");
      t.WriteFile("bun4.dat", "new");
    } else {
      // Here neither file exists, yet the clerk gets the same "Complete." message.
      std::filesystem::remove(t.dir() / "bun4.dat");
    }
    t.ui.ExpectMessage("Complete.", "Purge Log files: bun2.dat and bun4.dat");
    PurgeLogFiles(t.shop());
    t.ui.Verify();
    EXPECT_FALSE(std::filesystem::exists(t.dir() / "bun2.dat"));
    EXPECT_FALSE(std::filesystem::exists(t.dir() / "bun4.dat"));
  }
}

TEST(LogCapacity, SelectStoresTheChoice) {
  LogShop t;
  // Starts from a value other than 8, so the check after the selection can only pass if the choice
  // was stored.
  t.shop().config.options[store::option::kLogCapacity] = 2;
  t.ui.ExpectSelect("Log capacity").Reply(8);
  LogFileCapacity(t.shop());
  EXPECT_EQ(t.shop().config.LogCapacity(), 8);
  EXPECT_EQ(store::LogCapacityText(8), "500K");
  EXPECT_EQ(store::LogCapacityText(0), "100K");

  // Cancelling must leave the 8 from the first selection in place.
  t.ui.ExpectSelect("Log capacity").Cancel();
  LogFileCapacity(t.shop());
  EXPECT_EQ(t.shop().config.LogCapacity(), 8);
}

}  // namespace
}  // namespace kv::reports
