/*
 * Runs whole stock sales, from the inventory list through basket, commit and cash tendered to
 * stock quantities, takings, day figures, log, panel and till. A test queues its forms and
 * messages in the order they will appear and then calls the sale, which runs the queued answers;
 * messages raised by a button inside a form are therefore queued after that form. Taxes and other
 * settings are put into t.config before Open(). Some tests take the stock file, the log or a disk
 * write away to show how far a sale then gets. The last test checks the change text alone.
 */
#include "stock/stock_sale.h"

#include <filesystem>

#include "printing/cash_tendered.h"
#include "stock/stock_lines.h"
#include "stock_fixture.h"
#include "support/faulty_file_system.h"

namespace kv::test {
namespace {

using store::figure::kStockSalesToday;

// The inventory list's rows as the screen shows them.
std::vector<std::string> Rows(const ui::Form& f) {
  const ui::Field& list = f["inventory"];
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < list.ChoiceCount(); ++i) rows.push_back(list.ChoiceText(i));
  return rows;
}

// Picks the inventory line of a stock number and presses a button `times` times.
void Press(ui::Form& f, std::int64_t line, const std::string& button, int times = 1) {
  auto& list = f["inventory"];
  const std::string prefix = std::to_string(line) + " ";
  // Without the reset a missing line would leave the earlier choice in place, and the button would
  // sell the wrong line unnoticed.
  list.choice = -1;
  const std::vector<std::string> rows = Rows(f);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].rfind(prefix, 0) == 0) list.choice = static_cast<int>(i);
  ASSERT_GE(list.choice, 0) << "line " << line;
  for (int k = 0; k < times; ++k) f.Press(button);
}

std::vector<std::string> Amounts(const ui::Form& f) {
  return {f["subTotal"].text, f["tax1"].text, f["tax2"].text, f["total"].text};
}

class StockSaleTest : public StockTest {
 protected:
  // Has to run before Open(). Rates are in hundredths of a percent, so 1000 is 10%, and a rate of
  // 0 also switches its tax off. With compound, tax 2 is charged on the subtotal plus tax 1.
  void SetTaxes(std::int64_t rate1, std::int64_t rate2, bool compound) {
    using namespace store::setting;
    t.config.Setting(kTax1Active) = rate1 ? 2 : 0;
    t.config.Setting(kTax1Rate) = rate1;
    t.config.Setting(kTax2Active) = rate2 ? 2 : 0;
    t.config.Setting(kTax2Rate) = rate2;
    t.config.Setting(kTax2OnTax1) = compound ? 2 : 0;
  }
  float Figure(int element) { return config().DayFigure(element); }
  std::string Log() { return t.ReadFile("bun4.dat"); }
};

TEST_F(StockSaleTest, SaleOfSeveralLinesWithTax) {
  // Two taxes of 10%, the second on top of the first: 5.00 gives 0.50, then 0.55 on 5.50, and 6.05
  // in all.
  SetTaxes(1000, 1000, true);
  t.config.Setting(store::setting::kTillInUse) = 1;
  t.config.Setting(store::setting::kTillOpenCharacter) = 7;
  t.config.Setting(store::setting::kTillRepeat) = 1;
  t.config.takingsToday = 20.0f;
  Open({Line(1, "COLA", 2.5f, 10), Line(4, "CRISPS", 1.0f, 5), Line(11, "MAGAZINE", 3.0f, 2),
        DeletedStock()});
  const std::string logBefore = Log();

  t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
    EXPECT_EQ(Rows(f), (std::vector<std::string>{"1 COLA,  2.50 (10)", "4 CRISPS,  1.00 (5)",
                                                 "11 MAGAZINE,  3.00 (2)"}));
    EXPECT_EQ(f["inventory"].choice, 0);
    EXPECT_EQ(f.focus, "inventory");
    Press(f, 1, "add2");
    EXPECT_EQ(Amounts(f), (std::vector<std::string>{"5.00", "0.50", "0.55", "6.05"}));
    Press(f, 4, "add");
    EXPECT_EQ(Amounts(f), (std::vector<std::string>{"6.00", "0.60", "0.66", "7.26"}));
    Press(f, 11, "add");
    EXPECT_EQ(Amounts(f), (std::vector<std::string>{"9.00", "0.90", "0.99", "10.89"}));
    return "commit";
  });
  t.ui.ExpectForm("Cash tendered").Answer([](ui::Form& f) {
    EXPECT_EQ(f["totalDue"].text, "10.89");
    f.Type("tendered", "20");
    EXPECT_EQ(f["change"].text, "9.11");
    f.Type("tendered", "10.89");
    // The exact sum leaves no change to show, so the field goes blank instead of to 0.00.
    EXPECT_EQ(f["change"].text, "");
    EXPECT_EQ(f.FindButton("receipt0")->text, "&Till receipt");
    EXPECT_EQ(f.FindButton("receipt1")->text, "&Page receipt");
    return "ok";
  });
  stock::StockSale(shop());
  t.ui.Verify();

  EXPECT_EQ(QuantityOf(1), 8);
  EXPECT_EQ(QuantityOf(4), 4);
  EXPECT_EQ(QuantityOf(11), 1);
  // Takings and the total of stock sales include tax, 20.00 + 10.89 = 30.89, while the figure of a
  // single line is kept without it: 5.00 for two units at 2.50.
  EXPECT_FLOAT_EQ(config().takingsToday, 30.89f);
  EXPECT_FLOAT_EQ(Figure(kStockSalesToday), 10.89f);
  EXPECT_FLOAT_EQ(Figure(462), 5.0f);  // line 1, two units
  EXPECT_FLOAT_EQ(Figure(465), 1.0f);  // line 4
  EXPECT_FLOAT_EQ(Figure(472), 0.0f);  // line 11 has no figure of its own
  // Items counts units, 2 + 1 + 1 = 4, not the three lines sold.
  EXPECT_EQ(Log(), logBefore +
                       "\r\n10:30 15/12/2026 Sale: Items 4, Total: 10.89\r\n"
                       "Today's takings: 30.89\r\n");
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{"Sale of 4 items", "Total: 10.89", "  "}));
  EXPECT_EQ(till.AllBytes(), (std::vector<std::uint8_t>{7, 0}));
  EXPECT_TRUE(t.printing.documents.empty());
}

// The list shows the live lines in number order however the file holds them: read as one run
// when they lie in slot order, slot by slot when they do not.
TEST_F(StockSaleTest, InventoryListsLiveLinesInNumberOrderWhateverTheirSlots) {
  const store::StockRecord cola = Line(1, "COLA", 2.5f, 10), crisps = Line(4, "CRISPS", 1.0f, 5),
                           magazine = Line(11, "MAGAZINE", 3.0f, 2), gone = DeletedStock();
  const std::vector<std::vector<store::StockRecord>> files = {
      {cola, crisps, magazine},
      {gone, cola, gone, crisps, magazine, gone},
      {cola, gone, gone, gone, gone, crisps, gone, gone, magazine},
      {magazine, cola, crisps},
      {crisps, gone, magazine, cola},
  };
  for (const auto& file : files) {
    TempShop shopFiles;
    shopFiles.stock = file;
    ASSERT_TRUE(shopFiles.Open());
    shopFiles.ui.ExpectForm("Sale").Answer([&](ui::Form& f) {
      EXPECT_EQ(Rows(f), (std::vector<std::string>{"1 COLA,  2.50 (10)", "4 CRISPS,  1.00 (5)",
                                                   "11 MAGAZINE,  3.00 (2)"}))
          << file.size() << " slots";
      return "cancel";
    });
    stock::StockSale(shopFiles.shop());
    shopFiles.ui.Verify();
  }
}

TEST_F(StockSaleTest, StockSalesFiguresOfLinesOneToTenAndBeyond) {
  std::vector<store::StockRecord> lines;
  for (int n = 1; n <= 12; ++n) lines.push_back(Line(n, "LINE", static_cast<float>(n), 3));
  Open(lines);
  t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
    for (int n = 1; n <= 12; ++n) Press(f, n, n == 4 ? "add2" : "add");
    Press(f, 4, "add");  // three units of line 4
    return "commit";
  });
  t.ui.ExpectForm("Cash tendered").Answer([](ui::Form&) { return "ok"; });
  stock::StockSale(shop());
  t.ui.Verify();
  for (int n = 1; n <= 10; ++n)
    EXPECT_FLOAT_EQ(Figure(461 + n), n == 4 ? 12.0f : static_cast<float>(n)) << "line " << n;
  for (int e = 472; e <= 480; ++e) EXPECT_FLOAT_EQ(Figure(e), 0.0f) << "element " << e;
  EXPECT_FLOAT_EQ(Figure(kStockSalesToday), 86.0f);  // 1 + ... + 12, and line 4 twice more
  EXPECT_EQ(QuantityOf(4), 0);
  EXPECT_EQ(QuantityOf(12), 2);
}

TEST_F(StockSaleTest, BasketLimitsAndStock) {
  // BULK has more stock than a basket can hold, so the limit of 200 units stops it, not the stock.
  Open({Line(1, "BULK", 0.01f, 500), Line(2, "LAST ONE", 1, 1), Line(3, "NONE", 1, 0)});
  t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
    // Two units are refused whole when only one is left, so nothing is added; the single add after
    // it takes the last one.
    Press(f, 2, "add2");
    Press(f, 2, "add");
    Press(f, 2, "add");
    Press(f, 3, "add");
    Press(f, 1, "add2", 99);
    EXPECT_EQ(f["subTotal"].text, "2.98");  // 199 units
    Press(f, 1, "add2");
    EXPECT_EQ(f["subTotal"].text, "2.98");
    Press(f, 1, "add");
    EXPECT_EQ(f["subTotal"].text, "2.99");  // the 200th
    Press(f, 1, "add");
    EXPECT_EQ(Amounts(f), (std::vector<std::string>{"2.99", "0.00", "0.00", "2.99"}));
    return "cancel";
  });
  t.ui.ExpectMessage("Out of stock.", "Problem");  // "Add x 2" on a line with one unit
  t.ui.ExpectMessage("Out of stock.", "Problem");  // its second unit
  t.ui.ExpectMessage("Out of stock.", "Problem");  // a line with none
  t.ui.ExpectMessage("Total of 200 items reached.", "Limit");
  t.ui.ExpectMessage("Total of 200 items reached.", "Limit");
  const std::string stockBefore = StockFile(), logBefore = Log();
  stock::StockSale(shop());
  t.ui.Verify();
  // Cancelled: no stock, takings, figures, log or panel lines.
  EXPECT_EQ(StockFile(), stockBefore);
  EXPECT_EQ(Log(), logBefore);
  EXPECT_FLOAT_EQ(config().takingsToday, 0.0f);
  EXPECT_FLOAT_EQ(Figure(kStockSalesToday), 0.0f);
  EXPECT_FLOAT_EQ(Figure(462), 0.0f);
  EXPECT_TRUE(t.ui.PanelLines().empty());
}

TEST_F(StockSaleTest, RunningAmountsFollowTheTaxSettings) {
  struct Case {
    std::int64_t rate1, rate2;
    bool compound, noTaxOnStockSale;
    std::vector<std::string> amounts;  // after "Add x 2" of 2.50 and "Add" of 0.40
  };
  // Taxes grow with what is added instead of being worked out afresh from the subtotal: at 10% and
  // 5% without compounding, tax 2 is 0.25 for the colas plus 0.02 for the gum, 0.27.
  const Case cases[] = {
      {1000, 0, false, false, {"5.40", "0.54", "0.00", "5.94"}},
      {1000, 500, false, false, {"5.40", "0.54", "0.27", "6.21"}},
      // 0.275 shows as 0.28 before the next unit's 0.022 is added: 0.30, not 0.297 -> 0.30
      {1000, 500, true, false, {"5.40", "0.54", "0.30", "6.24"}},
      {1000, 500, true, true, {"5.40", "0.00", "0.00", "5.40"}},
      {0, 0, false, false, {"5.40", "0.00", "0.00", "5.40"}},
  };
  for (const auto& c : cases) {
    TempShop s;
    s.stock = {Line(1, "COLA", 2.5f, 10), Line(2, "GUM", 0.40f, 10)};
    using namespace store::setting;
    s.config.Setting(kTax1Active) = c.rate1 ? 2 : 0;
    s.config.Setting(kTax1Rate) = c.rate1;
    s.config.Setting(kTax2Active) = c.rate2 ? 2 : 0;
    s.config.Setting(kTax2Rate) = c.rate2;
    s.config.Setting(kTax2OnTax1) = c.compound ? 2 : 0;
    s.config.Option(store::option::kNoTaxOnStockSale) = c.noTaxOnStockSale ? 2 : 0;
    ASSERT_TRUE(s.Open());
    s.ui.ExpectForm("Sale").Answer([&](ui::Form& f) {
      Press(f, 1, "add2");
      Press(f, 2, "add");
      EXPECT_EQ(Amounts(f), c.amounts) << c.rate1 << "/" << c.rate2 << "/" << c.compound;
      return "cancel";
    });
    stock::StockSale(s.shop());
  }
}

TEST_F(StockSaleTest, LineDeletedMeanwhileIsNotSold) {
  Open({Line(1, "COLA", 2.5f, 10), Line(4, "CRISPS", 1.0f, 5)});
  t.ui.ExpectForm("Sale").Answer([this](ui::Form& f) {
    Press(f, 1, "add");
    Press(f, 4, "add2");
    EXPECT_EQ(f["total"].text, "4.50");
    // The deletion runs while the sale form is open, so its prompt and message come before the
    // sale finds the line gone at commit.
    stock::DeleteStockLine(shop());  // another window deletes line 4 while the basket holds it
    return "commit";
  });
  t.ui.ExpectPrompt("Enter the line to delete").Reply("4");
  t.ui.ExpectMessage("Line deleted.", "Delete stock line");
  t.ui.ExpectMessage("Line does not exist", "Sale");
  // Instead of ending, the sale drops the lost line and shows the form again with the rest: 4.50
  // less two units at 1.00 leaves 2.50. The row still says 10, since units in the basket are not
  // taken off the list.
  t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
    EXPECT_EQ(Amounts(f), (std::vector<std::string>{"2.50", "0.00", "0.00", "2.50"}));
    EXPECT_EQ(Rows(f), std::vector<std::string>{"1 COLA,  2.50 (10)"});
    return "commit";
  });
  t.ui.ExpectForm("Cash tendered").Answer([](ui::Form&) { return "ok"; });
  stock::StockSale(shop());
  t.ui.Verify();
  EXPECT_EQ(QuantityOf(1), 9);
  EXPECT_EQ(ReadLine(1).quantity, 5);  // line 4's freed slot is untouched
  EXPECT_FLOAT_EQ(config().takingsToday, 2.5f);
  EXPECT_FLOAT_EQ(Figure(465), 0.0f);
}

TEST_F(StockSaleTest, MissingStockFile) {
  Open({Line(1, "COLA", 2.5f, 10)});
  // At opening the list is empty and nothing can be added.
  std::filesystem::rename(t.dir() / "mans.dat", t.dir() / "mans.away");
  t.ui.ExpectMessage("Data file: mans.dat, not present.", "Fatal error");
  t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
    EXPECT_TRUE(Rows(f).empty());
    // Pressed directly, because the Press helper insists on a row to pick. The basket stays empty,
    // so commit leads to no cash-tendered form.
    f.Press("add");
    return "commit";
  });
  stock::StockSale(shop());
  t.ui.Verify();

  // At commit nothing is sold.
  std::filesystem::rename(t.dir() / "mans.away", t.dir() / "mans.dat");
  t.ui.ExpectForm("Sale").Answer([this](ui::Form& f) {
    Press(f, 1, "add");
    // The list has been read by now, so the loss is met only at commit, before the cash-tendered
    // form.
    std::filesystem::rename(t.dir() / "mans.dat", t.dir() / "mans.away");
    return "commit";
  });
  t.ui.ExpectMessage("Data file: mans.dat, not present.", "Fatal error");
  stock::StockSale(shop());
  t.ui.Verify();
  std::filesystem::rename(t.dir() / "mans.away", t.dir() / "mans.dat");
  EXPECT_EQ(QuantityOf(1), 10);
  EXPECT_FLOAT_EQ(config().takingsToday, 0.0f);
  EXPECT_FLOAT_EQ(Figure(kStockSalesToday), 0.0f);
  EXPECT_TRUE(t.ui.PanelLines().empty());
}

TEST_F(StockSaleTest, LogThatCannotBeWrittenSkipsPanelAndDrawerButKeepsTheFigures) {
  t.config.Setting(store::setting::kTillInUse) = 1;
  Open({Line(2, "GUM", 0.5f, 3)});
  std::filesystem::remove(t.dir() / "bun4.dat");
  // A directory under the log's name cannot be opened as a file for writing, so the log step fails
  // while the stock file still works.
  std::filesystem::create_directory(t.dir() / "bun4.dat");
  t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
    Press(f, 2, "add");
    return "commit";
  });
  t.ui.ExpectForm("Cash tendered").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectMessage("Data file: bun4.dat, not present.", "Fatal error");
  stock::StockSale(shop());
  t.ui.Verify();
  // Stock and figures are stored before the log is written, so they stand; panel lines and the
  // drawer come after it and are skipped.
  EXPECT_EQ(QuantityOf(2), 2);
  EXPECT_FLOAT_EQ(config().takingsToday, 0.5f);
  EXPECT_FLOAT_EQ(Figure(463), 0.5f);
  EXPECT_FLOAT_EQ(Figure(kStockSalesToday), 0.5f);
  EXPECT_TRUE(t.ui.PanelLines().empty());
  EXPECT_TRUE(till.writes.empty());
}

// The lines and the figures of a sale are one commit: a journal that cannot be written sells
// nothing, and a stop right after the journal's sync, before any line was written, keeps the
// whole sale for the next start.
TEST_F(StockSaleTest, SaleReachesTheDiskWholeOrNotAtAll) {
  FaultyFileSystem disk;
  t.files = &disk;
  Open({Line(1, "COLA", 2.5f, 10), Line(4, "CRISPS", 1.0f, 5)});
  auto sell = [this] {
    t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
      Press(f, 1, "add");
      Press(f, 4, "add");
      return "commit";
    });
  };
  sell();
  t.ui.ExpectMessage("Not able to write to mans.dat", "Problem");
  // Reset after opening, so that the count of writes starts with the sale: the first is the
  // journal's.
  disk.Reset();
  disk.FailWrite(1);
  stock::StockSale(shop());
  t.ui.Verify();
  EXPECT_EQ(QuantityOf(1), 10);
  EXPECT_FLOAT_EQ(config().takingsToday, 0.0f);

  sell();
  t.ui.ExpectForm("Cash tendered").Answer([](ui::Form&) { return "ok"; });
  // What the sale reports after the stop is not checked; only what the next start finds on disk
  // counts.
  t.ui.TakeAnyMessage();
  disk.Reset();
  disk.CrashAtWrite(2);  // the journal entry is in and synced; the first line's write is not
  stock::StockSale(shop());
  t.ui.Verify();
  // The next start no longer goes through the failing disk, and OpenAsIs() takes the files as the
  // stop left them instead of laying out t.stock anew.
  t.files = nullptr;
  ASSERT_TRUE(t.OpenAsIs());
  // Quantities of 10 - 1 and 5 - 1 and takings of 2.50 + 1.00 can only come from the journal,
  // since no line was written before the stop.
  EXPECT_EQ(QuantityOf(1), 9);
  EXPECT_EQ(QuantityOf(4), 4);
  EXPECT_FLOAT_EQ(config().takingsToday, 3.5f);
  EXPECT_FLOAT_EQ(Figure(kStockSalesToday), 3.5f);
}

TEST_F(StockSaleTest, RetailInsideARental) {
  SetTaxes(1000, 0, false);
  t.config.takingsToday = 4.0f;
  Open({Line(1, "COLA", 2.5f, 10)});
  // Cancel, and a commit of an empty basket, change nothing.
  t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
    Press(f, 1, "add");
    return "cancel";
  });
  // An empty result tells the rental that nothing was sold, whether the form was cancelled or
  // committed with an empty basket.
  EXPECT_FALSE(stock::RetailInRental(shop()));
  t.ui.ExpectForm("Sale").Answer([](ui::Form&) { return "commit"; });
  EXPECT_FALSE(stock::RetailInRental(shop()));
  EXPECT_EQ(QuantityOf(1), 10);

  const std::string logBefore = Log();
  t.ui.ExpectForm("Sale").Answer([](ui::Form& f) {
    Press(f, 1, "add2");
    return "commit";
  });
  auto sale = stock::RetailInRental(shop());  // no cash-tendered form: the rental shows its own
  t.ui.Verify();
  ASSERT_TRUE(sale);
  EXPECT_EQ(sale->units, 2);
  EXPECT_FLOAT_EQ(sale->subTotal, 5.0f);
  EXPECT_FLOAT_EQ(sale->tax1, 0.5f);
  EXPECT_FLOAT_EQ(sale->tax2, 0.0f);
  EXPECT_FLOAT_EQ(sale->total, 5.5f);
  EXPECT_EQ(QuantityOf(1), 8);
  EXPECT_FLOAT_EQ(config().takingsToday, 9.5f);
  EXPECT_FLOAT_EQ(Figure(462), 5.0f);
  EXPECT_FLOAT_EQ(Figure(kStockSalesToday), 5.5f);
  EXPECT_EQ(Log(), logBefore +
                       "\r\n10:30 15/12/2026 Sale: Items 2, Total: 5.50\r\n"
                       "Today's takings: 9.50\r\n");
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{"Sale of 2 items", "Total: 5.50", "  "}));
  EXPECT_TRUE(till.writes.empty());  // the till is not in use
}

TEST(CashTendered, ChangeOnlyForAnAmountAboveTheDue) {
  struct Case {
    const char* tendered;
    double due;
    const char* change;
  };
  // Change needs a plain amount above the due: 7.51 against 7.50 gives 0.01, and 7.50 gives
  // nothing. -5 is above -10 yet gives none either, so a negative amount does not count as
  // tendered; spaces around a number are allowed.
  const Case cases[] = {{"20.00", 7.5, "12.50"},
                        {"7.50", 7.5, ""},
                        {"7.51", 7.5, "0.01"},
                        {"0", 0, ""},
                        {"-5", -10, ""},
                        {"abc", 1, ""},
                        {"nan", 1, ""},
                        {"1e9", 1, ""},
                        {"", 1, ""},
                        {" 10 ", 2.25, "7.75"}};
  for (const auto& c : cases)
    EXPECT_EQ(printing::ChangeText(c.tendered, c.due), c.change) << c.tendered;
}

}  // namespace
}  // namespace kv::test
