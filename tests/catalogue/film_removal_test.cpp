#include "catalogue/film_removal.h"

#include <filesystem>
#include <functional>

#include "catalogue_fixture.h"
#include "reservations/reservation_diary.h"
#include "shell/command_wiring.h"
#include "support/crash_runs.h"

namespace kv::test {
namespace {

// Films 1001, 1002 (on loan to 77), 1005 (rented today) and 1006.
void OpenShop(TempShop& t) {
  store::FilmRecord lent = Film(1002, "ON LOAN");
  lent.onLoanTo = 77;
  t.films = {Film(1001, "ALIEN"), lent, RentedToday(1005, "HEAT"), Film(1006, "WANTED")};
  ASSERT_TRUE(t.Open());
  t.shop().operatorNumber = 1;
}

// A client terminal renting the item while the clerk answers.
void RentOnDisk(TempShop& t, store::ItemNumber number) {
  store::DataLock lock(t.shop().dataMutex);
  auto slot = store::FindFilmSlot(lock, t.shop(), number);
  store::FilmRecord f;
  ASSERT_TRUE(slot && store::ReadFilmSlot(lock, t.shop(), *slot, f));
  f.onLoanTo = 88;
  ASSERT_TRUE(store::WriteFilmSlot(lock, t.shop(), *slot, f));
}

void Reserve(TempShop& t, int day, std::string_view title) {
  store::DataLock lock(t.shop().dataMutex);
  auto book = reservations::ReadBook(lock, t.shop(), day);
  ASSERT_TRUE(book);
  ASSERT_TRUE(reservations::StoreEntry(*book, "SMITH", title, 0));
  ASSERT_TRUE(reservations::WriteBook(lock, t.shop(), *book));
}

// "OK" on the title search's display chooses the item shown.
std::string Choose(ui::Form&) {
  return "ok";
}

store::ConfigRecord Config(TempShop& t) {
  store::DataLock lock(t.shop().dataMutex);
  return t.shop().config;
}

// Both commands refuse an item on loan or reserved before asking anything further, and a
// restricted operator without the right runs neither.
TEST(FilmRemoval, RefusalsLeaveTheItemInPlace) {
  struct Case {
    const char* name;
    int command;
    std::string entry;
    std::function<void(TempShop&)> setup;
    std::string caption;  // of "Unable to delete"; empty: no dialogue at all
  };
  const Case cases[] = {
      {"delete on loan", cmd::kDeleteFilm, "1002", nullptr, "Film is on loan"},
      {"sell on loan", cmd::kSellFilm, "1002", nullptr, "Film is on loan"},
      {"delete reserved in three days", cmd::kDeleteFilm, "1006",
       [](TempShop& t) { Reserve(t, 3, "wanted"); }, "Film is reserved"},
      {"sell reserved today", cmd::kSellFilm, "WANT", [](TempShop& t) { Reserve(t, 0, "WANTED"); },
       "Film is reserved"},
      {"delete without the right", cmd::kDeleteFilm, "",
       [](TempShop& t) {
         t.shop().operatorNumber = 5;
         t.shop().config.Setting(store::setting::kAllowDeleteFilm) = 0;
       },
       ""},
      {"sell without the right", cmd::kSellFilm, "",
       [](TempShop& t) {
         t.shop().operatorNumber = 5;
         t.shop().config.Option(store::option::kAllowSellFilm) = 0;
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempShop t;
    OpenShop(t);
    if (c.setup) c.setup(t);
    const std::string before = t.ReadFile("film.dat");
    if (!c.caption.empty()) {
      t.ui.ExpectPrompt(c.command == cmd::kDeleteFilm ? "Delete film number / title"
                                                      : "Sell film number / title")
          .Reply(c.entry);
      if (c.entry == "WANT") t.ui.ExpectForm("FindFilmDisplay").Answer(Choose);
      t.ui.ExpectMessage("Unable to delete", c.caption);
    }
    shell::ProgramCommands().Run(t.shop(), c.command);
    t.ui.Verify();
    EXPECT_EQ(t.ReadFile("film.dat"), before);
    EXPECT_EQ(t.shop().films.liveCount, 4);
  }
}

TEST(FilmRemoval, DeleteFreesTheSlotForTheNextItem) {
  TempShop t;
  OpenShop(t);
  const std::int64_t slot = *FilmSlotOf(t, 1005);
  const std::string logBefore = t.ReadFile("bun4.dat");
  t.ui.ExpectPrompt("Delete film number / title").Reply("1005");
  t.ui.ExpectAsk("Are you sure?", "1005 Title: HEAT Last: 15/12/2026").Reply(ui::Answer::Ok);
  catalogue::DeleteFilm(t.shop());
  t.ui.Verify();

  const store::FilmRecord gone = t.ReadFilm(slot);
  EXPECT_EQ(gone.number, -1);
  EXPECT_EQ(gone.title.data[0], 0);
  EXPECT_EQ(gone.title.data[1], 0);
  EXPECT_EQ(gone.title.data[2], 'A');  // the rest of the record keeps its values
  EXPECT_EQ(gone.lastRenters[2], 77);
  EXPECT_FALSE(FilmSlotOf(t, 1005));
  EXPECT_EQ(t.shop().films.deletedCount, 1);
  EXPECT_EQ(t.shop().films.liveCount, 3);
  EXPECT_EQ(t.ReadFile("bun4.dat"),
            logBefore + "\r\nFilm 1005, HEAT deleted.  Date: 10:30 15/12/2026\r\n");
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{"Film deleted: 1005 HEAT", "  ",
                                                         "Film records: 4 (1 deleted)", "  "}));

  // Found no more, and the next new item takes the slot.
  t.ui.ExpectPrompt("Delete film number / title").Reply("1005");
  catalogue::DeleteFilm(t.shop());
  t.ui.Verify();
  store::DataLock lock(t.shop().dataMutex);
  EXPECT_EQ(store::AddFilmRecord(lock, t.shop(), Film(2000, "NEW")), slot);
}

TEST(FilmRemoval, ItemRentedByAClientMeanwhileIsRefused) {
  TempShop t;
  OpenShop(t);
  const std::string before = t.ReadFile("film.dat");
  t.ui.ExpectPrompt("Sell film number / title").Reply("1001");
  t.ui.ExpectForm("SellFilm").Answer([&t](ui::Form& f) {
    RentOnDisk(t, 1001);  // a client terminal rents the copy while the price is typed
    f.Type("price", "3");
    return "ok";
  });
  t.ui.ExpectMessage("Unable to delete", "Film is on loan");
  catalogue::SellFilm(t.shop());
  t.ui.Verify();
  EXPECT_TRUE(FilmSlotOf(t, 1001));
  EXPECT_EQ(t.shop().films.deletedCount, 0);
  EXPECT_FLOAT_EQ(Config(t).takingsToday, 0.0f);
  EXPECT_NE(t.ReadFile("film.dat"), before);  // the client's rental, and nothing else
  EXPECT_EQ(t.ReadFilm(*FilmSlotOf(t, 1001)).onLoanTo, 88);
}

TEST(FilmRemoval, SaleCountsTakingsLogsAndPrintsTheReceipt) {
  TempShop t;
  t.config.Setting(store::setting::kTax1Active) = 2;
  t.config.Setting(store::setting::kTax1Rate) = 1750;
  t.config.takingsToday = 20.0f;
  t.config.currencySymbol = "$";
  t.config.receiptFooter = "THANK YOU";
  OpenShop(t);
  const std::string logBefore = t.ReadFile("bun4.dat");
  t.ui.ExpectPrompt("Sell film number / title").Reply("HEAT");
  t.ui.ExpectForm("FindFilmDisplay").Answer(Choose);
  t.ui.ExpectForm("SellFilm").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Sale of rental item");
    EXPECT_EQ(f["item"].text, "1005");
    EXPECT_EQ(f["title"].text, "HEAT");
    EXPECT_EQ(f.focus, "price");
    f.Type("price", "10.00");
    EXPECT_EQ(f["tax1"].text, "1.75");
    EXPECT_EQ(f["total"].text, "11.75");
    return "ok";
  });
  t.ui.ExpectForm("Cash tendered").Answer([](ui::Form& f) {
    EXPECT_EQ(f["totalDue"].text, "11.75");
    return "receipt0";
  });
  t.ui.ExpectForm("Cash tendered").Answer([](ui::Form&) { return "ok"; });
  catalogue::SellFilm(t.shop());
  t.ui.Verify();

  EXPECT_FALSE(FilmSlotOf(t, 1005));
  const store::ConfigRecord c = Config(t);
  EXPECT_FLOAT_EQ(c.takingsToday, 31.75f);
  EXPECT_FLOAT_EQ(c.DayFigure(store::figure::kItemsSoldToday), 1.0f);
  EXPECT_FLOAT_EQ(c.DayFigure(store::figure::kItemsSoldValueToday), 11.75f);
  EXPECT_EQ(t.ReadFile("bun4.dat"), logBefore + "\r\nFilm 1005, HEAT sold for 11.75.\r\n");
  EXPECT_EQ(t.ui.PanelLines(),
            (std::vector<std::string>{"Film deleted: 1005 HEAT", "Sold for 11.75", "  "}));

  ASSERT_EQ(t.printing.documents.size(), 1u);
  // One empty line between the last tax line and the rule.
  ExpectLines(t.printing.Page(0, 0), {{2, "KAVENDO VIDEO"},
                                      {3, "1 HIGH STREET"},
                                      {4, "TOWN CENTRE"},
                                      {5, "COUNTY"},
                                      {6, "AB1 2CD"},
                                      {7, "01234 567890"},
                                      {9, "Dec 15 2026"},
                                      {11, "RECEIPT"},
                                      {12, "======="},
                                      {14, "HEAT  10.00"},
                                      {16, "Tax 1: 1.75"},
                                      {18, "=============="},
                                      {19, "Total: $11.75"},
                                      {21, "THANK YOU"},
                                      {22, "  "},
                                      {23, "  "}});
}

// Prices as typed without taxes; a negative total is refused and asked again; a text that is
// no amount at all ("nan") never reaches the takings.
TEST(FilmRemoval, SalePriceChecks) {
  TempShop t;
  OpenShop(t);
  t.ui.ExpectPrompt("Sell film number / title").Reply("1001");
  t.ui.ExpectForm("SellFilm").Answer([](ui::Form& f) {
    f.Type("price", "-2");
    EXPECT_EQ(f["total"].text, "-2");
    return "ok";
  });
  t.ui.ExpectMessage("Invalid amount", "Problem");
  t.ui.ExpectForm("SellFilm").Answer([](ui::Form& f) {
    EXPECT_EQ(f["price"].text, "0.00");
    f.Type("price", "nan");
    return "ok";
  });
  t.ui.ExpectMessage("Invalid amount", "Problem");
  t.ui.ExpectForm("SellFilm").Answer([](ui::Form& f) {
    f.Type("price", "5");
    EXPECT_EQ(f["total"].text, "5");
    return "ok";
  });
  t.ui.ExpectForm("Cash tendered").Answer([](ui::Form& f) {
    EXPECT_EQ(f["totalDue"].text, "5");  // as typed; the change is worked out from 5.00
    f.Type("tendered", "10");
    EXPECT_EQ(f["change"].text, "5.00");
    return "ok";
  });
  catalogue::SellFilm(t.shop());
  t.ui.Verify();
  EXPECT_FLOAT_EQ(Config(t).takingsToday, 5.0f);
  EXPECT_FALSE(FilmSlotOf(t, 1001));
}

TEST(FilmRemoval, SaleTaxRule) {
  store::ConfigRecord c{};
  struct Case {
    const char* name;
    std::function<void(store::ConfigRecord&)> set;
    std::string price;
    store::TaxTexts shown;
  };
  const Case cases[] = {
      {"no taxes", [](store::ConfigRecord&) {}, "5", {"5", "0", "0", "5"}},
      {"tax 1",
       [](store::ConfigRecord& c) {
         c.Setting(store::setting::kTax1Active) = 2;
         c.Setting(store::setting::kTax1Rate) = 1750;
       },
       "10.00",
       {"10.00", "1.75", "0", "11.75"}},
      {"tax 2 on tax 1",
       [](store::ConfigRecord& c) {
         c.Setting(store::setting::kTax2Active) = 2;
         c.Setting(store::setting::kTax2Rate) = 1000;
         c.Setting(store::setting::kTax2OnTax1) = 2;
       },
       "10.00",
       {"10.00", "1.75", "1.18", "12.93"}},
      {"no tax on stock sale",
       [](store::ConfigRecord& c) { c.Option(store::option::kNoTaxOnStockSale) = 2; },
       "10",
       {"10", "0", "0", "10"}},
      {"price of 0",
       [](store::ConfigRecord& c) { c.Option(store::option::kNoTaxOnStockSale) = 0; },
       "0.00",
       {"0.00", "0", "0", "0.00"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.set(c);  // the settings build up from case to case
    store::TaxTexts texts{k.price, "0", "0", ""};
    catalogue::ApplySaleTax(c, texts);
    EXPECT_EQ(texts.tax1, k.shown.tax1);
    EXPECT_EQ(texts.tax2, k.shown.tax2);
    EXPECT_EQ(texts.total, k.shown.total);
  }
}

// The sale's commit is not written, at its journal entry or at its log entry: nothing of the sale
// is on disk or in the figures, the item is found again at its own slot (in this run and after a
// restart), and it sells once the disk is well.
TEST(FilmRemoval, FailedSaleLeavesTheItemAsItWas) {
  struct Case {
    bool logBlocked;  // bun4.dat cannot be opened; else the journal's write fails
    const char* text;
    const char* caption;
  };
  const Case cases[] = {{false, "Not able to write film.dat", "Problem"},
                        {true, "Data file: bun4.dat, not present.", "Fatal error"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempShop t;
    FaultyFileSystem disk;
    t.files = &disk;
    t.config.takingsToday = 20.0f;
    OpenShop(t);
    const std::int64_t slot = *FilmSlotOf(t, 1001);
    const std::string films = t.ReadFile("film.dat"), log = t.ReadFile("bun4.dat");
    t.ui.ExpectPrompt("Sell film number / title").Reply("1001");
    t.ui.ExpectForm("SellFilm").Answer([&](ui::Form& f) {
      f.Type("price", "3");
      disk.Reset();
      if (c.logBlocked) {
        std::filesystem::rename(t.dir() / "bun4.dat", t.dir() / "bun4.kept");
        std::filesystem::create_directory(t.dir() / "bun4.dat");
      } else {
        disk.FailWrite(1);
      }
      return "ok";
    });
    t.ui.ExpectMessage(c.text, c.caption);
    catalogue::SellFilm(t.shop());
    t.ui.Verify();
    if (c.logBlocked) {
      std::filesystem::remove(t.dir() / "bun4.dat");
      std::filesystem::rename(t.dir() / "bun4.kept", t.dir() / "bun4.dat");
    }
    EXPECT_EQ(FilmSlotOf(t, 1001), slot);
    EXPECT_EQ(t.shop().films.PrefixOf(slot), (store::Prefix{'A', 'L'}));
    EXPECT_EQ(t.shop().films.deletedCount, 0);
    EXPECT_EQ(t.shop().films.liveCount, 4);
    EXPECT_FLOAT_EQ(Config(t).takingsToday, 20.0f);
    EXPECT_FLOAT_EQ(Config(t).DayFigure(store::figure::kItemsSoldToday), 0.0f);
    EXPECT_EQ(t.ReadFile("film.dat"), films);
    EXPECT_EQ(t.ReadFile("bun4.dat"), log);

    t.files = nullptr;
    ASSERT_TRUE(t.OpenAsIs());
    EXPECT_EQ(FilmSlotOf(t, 1001), slot);
    EXPECT_FLOAT_EQ(Config(t).takingsToday, 20.0f);
    t.ui.ExpectPrompt("Sell film number / title").Reply("1001");
    t.ui.ExpectForm("SellFilm").Answer([](ui::Form& f) {
      f.Type("price", "3");
      return "ok";
    });
    t.ui.ExpectForm("Cash tendered").Answer([](ui::Form&) { return "ok"; });
    catalogue::SellFilm(t.shop());
    t.ui.Verify();
    EXPECT_FALSE(FilmSlotOf(t, 1001));
    EXPECT_FLOAT_EQ(Config(t).takingsToday, 23.0f);
  }
}

// A sale of item 1001 for 3.00 from a shop with 20.00 taken, with the cut at write or sync n
// (0: none); the shop is then opened again from what is on disk.
CutRun SellWithCut(TempShop& t, Cut cut, int n) {
  t.config.takingsToday = 20.0f;
  return RunWithCut(t, cut, n, OpenShop, [](TempShop& s) {
    store::DataLock lock(s.shop().dataMutex);
    store::FilmRecord sold;
    return catalogue::SellItem(lock, s.shop(), 1001, 3.0f, sold) == catalogue::FilmRemoval::Removed;
  });
}

// Whatever the cut, the deleted slot, the index and the figures all hold the sale or none does,
// and a sale reported done is there.
TEST(FilmRemovalCrash, EveryWriteAndSyncOfASale) {
  CutRun clean;
  {
    TempShop t;
    clean = SellWithCut(t, Cut::FailWrite, 0);
    ASSERT_TRUE(clean.acknowledged);
    EXPECT_FALSE(FilmSlotOf(t, 1001));
  }
  ASSERT_GE(clean.writes, 3);  // the journal entry, the log entry and the slot
  ASSERT_GE(clean.syncs, 1);
  ForEveryCut(clean, [](Cut cut, int n) {
    TempShop t;
    const CutRun run = SellWithCut(t, cut, n);
    const store::FilmRecord slot0 = t.ReadFilm(0);
    const bool applied = slot0.number == -1;
    EXPECT_EQ(FilmSlotOf(t, 1001).has_value(), !applied);
    if (applied) {
      EXPECT_EQ(slot0.title.data[0], 0);
      EXPECT_EQ(slot0.title.data[2], 'I');  // the rest of the record stays
    } else {
      EXPECT_EQ(slot0.title.View(), "ALIEN");
    }
    EXPECT_EQ(t.shop().films.deletedCount, applied ? 1 : 0);
    const store::ConfigRecord c = Config(t);
    EXPECT_FLOAT_EQ(c.takingsToday, applied ? 23.0f : 20.0f);
    EXPECT_FLOAT_EQ(c.DayFigure(store::figure::kItemsSoldToday), applied ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(c.DayFigure(store::figure::kItemsSoldValueToday), applied ? 3.0f : 0.0f);
    EXPECT_EQ(t.ReadFilm(1).onLoanTo, 77);  // the other items are untouched
    if (run.acknowledged) {
      EXPECT_TRUE(applied) << "shown as done, then lost";
    }
  });
}

}  // namespace
}  // namespace kv::test
