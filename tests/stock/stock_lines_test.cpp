/*
 * Drives the clerk's new, amend and delete dialogs for stock lines and checks both mans.dat and
 * the index kept in memory. The dialog tests queue the prompts, forms and messages they expect,
 * then call the stock function, which runs the queued answers as it shows each one. The file is
 * compared byte for byte where an entry is refused. New lines are checked strictly, while amending
 * stores negative amounts and keeps the old value when it cannot read the text. Deleting frees a
 * slot for the next new line to take.
 */
#include "stock/stock_lines.h"

#include <filesystem>

#include "stock_fixture.h"

namespace kv::test {
namespace {

using store::StockRecord;

class StockLinesTest : public StockTest {
 protected:
  std::int64_t Proposed() {
    store::DataLock lock(shop().dataMutex);
    return stock::ProposedStockNumber(lock, shop());
  }
};

TEST_F(StockLinesTest, ProposedNumberFollowsTheRunFromOne) {
  struct Case {
    std::vector<StockRecord> lines;
    std::int64_t proposed;
  };
  // The number offered is the lowest from 1 upward that no live line holds: 1, 2, 3, 5 gives 4,
  // while 2, 3 gives 1 because the gap is at the start. Deleted slots do not count, and an empty
  // file gives 1.
  const Case cases[] = {
      {{Line(1, "A", 1, 1), Line(2, "B", 1, 1), Line(3, "C", 1, 1), Line(5, "E", 1, 1)}, 4},
      {{Line(2, "B", 1, 1), Line(3, "C", 1, 1)}, 1},
      {{DeletedStock(), Line(1, "A", 1, 1), DeletedStock()}, 2},
      {{}, 1},
  };
  for (const auto& c : cases) {
    TempShop fresh;
    fresh.stock = c.lines;
    ASSERT_TRUE(fresh.Open());
    store::DataLock lock(fresh.shop().dataMutex);
    EXPECT_EQ(stock::ProposedStockNumber(lock, fresh.shop()), c.proposed);
  }
}

// What the clerk types into the new-line form, and the message it gets (none: saved).
struct NewLineCase {
  const char* number;
  const char* quantity;
  const char* cost;
  const char* sale;
  const char* reorder;
  const char* problem;
};

class NewLineChecks : public StockLinesTest, public ::testing::WithParamInterface<NewLineCase> {};

TEST_P(NewLineChecks, RefusesOrSaves) {
  const NewLineCase c = GetParam();
  Open({Line(1, "COLA", 1.5f, 4)});
  // The answer runs inside NewStockLine, when the form is shown. The number offered is 2, the
  // first one free after COLA's 1, and the case types over it.
  t.ui.ExpectForm("Stock line").Answer([&](ui::Form& f) {
    EXPECT_EQ(f.caption, "New stock line");
    EXPECT_EQ(f.focus, "description");
    EXPECT_EQ(f["number"].text, "2");
    EXPECT_EQ(f["costPrice"].text, "0.00");
    f.Type("number", c.number);
    f.Type("description", "crisps, salted");
    f.Type("quantity", c.quantity);
    f.Type("costPrice", c.cost);
    f.Type("salePrice", c.sale);
    f.Type("reorderQuantity", c.reorder);
    return "ok";
  });
  if (*c.problem) t.ui.ExpectMessage(c.problem, "Problem");
  const std::string before = StockFile();
  stock::NewStockLine(shop());
  t.ui.Verify();
  if (*c.problem) {
    EXPECT_EQ(StockFile(), before);
    EXPECT_EQ(shop().stock.liveCount, 1);
    EXPECT_TRUE(t.ui.PanelLines().empty());
    return;
  }
  // Refused cases have returned above, so std::stoll never meets TWELVE, on which it would throw.
  const std::int64_t number = std::stoll(c.number);
  auto slot = SlotOf(number);
  ASSERT_TRUE(slot);
  const StockRecord saved = ReadLine(*slot);
  EXPECT_EQ(saved.description.View(), "CRISPS, SALTED");
  EXPECT_EQ(shop().stock.liveCount, 2);
  EXPECT_EQ(shop().stock.slotCount, 2);
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{
                                   "New stock line: " + std::string(c.number) + " CRISPS, SALTED",
                                   "  ", "Stock records: 2 (0 deleted)", "  "}));
}

// The first two rows sit on either side of the upper limit: 2000000000000000 is saved and one more
// is refused. TWELVE gets the same message as 0, so text that is no number counts as out of range.
INSTANTIATE_TEST_SUITE_P(
    Table, NewLineChecks,
    ::testing::Values(NewLineCase{"2000000000000000", "3", "0.40", "0.99", "1", ""},
                      NewLineCase{"2000000000000001", "3", "0.40", "0.99", "1",
                                  "Number outside range."},
                      NewLineCase{"0", "3", "0.40", "0.99", "1", "Number outside range."},
                      NewLineCase{"TWELVE", "3", "0.40", "0.99", "1", "Number outside range."},
                      NewLineCase{"1", "3", "0.40", "0.99", "1", "Number in use."},
                      NewLineCase{"7", "-1", "0.40", "0.99", "1", "Invalid entry"},
                      NewLineCase{"7", "3", "-0.01", "0.99", "1", "Invalid entry"},
                      NewLineCase{"7", "3", "0.40", "-2", "1", "Invalid entry"},
                      NewLineCase{"7", "3", "0.40", "0.99", "-5", "Invalid entry"},
                      // Range before sign before the index.
                      NewLineCase{"0", "-1", "0.40", "0.99", "1", "Number outside range."},
                      NewLineCase{"1", "-1", "0.40", "0.99", "1", "Invalid entry"}));

TEST_F(StockLinesTest, UnreadableNumbersKeepTheOldValue) {
  // Text, NaN, exponents and huge entries are not amounts: the values already held stay.
  Open({Line(3, "GUM", 0.5f, 6)});
  struct Case {
    const char* quantity;
    const char* price;
  };
  // Every case starts from the same record, because the ones before it must have changed nothing.
  // Entries such as 1e9 and 4 5 begin with a digit, so they show that the whole text has to be a
  // plain number, not just its start.
  const Case cases[] = {
      {"lots", "free"}, {"nan", "NaN"}, {"1e9", "1e3"}, {"", ""}, {"99999999999", "1000000.01"},
      {"4 5", "1.2.3"}, {"inf", "-inf"}};
  for (const auto& c : cases) {
    t.ui.ExpectPrompt("Enter the line to amend").Reply("3");
    t.ui.ExpectForm("Stock line").Answer([&](ui::Form& f) {
      f.Type("quantity", c.quantity);
      f.Type("reorderQuantity", c.quantity);
      f.Type("costPrice", c.price);
      f.Type("salePrice", c.price);
      return "ok";
    });
    stock::AmendStockLine(shop());
    t.ui.Verify();
    const StockRecord line = ReadLine(0);
    EXPECT_EQ(line.quantity, 6) << c.quantity;
    EXPECT_EQ(line.reorderQuantity, 0) << c.quantity;
    EXPECT_FLOAT_EQ(line.salePrice, 0.5f) << c.price;
    EXPECT_FLOAT_EQ(line.costPrice, 0.25f) << c.price;
  }
}

TEST_F(StockLinesTest, AmendStoresNegativesButNeverANewNumber) {
  Open({Line(3, "GUM", 0.5f, 6), Line(4, "MINTS", 0.75f, 2)});
  t.ui.ExpectPrompt("Enter the line to amend").WithProposed("1").Reply("4");
  t.ui.ExpectForm("Stock line").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Amend stock");
    EXPECT_EQ(f.focus, "quantity");
    EXPECT_EQ(f["description"].text, "MINTS");
    EXPECT_EQ(f["salePrice"].text, "0.75");
    f.Type("quantity", "-3");
    f.Type("salePrice", "-1.25");
    f.Type("description", "Strong mints");
    return "ok";
  });
  stock::AmendStockLine(shop());
  StockRecord line = ReadLine(1);
  EXPECT_EQ(line.number, 4);
  EXPECT_EQ(line.quantity, -3);
  EXPECT_FLOAT_EQ(line.salePrice, -1.25f);
  EXPECT_EQ(line.description.View(), "STRONG MINTS");
  EXPECT_TRUE(t.ui.PanelLines().empty());

  const std::string before = StockFile();
  t.ui.ExpectPrompt("Enter the line to amend").Reply("4");
  t.ui.ExpectForm("Stock line").Answer([](ui::Form& f) {
    // A changed number refuses the form as a whole: the quantity of 99 typed with it is not stored
    // either, which the byte comparison below shows.
    f.Type("number", "5");
    f.Type("quantity", "99");
    return "ok";
  });
  t.ui.ExpectMessage("Not possible to change number", "Problem");
  stock::AmendStockLine(shop());
  EXPECT_EQ(StockFile(), before);
  EXPECT_EQ(shop().stock.liveCount, 2);
}

TEST_F(StockLinesTest, AmendAndDeleteAskForALiveLine) {
  Open({Line(3, "GUM", 0.5f, 6)});
  const std::string before = StockFile();
  // An entry that is not a positive number ends the dialog at the prompt: neither a form nor a
  // message is queued for it. A well-formed number without a line, such as 7 below, does get a
  // message.
  for (const char* entry : {"0", "-3", "abc"}) {
    t.ui.ExpectPrompt("Enter the line to amend").Reply(entry);
    stock::AmendStockLine(shop());
    t.ui.ExpectPrompt("Enter the line to delete").Reply(entry);
    stock::DeleteStockLine(shop());
  }
  t.ui.ExpectPrompt("Enter the line to amend").Cancel();
  stock::AmendStockLine(shop());
  t.ui.ExpectPrompt("Enter the line to amend").Reply("7");
  t.ui.ExpectMessage("Line does not exist", "Amend stock");
  stock::AmendStockLine(shop());
  t.ui.ExpectPrompt("Enter the line to delete").Reply("7");
  t.ui.ExpectMessage("Line does not exist", "Delete stock line");
  stock::DeleteStockLine(shop());
  // Cancelling the form stores nothing.
  t.ui.ExpectPrompt("Enter the line to amend").Reply("3");
  t.ui.ExpectForm("Stock line").Answer([](ui::Form& f) {
    f.Type("quantity", "1");
    return "cancel";
  });
  stock::AmendStockLine(shop());
  t.ui.Verify();
  EXPECT_EQ(StockFile(), before);
}

TEST_F(StockLinesTest, DeleteKeepsTheIndexInStepAndFreesTheSlot) {
  Open({Line(5, "A", 1, 1), Line(6, "B", 1, 1), Line(7, "C", 1, 1)});
  t.ui.ExpectPrompt("Enter the line to delete").WithProposed("1").Reply("7");
  t.ui.ExpectMessage("Line deleted.", "Delete stock line");
  stock::DeleteStockLine(shop());
  t.ui.Verify();
  // The last slot of the file held line 7: the others are still found by number.
  EXPECT_EQ(ReadLine(2).number, -1);
  // Deleting overwrites the number with -1 but leaves the description in the slot.
  EXPECT_EQ(ReadLine(2).description.View(), "C");
  EXPECT_EQ(SlotOf(5), 0);
  EXPECT_EQ(SlotOf(6), 1);
  EXPECT_FALSE(SlotOf(7));
  EXPECT_EQ(shop().stock.liveCount, 2);
  EXPECT_EQ(shop().stock.deletedCount, 1);
  EXPECT_EQ(shop().stock.At(0).number, -1);
  EXPECT_EQ(shop().stock.At(shop().stock.Terminator()).number, 0);

  // A new line takes line 7's slot: mans.dat does not grow.
  t.ui.ExpectForm("Stock line").Answer([](ui::Form& f) {
    f.Type("number", "9");
    f.Type("description", "new");
    return "ok";
  });
  stock::NewStockLine(shop());
  t.ui.Verify();
  EXPECT_EQ(Slots(), 3u);
  EXPECT_EQ(SlotOf(9), 2);
  EXPECT_EQ(ReadLine(2).number, 9);
  EXPECT_EQ(shop().stock.deletedCount, 0);
  EXPECT_EQ(shop().stock.slotCount, 3);
  // The third panel line is the record count of the new line, as in RefusesOrSaves, so the
  // deletion before it has left no lines ahead of it.
  EXPECT_EQ(t.ui.PanelLines()[2], "Stock records: 3 (0 deleted)");
  for (std::int64_t n : {5, 6}) EXPECT_TRUE(SlotOf(n));
}

TEST_F(StockLinesTest, MissingStockFileIsFatalAndChangesNothing) {
  Open({Line(3, "GUM", 0.5f, 6)});
  std::filesystem::remove(t.dir() / "mans.dat");
  const char* fatal = "Data file: mans.dat, not present.";
  t.ui.ExpectForm("Stock line").Answer([](ui::Form& f) {
    f.Type("number", "4");
    return "ok";
  });
  t.ui.ExpectMessage(fatal, "Fatal error");
  stock::NewStockLine(shop());
  // Amending stops right after the prompt, with no form queued, whereas a new line shows its form
  // first and meets the lost file on saving.
  t.ui.ExpectPrompt("Enter the line to amend").Reply("3");
  t.ui.ExpectMessage(fatal, "Fatal error");
  stock::AmendStockLine(shop());
  t.ui.ExpectPrompt("Enter the line to delete").Reply("3");
  t.ui.ExpectMessage(fatal, "Fatal error");
  stock::DeleteStockLine(shop());
  t.ui.Verify();
  // A failed save must not create mans.dat anew, which would leave a file without the other lines,
  // and the counts in memory stay as they were.
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "mans.dat"));
  EXPECT_EQ(shop().stock.liveCount, 1);
  EXPECT_EQ(shop().stock.slotCount, 1);
  EXPECT_TRUE(SlotOf(3));
}

}  // namespace
}  // namespace kv::test
