// The counter rental: choosing the member, adding items, the commit with its log entry and
// figures, the abandon, and the "Update by client" check against a terminal's commit.
#include "counter/rental.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "counter/client_transactions.h"
#include "members/member_test_support.h"
#include "store/config.h"
#include "store/record_files.h"
#include "support/faulty_file_system.h"

namespace kv::test {
namespace {

using counter::RateType;
using store::setting::kAutoOfferItem;
using store::setting::kCashTenderedDialog;

// Fills in a shop's records without opening it, so that a test can still change them before Open.
// Film n stands at index n - 1. Prices are in hundredths: band 1 costs 2.50 and band 2 costs 1.50,
// so films 1 and 2 together make the 4.00 found in many tests.
void RentalShop(TempShop& shop) {
  // Films 1 and 4 share a title on purpose: the search has two matches to step through, and a
  // loaned copy has another to offer. BRAZIL has only one copy, for the opposite case.
  shop.films = {Film(1, "ALIEN", 1), Film(2, "BRAZIL", 2), Film(3, "CASABLANCA", 1),
                Film(4, "ALIEN", 1), Film(5, "DUNE", 1)};
  // Films 6 to 15 are filler for the tests that need more loans, such as the member who already
  // has eight.
  for (int n = 6; n <= 15; ++n) shop.films.push_back(Film(n, "FILM " + std::to_string(n), 1));
  shop.members = {Member(100, "SMITH", "JOHN"), Member(101, "JONES", "ANN")};
  store::ConfigRecord& c = shop.config;
  c.SetBandPrice(1, 250);
  c.SetBandPrice(2, 150);
  c.dayReturnPrice = 100;
  c.DefaultRentalDays() = 3;
  c.Setting(store::setting::kChargeTimesDays) = 1;  // a price per item, not per day
  // A commit raises this by one, so 8 afterwards means exactly one rental was written and 7 means
  // none.
  c.transactionNumber = 7;
  c.Setting(kAutoOfferItem) = 0;       // items are asked for as the form opens
  c.Setting(kCashTenderedDialog) = 1;  // most tests end at the commit
}

// Tests queue the clerk's answers with AskMember, Opens and Item in the order the dialogue will
// ask for them, and then call Rent, which uses them up. Results are read back from the files
// rather than from the open shop wherever the disk matters.
class RentalTest : public ::testing::Test {
 protected:
  // Only fills in the records. Opening is left to the test, so changes to shop.members, shop.films
  // or shop.config made before Open are part of the shop it opens.
  void SetUp() override { RentalShop(shop); }
  void Open() {
    // An ASSERT inside a helper leaves only the helper, not the test that called it.
    ASSERT_TRUE(shop.Open());
    // The operator number shows up in the log entries as "Operator: 1, Administrator", so the
    // expected log texts depend on it.
    shop.shop().operatorNumber = 1;
  }
  store::Shop& s() { return shop.shop(); }
  void Rent(RateType rate = RateType::Normal) { counter::Rental(s(), rate); }
  void AskMember(const std::string& entry = "100") {
    shop.ui.ExpectNamePrompt("Rent").Reply(entry, "");
  }
  void Item(const std::string& entry) { shop.ui.ExpectPrompt("Film number:").Reply(entry); }
  // The rental form opens and, with the automatic offer, asks for the items over itself.
  void Opens() { shop.ui.ExpectForm("RENTAL"); }
  // Takes the film's number; ReadFilm counts records from 0.
  store::FilmRecord FilmOnDisk(int number) { return shop.ReadFilm(number - 1); }
  std::string Log() { return shop.ReadFile("bun4.dat"); }
  // The log after the "Switched on." written by the start.
  std::string NewLog(const std::string& before) { return Log().substr(before.size()); }

  TempShop shop;
};

TEST_F(RentalTest, PlainRentalPutsItemsOnLoanCountsAndLogs) {
  Open();
  // The log already holds the entry written by the start. Its length at this point is what NewLog
  // cuts off, so it has to be read after Open and before Rent.
  const std::string logBefore = Log();
  AskMember();
  Opens();
  Item("1");
  Item("2");
  Item("");  // Enter on an empty prompt finishes
  Rent();

  for (int n : {1, 2}) {
    const store::FilmRecord f = FilmOnDisk(n);
    EXPECT_EQ(f.onLoanTo, 100);
    EXPECT_EQ(f.rentalCount, 1);
    EXPECT_EQ(f.lastRental.View(), "10:3015/12/2026");
    // Three default rental days after the 15th give the 18th, at the same time of day as the
    // rental.
    EXPECT_EQ(f.dueBack.View(), "10:3018/12/2026");
    EXPECT_EQ(f.lastRenters[2], 100);
  }
  // Each film earns its own band price, 2.50 and 1.50, which add up to the member's transaction
  // total of 4.00.
  EXPECT_FLOAT_EQ(FilmOnDisk(1).totalRevenue, 2.5f);
  EXPECT_FLOAT_EQ(FilmOnDisk(2).totalRevenue, 1.5f);
  const store::MemberRecord m = StoredMember(shop, 100);
  EXPECT_EQ(m.onLoan[0], 1);
  EXPECT_EQ(m.onLoan[1], 2);
  EXPECT_EQ(m.onLoanDue[1].View(), "10:3018/12/2026");
  EXPECT_EQ(m.transactionOpen, 2);
  EXPECT_FLOAT_EQ(m.transactionTotal, 4.0f);
  EXPECT_EQ(m.totalRented, 2);
  EXPECT_EQ(m.lastUsed.View(), "10:3015/12/2026");

  const store::ConfigRecord c = shop.ConfigAfterRestart();  // in the journal with the rental
  EXPECT_FLOAT_EQ(c.takingsToday, 4.0f);
  EXPECT_EQ(c.transactionNumber, 8);
  EXPECT_EQ(c.rentalsLog[0], 2);
  EXPECT_EQ(c.rentalsLog[18], 1);
  EXPECT_EQ(c.rentalsLog[19], 2);
  EXPECT_EQ(c.counters[60], 2);
  EXPECT_EQ(c.counters[61], 1);
  EXPECT_EQ(c.counters[72], 1);

  // The 1 after "Rental:" is not the number of items: it stands there for two films here and for a
  // single one in the amended rental below.
  EXPECT_EQ(
      NewLog(logBefore),
      "\r\n10:30 15/12/2026  Rental: 1\r\nMember 100 SMITH\r\n1  ALIEN\r\n2  BRAZIL"
      "\r\nTransaction cost: 4.00    Today's takings: 4.00\r\nOperator: 1, Administrator\r\n");
  EXPECT_EQ(shop.ui.PanelLines(),
            (std::vector<std::string>{"10:30 Rental by 100, SMITH", "Cost: 4.00", "Film: 1, ALIEN",
                                      "Film: 2, BRAZIL", "  "}));
}

// With the automatic offer the form is on screen while items are asked for: a cancelled
// prompt leaves the clerk at the form, which shows the item added, and "ITEM" offers on.
TEST_F(RentalTest, AutomaticOfferAsksForItemsOverTheOpenForm) {
  Open();
  AskMember();
  shop.ui.ExpectForm("RENTAL").Answer([](ui::Form& f) {
    EXPECT_EQ(f["item1"].text, "");  // open before the first item is asked for
    return std::string();
  });
  Item("1");
  // A cancelled prompt and an empty entry differ: cancelling goes back to the form with the rental
  // still open, while an empty entry finishes and commits it.
  shop.ui.ExpectPrompt("Film number:").Cancel();
  shop.ui.ExpectForm("RENTAL").Answer([](ui::Form& f) {
    EXPECT_EQ(f["item1"].text, "1, ALIEN");
    EXPECT_EQ(f["subTotal"].text, "2.50");
    return std::string("item");
  });
  Item("2");
  Item("");  // the offer goes on after "ITEM"; Enter finishes
  Rent();
  const store::MemberRecord m = StoredMember(shop, 100);
  EXPECT_EQ(m.onLoan[0], 1);
  EXPECT_EQ(m.onLoan[1], 2);
  EXPECT_FLOAT_EQ(m.transactionTotal, 4.0f);
}

// Follows the money through three sums. The member pays 5.00 of arrears, already has 2.50 of loans
// in an open transaction, and the new item's 2.50 is amended to 6.00. The takings become 5.00 +
// 6.00 = 11.00, and the transaction total 2.50 + 6.00 = 8.50.
TEST_F(RentalTest, AmendedRentalAfterArrearsLogsEveryLine) {
  shop.members[0].balance = 5.0f;
  shop.members[0].onLoan[0] = 5;
  shop.members[0].transactionOpen = 2;
  shop.members[0].transactionTotal = 2.5f;
  // The loan is recorded on both sides, in the member's slot and on the film, so the shop opens
  // with consistent records.
  shop.films[4].onLoanTo = 100;
  // With 2 the automatic offer is off: the form waits for a button, and "item" asks for a film
  // number.
  shop.config.Setting(kAutoOfferItem) = 2;
  Open();
  const std::string logBefore = Log();
  AskMember();
  shop.ui.ExpectForm("Arrears").Answer(FillAndPress({}, "ok", {{"choice", 0}}));
  shop.ui.ExpectForm("RENTAL").Answer([](ui::Form& f) {
    EXPECT_EQ(f["owed"].text, "0.00");  // settled before the form opened
    EXPECT_EQ(f["onLoan"].text, "1 item(s) for 2.50");
    // The earlier loan takes the first line of the form, so the item added next appears as item2.
    // The subtotal counts the new item only.
    EXPECT_EQ(f["item1"].text, "5, DUNE");
    EXPECT_EQ(f["days"].text, "3");
    EXPECT_EQ(f["transaction"].text, "7");
    EXPECT_EQ(f["type"].text, "Normal");
    return std::string("item");
  });
  Item("1");
  shop.ui.ExpectForm("RENTAL").Answer([](ui::Form& f) {
    EXPECT_EQ(f["item2"].text, "1, ALIEN");
    EXPECT_EQ(f["subTotal"].text, "2.50");
    return std::string("amend");
  });
  shop.ui.ExpectForm("Amend / owe transaction total")
      .Answer(FillAndPress({}, "ok", {{"choice", 0}}));
  // A negative subtotal is refused with a message and the same form is shown again, so the box has
  // to be answered twice.
  shop.ui.ExpectForm("SALE8BOX").Answer(FillAndPress({{"subTotal", "-1"}}, "ok"));
  shop.ui.ExpectMessage("Incorrect value", "Problem");
  shop.ui.ExpectForm("SALE8BOX").Answer(FillAndPress({{"subTotal", "6.00"}}, "ok"));
  // The script ends here because the rental is committed once the reason is given, without a
  // return to the main form.
  shop.ui.ExpectPrompt("Reason for amendment:").Reply("LOYAL CUSTOMER");
  Rent();

  const store::MemberRecord m = StoredMember(shop, 100);
  EXPECT_FLOAT_EQ(m.balance, 0.0f);
  EXPECT_FLOAT_EQ(m.transactionTotal, 8.5f);
  EXPECT_EQ(m.onLoan[1], 1);
  EXPECT_FLOAT_EQ(shop.ConfigAfterRestart().takingsToday, 11.0f);
  EXPECT_EQ(NewLog(logBefore),
            "\r\n10:30 15/12/2026  Rental: 1\r\nMember 100 SMITH\r\n1  ALIEN"
            "\r\nOwed before: 5.00, After: 0.00\r\nTotal is paid Paid: 5.00"
            "\r\nReason: LOYAL CUSTOMER"
            "\r\nPrevious rental(s): 2.50, Transaction cost: 6.00    Today's takings: 11.00"
            "\r\nOperator: 1, Administrator\r\n");
}

// What the clerk meets while adding items: each case starts a rental for member 100, enters
// the items in turn and finishes with an empty entry.
TEST_F(RentalTest, AddItemEdgeCases) {
  // One scenario: setUp changes the records before the shop opens, dialogue queues what the clerk
  // sees and enters, and rented lists the films that must have gone out today.
  struct Case {
    const char* name;
    std::function<void(TempShop&)> setUp;
    std::function<void(TempShop&)> dialogue;
    std::vector<store::ItemNumber> rented;  // the member's new loans in slot order
  };
  auto prompt = [](TempShop& t, const char* entry) {
    t.ui.ExpectPrompt("Film number:").Reply(entry);
  };
  // After a refusal the form is shown; "ITEM" asks again.
  auto form = [](TempShop& t, const char* button) {
    t.ui.ExpectForm("RENTAL").Answer(Press(button));
  };
  auto noItems = [](TempShop& t) { t.ui.ExpectMessage("No rental items selected", "Problem"); };
  const std::vector<Case> cases = {
      {"eight on loan take two more, the third is refused",
       [](TempShop& t) {
         // Slots 0 to 7 hold films 6 to 13, which leaves two of the ten slots free. Film 6 + s is
         // record 5 + s.
         for (int s = 0; s < 8; ++s) {
           t.members[0].onLoan[s] = 6 + s;
           t.films[static_cast<std::size_t>(5 + s)].onLoanTo = 100;
         }
         t.members[0].transactionOpen = 2;
       },
       [&](TempShop& t) {
         prompt(t, "1");
         prompt(t, "2");
         // The limit is checked before the prompt: with ten on loan no film number is asked for,
         // neither by the automatic offer nor by "item". Finishing still commits the two items
         // added.
         t.ui.ExpectMessage("TOTAL REACHED", "LIMIT OF 10 FILMS");
         form(t, "item");
         t.ui.ExpectMessage("TOTAL REACHED", "LIMIT OF 10 FILMS");
         form(t, "finish");
       },
       {1, 2}},
      {"an item the member holds before the first free slot",
       [](TempShop& t) {
         t.members[0].onLoan[0] = 3;
         t.films[2].onLoanTo = 100;
         t.members[0].transactionOpen = 2;
       },
       [&](TempShop& t) {
         // The item sits in slot 0, before the first free one, so the search for a place must
         // notice it on the way. With nothing added, finishing gives the "no items" message.
         prompt(t, "3");
         t.ui.ExpectMessage("Rental item is on loan", "Problem");
         form(t, "finish");
         noItems(t);
       },
       {}},
      {"the loaned copy offers the other",
       [](TempShop& t) { t.films[0].onLoanTo = 101; },
       [&](TempShop& t) {
         prompt(t, "1");
         // Another copy of the title is free, so the message names it. It is not added by itself:
         // the clerk has to enter 4.
         t.ui.ExpectMessage("Alternative: 4, ALIEN", "Rental item is on loan");
         form(t, "item");
         prompt(t, "4");
         prompt(t, "");
       },
       {4}},
      {"no other copy",
       [](TempShop& t) { t.films[1].onLoanTo = 101; },
       [&](TempShop& t) {
         prompt(t, "2");
         t.ui.ExpectMessage("Film is on loan", "Problem");
         // Leaving by "cancel" does not bring the "No rental items selected" message that "finish"
         // gives on an empty rental.
         form(t, "cancel");
       },
       {}},
      {"title search, previously rented, absent, ignored and negative numbers",
       [](TempShop& t) { t.members[0].previousItems[3] = 5; },
       [&](TempShop& t) {
         // Lower-case "al" finds both copies of ALIEN in number order. No moves on to film 4, Yes
         // adds it, and the offer then asks for the next item.
         prompt(t, "al");
         t.ui.ExpectAsk("1, ALIEN", "Search: Yes to accept, No to continue").Reply(ui::Answer::No);
         t.ui.ExpectAsk("4, ALIEN", "Search: Yes to accept, No to continue").Reply(ui::Answer::Yes);
         prompt(t, "Z");
         t.ui.ExpectMessage("No match found", "Finished");
         form(t, "item");
         prompt(t, "5");
         // Cancelling the question about an item rented before leaves that item out, so film 5 is
         // missing from the expected loans.
         t.ui.ExpectAsk("Continue?", "Member has previously rented this item.").Cancel();
         form(t, "item");
         prompt(t, "99");
         t.ui.ExpectMessage("Film 99 does not exist", "Problem");
         form(t, "item");
         // A number this large does not fit 32 bits. It brings no message and no item, only the
         // form again.
         prompt(t, "2000000000000001");
         form(t, "item");
         // A negative number finishes like an empty entry: no form follows, and film 4, added by
         // the search, is committed.
         prompt(t, "-3");
       },
       {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempShop t;
    // Every case gets its own shop made from the fixture's records, so loans and log entries
    // cannot carry over. The fixture's shop is not opened in this test.
    t.films = shop.films;
    t.members = shop.members;
    t.config = shop.config;
    c.setUp(t);
    ASSERT_TRUE(t.Open());
    t.ui.ExpectNamePrompt("Rent").Reply("100", "");
    t.ui.ExpectForm("RENTAL");
    c.dialogue(t);
    counter::Rental(t.shop(), RateType::Normal);
    t.ui.Verify();
    const store::MemberRecord m = StoredMember(t, 100);
    std::vector<store::ItemNumber> rented;
    for (int s = 0; s < 10; ++s) {
      const store::ItemNumber item = m.onLoan[s];
      // The stamp of the fixed clock tells today's loans from those that setUp put into the slots,
      // which have no such rental time. Without it the first case would list ten films instead of
      // two.
      if (item != 0 && t.ReadFilm(item - 1).lastRental.View() == "10:3015/12/2026")
        rented.push_back(item);
    }
    EXPECT_EQ(rented, c.rented);
  }
}

// Two credits cover films 1 and 2 in the order they were added, whatever their price. Film 3
// remains to be paid at 2.50, and all three still count as rented.
TEST_F(RentalTest, RentalCreditsPayForTheFirstItems) {
  shop.members[0].rentalCredits = 2;
  Open();
  AskMember();
  Opens();
  for (const char* item : {"1", "2", "3", ""}) Item(item);
  Rent();
  const store::MemberRecord m = StoredMember(shop, 100);
  EXPECT_FLOAT_EQ(m.transactionTotal, 2.5f);  // the third item only
  EXPECT_EQ(m.rentalCredits, 0);
  EXPECT_EQ(m.totalRented, 3);
}

// Credits pay only for what the form showed them paying: not for a free item, nor in an offer
// rental, whose total is the offer's.
TEST_F(RentalTest, FreeItemsAndOffersLeaveRentalCredits) {
  // The credits start at 7. The offer leaves them at 7. In the normal rental film 1 is added as
  // free and costs none, then film 2 takes one, leaving 6.
  struct Case {
    const char* name;
    RateType rate;
    const char* button;  // the first item's
    int credits;         // left on file
  } cases[] = {{"offer", RateType::Offer1, "item", 7},
               {"free item, then one paid by a credit", RateType::Normal, "free", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempShop t;
    t.films = shop.films;
    t.members = shop.members;
    t.members[0].rentalCredits = 7;
    t.config = shop.config;
    t.config.Setting(kAutoOfferItem) = 2;
    ASSERT_TRUE(t.Open());
    t.ui.ExpectNamePrompt("Rent").Reply("100", "");
    t.ui.ExpectForm("RENTAL").Answer(Press(c.button));
    t.ui.ExpectPrompt("Film number:").Reply("1");
    if (c.rate == RateType::Normal) {
      t.ui.ExpectForm("RENTAL").Answer(Press("item"));
      t.ui.ExpectPrompt("Film number:").Reply("2");
    }
    t.ui.ExpectForm("RENTAL").Answer([&c](ui::Form& f) {
      // Checked on the form before finishing and again on file after the commit, so what the clerk
      // saw is what gets stored.
      EXPECT_EQ(f["rentalCredits"].text, std::to_string(c.credits));
      return std::string("finish");
    });
    counter::Rental(t.shop(), c.rate);
    t.ui.Verify();
    EXPECT_EQ(StoredMember(t, 100).rentalCredits, c.credits);
  }
}

// The film costs 2.50. Only the valid 3.00 replaces that and adds the reason to the log. Letters,
// a decimal comma, a negative sum, "NAN" and 2000000 leave 2.50 and no reason, and the rental
// still goes through without a message.
TEST_F(RentalTest, TypedTotalIsStoredWithItsReasonAndBadTotalsAreIgnored) {
  shop.config.Setting(kAutoOfferItem) = 2;
  struct Case {
    const char* typed;
    float stored;
    bool reason;
  } cases[] = {{"3.00", 3.0f, true}, {"abc", 2.5f, false}, {"1,50", 2.5f, false},
               {"-4", 2.5f, false},  {"NAN", 2.5f, false}, {"2000000", 2.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TempShop t;
    t.films = shop.films;
    t.members = shop.members;
    t.config = shop.config;
    ASSERT_TRUE(t.Open());
    const std::string before = t.ReadFile("bun4.dat");
    t.ui.ExpectNamePrompt("Rent").Reply("100", "");
    t.ui.ExpectForm("RENTAL").Answer(Press("item"));
    t.ui.ExpectPrompt("Film number:").Reply("1");
    t.ui.ExpectForm("RENTAL").Answer(FillAndPress({{"total", c.typed}}, "finish"));
    counter::Rental(t.shop(), RateType::Normal);
    t.ui.Verify();
    EXPECT_FLOAT_EQ(StoredMember(t, 100).transactionTotal, c.stored);
    const bool reason = t.ReadFile("bun4.dat").find("\r\nReason: Total amended on main dialog") !=
                        std::string::npos;
    EXPECT_EQ(reason, c.reason);
  }
}

TEST_F(RentalTest, DaysFieldAndDayReturn) {
  shop.config.Setting(kAutoOfferItem) = 2;
  Open();
  AskMember();
  shop.ui.ExpectForm("RENTAL").Answer([](ui::Form& f) {
    // A typed number of days acts at once, while the form is open. 61 leaves the 18th standing; 7
    // moves the due date to the 22nd.
    f.Type("days", "61");  // outside 1-60: nothing changes
    EXPECT_EQ(f["due"].text, counter::DueText("10:3018/12/2026"));
    f.Type("days", "7");
    EXPECT_EQ(f["due"].text, counter::DueText("10:3022/12/2026"));
    return std::string("item");
  });
  Item("1");
  // The days carry over from one item to the next, so film 2 also comes back on the 22nd.
  shop.ui.ExpectForm("RENTAL").Answer(FillAndPress({{"days", "0"}}, "item"));
  Item("2");  // 0 does not count: the carried 7 days stay
  shop.ui.ExpectForm("RENTAL").Answer(Press("ok"));
  Rent();
  EXPECT_EQ(FilmOnDisk(1).dueBack.View(), "10:3022/12/2026");
  EXPECT_EQ(FilmOnDisk(2).dueBack.View(), "10:3022/12/2026");

  AskMember("101");
  shop.ui.ExpectForm("RENTAL").Answer(Press("item"));
  Item("3");
  shop.ui.ExpectForm("RENTAL").Answer(Press("finish"));
  Rent(RateType::DayReturn);
  // A day return is due on the day it goes out and costs dayReturnPrice, 1.00, instead of the band
  // price of 2.50.
  EXPECT_EQ(FilmOnDisk(3).dueBack.View(), "10:3015/12/2026");
  EXPECT_FLOAT_EQ(FilmOnDisk(3).totalRevenue, 1.0f);
  EXPECT_EQ(shop.ConfigAfterRestart().counters[69], 1);
}

TEST_F(RentalTest, CancelAfterArrearsPaidKeepsThePaymentAndLogsADebtAllocation) {
  shop.members[0].balance = 5.0f;
  shop.config.Setting(kAutoOfferItem) = 2;
  Open();
  const std::string logBefore = Log();
  AskMember();
  // Choice 2 is the part payment, which asks for an amount; choice 0, used in the amended rental,
  // pays the whole sum.
  shop.ui.ExpectForm("Arrears").Answer(FillAndPress({}, "ok", {{"choice", 2}}));
  shop.ui.ExpectPrompt("Enter amount to be paid:").Reply("2.00");
  shop.ui.ExpectForm("RENTAL").Answer(Press("item"));
  Item("1");
  shop.ui.ExpectForm("RENTAL").Answer(Press("cancel"));
  Rent();
  EXPECT_EQ(FilmOnDisk(1).onLoanTo, 0);
  const store::MemberRecord m = StoredMember(shop, 100);
  EXPECT_FLOAT_EQ(m.balance, 3.0f);
  EXPECT_EQ(m.onLoan[0], 0);
  EXPECT_FLOAT_EQ(shop.ConfigAfterRestart().takingsToday, 2.0f);
  EXPECT_EQ(NewLog(logBefore),
            "\r\n10:30 15/12/2026  Debt allocation\r\nMember: 100, SMITH Owed before: 5.00, After: "
            "3.00\r\nAborted rental, Part paid, rest is owed. Paid: 2.00"
            "\r\nOperator: 1, Administrator\r\n");
}

TEST_F(RentalTest, MemberChoiceChecks) {
  // Category 1000 is what brings up the lost card question. Accepting it sets the category to 1,
  // and the member can rent.
  shop.members[0].category = 1000;
  shop.members[0].comment = "LOST IT";
  shop.members[0].pin = "4321";
  shop.config.Option(store::option::kPinRental) = 2;
  Open();
  AskMember();
  shop.ui.ExpectPrompt("Enter PIN").Reply("1111");  // wrong: ends silently
  Rent();
  AskMember();
  shop.ui.ExpectPrompt("Enter PIN").Reply("4321");
  shop.ui.ExpectAsk("Card reported lost, OK to reactivate", "Name: SMITH Comment: LOST IT")
      .Cancel();
  Rent();
  AskMember();
  shop.ui.ExpectPrompt("Enter PIN").Reply("4321");
  shop.ui.ExpectAsk("Card reported lost, OK to reactivate", "Name: SMITH Comment: LOST IT")
      .Reply(ui::Answer::Ok);
  Opens();
  Item("1");
  Item("");
  Rent();
  EXPECT_EQ(StoredMember(shop, 100).category, 1);
  EXPECT_EQ(FilmOnDisk(1).onLoanTo, 100);
}

// An empty first entry finishes a rental that has nothing in it. The clerk gets one beep and a
// message, and no transaction is opened on the member's record.
TEST_F(RentalTest, FinishWithoutItems) {
  Open();
  AskMember();
  Opens();
  Item("");
  shop.ui.ExpectMessage("No rental items selected", "Problem");
  Rent();
  EXPECT_EQ(shop.ui.beeps, 1);
  EXPECT_EQ(StoredMember(shop, 100).transactionOpen, 0);
}

// A terminal commits a rental for the same member, or of the same item, at each point where
// the counter's rental waits for the clerk. The counter's commit then writes nothing.
TEST_F(RentalTest, ClientCommitMeanwhileGivesUpdateByClient) {
  enum class Point { RentalForm, CreditForm, ArrearsForm };
  // The terminal either changes the same member (100, with film 7) or takes the same film (1, for
  // member 101). Either one makes the counter's view out of date.
  struct Case {
    Point point;
    store::ItemNumber clientItem;  // what the terminal rents to member 101 or 100
    store::MemberNumber clientMember;
  } cases[] = {{Point::RentalForm, 7, 100},
               {Point::RentalForm, 1, 101},
               {Point::CreditForm, 7, 100},
               {Point::CreditForm, 1, 101},
               {Point::ArrearsForm, 7, 100}};
  for (const Case& c : cases) {
    // Packs the case into one number: the point times ten, plus 1 for member 101. The credit form
    // with member 101 shows as 11.
    SCOPED_TRACE(static_cast<int>(c.point) * 10 + static_cast<int>(c.clientMember - 100));
    TempShop t;
    t.films = shop.films;
    t.members = shop.members;
    t.config = shop.config;
    t.config.Setting(kAutoOfferItem) = 2;
    // The sign of the balance decides which form appears: a credit of 1.00 brings "Member credit"
    // after finishing, a debt of 1.00 brings "Arrears" before the rental form.
    if (c.point == Point::CreditForm) t.members[0].balance = -1.0f;
    if (c.point == Point::ArrearsForm) t.members[0].balance = 1.0f;
    ASSERT_TRUE(t.Open());
    auto clientRental = [&t, &c] {
      counter::ClientRentalRequest r{};
      r.member = c.clientMember;
      r.items[0] = c.clientItem;
      r.days[0] = 2;
      // Starts at -1, so a call that sets no result cannot pass for the expected 0.
      std::int32_t code = -1;
      // The terminal commits on its own thread and is joined while the clerk's form is still up.
      // If the counter held a lock across the form that the terminal needs, the join would not
      // return.
      std::thread terminal([&] { code = counter::ClientRental(t.shop(), r); });
      terminal.join();
      EXPECT_EQ(code, 0);
    };
    t.ui.ExpectNamePrompt("Rent").Reply("100", "");
    if (c.point == Point::ArrearsForm) {
      // The clash shows as soon as the arrears are settled, so no rental form is expected on this
      // path.
      t.ui.ExpectForm("Arrears").Answer([&](ui::Form& f) {
        clientRental();
        f["choice"].choice = 0;
        return std::string("ok");
      });
    } else {
      t.ui.ExpectForm("RENTAL").Answer(Press("item"));
      t.ui.ExpectPrompt("Film number:").Reply("1");
      t.ui.ExpectForm("RENTAL").Answer([&](ui::Form&) {
        // This is the second showing of the form, with film 1 already chosen, so the conflict
        // arises between adding the item and committing it.
        if (c.point == Point::RentalForm) clientRental();
        return std::string("finish");
      });
      if (c.point == Point::CreditForm)
        t.ui.ExpectForm("Member credit").Answer([&](ui::Form&) {
          clientRental();
          return std::string("ok");
        });
    }
    t.ui.ExpectMessage("Update by client", "Problem");
    const std::string before = t.ReadFile("bun4.dat");
    counter::Rental(t.shop(), RateType::Normal);
    t.ui.Verify();
    EXPECT_EQ(t.ui.beeps, 1);
    // Only the terminal's rental is on file: its item out, nothing of the counter's.
    if (c.clientItem != 1) {
      // Checked only where the terminal did not rent film 1 itself; in the other cases the film is
      // rightly out to member 101.
      EXPECT_EQ(t.ReadFilm(0).onLoanTo, 0);
    }
    const store::MemberRecord m = StoredMember(t, 100);
    for (int s = 0; s < 10; ++s) EXPECT_NE(m.onLoan[s], 1);
    // The counter's log entry would contain "Rental: ", so its absence shows that nothing was
    // logged for the abandoned commit.
    EXPECT_EQ(t.ReadFile("bun4.dat").find("Rental: "), std::string::npos);
    EXPECT_EQ(t.shop().config.transactionNumber, 8);  // the terminal's only
  }
}

// The commit's first write (its journal entry) fails: nothing of the rental is written.
TEST_F(RentalTest, FailedCommitWritesNothing) {
  FaultyFileSystem disk;
  // The faulty disk has to be in place before Open, so that the shop works through it from the
  // start.
  shop.files = &disk;
  Open();
  const std::string filmsBefore = shop.ReadFile("film.dat");
  const std::string membersBefore = shop.ReadFile("member.dat");
  AskMember("101");
  Opens();
  Item("1");
  Item("");
  shop.ui.ExpectMessage("Film.dat", "Problem");
  // Opening the shop writes too. Resetting here makes write 1 the first write of the rental.
  disk.Reset();
  disk.FailWrite(1);
  Rent();
  // Whole files are compared, so a change to a record the test does not name would show as well.
  EXPECT_EQ(shop.ReadFile("film.dat"), filmsBefore);
  EXPECT_EQ(shop.ReadFile("member.dat"), membersBefore);
  // The figures in memory must stay as they were too, or the next rental would carry on from a
  // commit that did not happen.
  EXPECT_EQ(s().config.transactionNumber, 7);
  EXPECT_FLOAT_EQ(s().config.takingsToday, 0.0f);
}

// A rental of films 1 and 2 to member 100 on a fresh shop with the cut at write or sync n
// (0: none); the shop is then opened again from what is on disk.
struct CounterRun {
  bool acknowledged = false;  // the clerk saw the rental done and no problem with it
  int writes = 0, syncs = 0;
};

// Runs the rental with one fault armed, then reopens the shop from the disk, so the caller reads
// what survived. The shop must be a new one, because its records are filled in here.
CounterRun RentWithCut(TempShop& t, Cut cut, int n) {
  FaultyFileSystem disk;
  RentalShop(t);
  t.files = &disk;
  EXPECT_TRUE(t.Open());
  t.shop().operatorNumber = 1;
  // Whether a problem message appears depends on where the cut falls, so messages are accepted as
  // they come and examined afterwards.
  t.ui.TakeAnyMessage();
  t.ui.ExpectNamePrompt("Rent").Reply("100", "");
  t.ui.ExpectForm("RENTAL");
  for (const char* entry : {"1", "2", ""}) t.ui.ExpectPrompt("Film number:").Reply(entry);
  // Writes and syncs are counted from here, after Open, so n refers to the rental's own steps.
  disk.Reset();
  disk.Arm(cut, n);
  counter::Rental(t.shop(), RateType::Normal);
  CounterRun run;
  // The counts are taken before the reopening below.
  run.writes = disk.Writes();
  run.syncs = disk.Syncs();
  const std::vector<std::string> panel = t.ui.PanelLines();
  const bool shown =
      std::find(panel.begin(), panel.end(), "10:30 Rental by 100, SMITH") != panel.end();
  bool problem = false;
  for (const std::string& m : t.ui.messages)
    problem = problem || m == "Problem: KV.CFG" || m == "Problem: Film.dat";
  // The panel line alone is not enough: the rental counts as acknowledged only if neither KV.CFG
  // nor Film.dat was reported as a problem.
  run.acknowledged = shown && !problem;
  disk.Land(cut);
  // The faulty disk is a local of this function while the shop lives on in the caller, so the
  // pointer must be cleared before returning. The reopening also runs without faults this way.
  t.files = nullptr;
  EXPECT_TRUE(t.OpenAsIs());
  return run;
}

// Whatever the cut, the films, the member and the figures all hold the rental or none does, and
// a rental the clerk saw done is there.
TEST(CounterRentalCrash, EveryWriteAndSyncOfARental) {
  CounterRun clean;
  {
    TempShop t;
    // Position 0 cuts nothing. This run supplies the numbers of writes and syncs that bound the
    // loops below.
    clean = RentWithCut(t, Cut::FailWrite, 0);
    ASSERT_TRUE(clean.acknowledged);
    EXPECT_EQ(t.ReadFilm(0).onLoanTo, 100);
  }
  // Without these lower bounds a rental that wrote nothing through the faulty disk would leave the
  // loops empty and the test would pass.
  ASSERT_GE(clean.writes, 4);
  ASSERT_GE(clean.syncs, 1);
  for (Cut cut : kEveryCut) {
    // Cuts at a sync are tried once for each sync of the clean run, the others once for each
    // write.
    for (int n = 1; n <= (AtSync(cut) ? clean.syncs : clean.writes); ++n) {
      SCOPED_TRACE(std::string(CutName(cut)) + " " + std::to_string(n));
      TempShop t;
      const CounterRun run = RentWithCut(t, cut, n);
      const store::FilmRecord f1 = t.ReadFilm(0), f2 = t.ReadFilm(1);
      const store::MemberRecord m = StoredMember(t, 100);
      const store::ConfigRecord& c = t.shop().config;
      // Film 1 decides which outcome to expect, and the rest must agree with it: both films, the
      // member and the figures, for instance takings of 4.00 with number 8, or 0.00 with number 7.
      const bool applied = f1.onLoanTo == 100;
      EXPECT_EQ(f2.onLoanTo, applied ? 100 : 0);
      EXPECT_EQ(m.onLoan[0], applied ? 1 : 0);
      EXPECT_EQ(m.onLoan[1], applied ? 2 : 0);
      EXPECT_EQ(m.totalRented, applied ? 2 : 0);
      EXPECT_FLOAT_EQ(c.takingsToday, applied ? 4.0f : 0.0f);
      EXPECT_EQ(c.transactionNumber, applied ? 8 : 7);
      EXPECT_EQ(c.rentalsLog[0], applied ? 2 : 0);
      // Holds in one direction only. A rental may be on file although the clerk saw a problem, but
      // one shown as done must not be missing.
      if (run.acknowledged) {
        EXPECT_TRUE(applied) << "shown as done, then lost";
      }
    }
  }
}

// An offer rental for a member chosen in advance (as "Return then rent" starts it), with a
// retail sale inside it.
TEST_F(RentalTest, OfferRentalWithARetailSale) {
  shop.config.Setting(kAutoOfferItem) = 2;
  // 0 brings up the cash form after the rental, where the offer and the retail sale are added
  // together.
  shop.config.Setting(kCashTenderedDialog) = 0;
  Open();  // the offers as a new shop has them: 2.00 for 2 days
  shop.ui.ExpectForm("RENTAL").Answer([](ui::Form& f) {
    EXPECT_EQ(f["type"].text, "Offer 1");
    EXPECT_EQ(f["days"].text, "2");
    EXPECT_EQ(f["subTotal"].text, "2.00");
    return std::string("retail");
  });
  shop.ui.ExpectForm("RENTAL").Answer(Press("item"));
  Item("1");
  shop.ui.ExpectForm("RENTAL").Answer(Press("item"));
  Item("2");
  shop.ui.ExpectForm("RENTAL").Answer([](ui::Form& f) {
    // Two films at band prices would cost 2.50 + 1.50 = 4.00; the offer's 2.00 stands instead.
    EXPECT_EQ(f["subTotal"].text, "2.00");  // the offer's total, whatever the items
    return std::string("finish");
  });
  shop.ui.ExpectForm("Cash tendered").Answer([](ui::Form& f) {
    EXPECT_EQ(f["rental"].text, "2.00");
    EXPECT_EQ(f["sundries"].text, "2.00");
    EXPECT_EQ(f["totalDue"].text, "4.00");
    return std::string("ok");
  });
  counter::RentalHooks hooks;
  // Stands in for the sale dialogue. Its last figure, 2.00 (1.70 + 0.30), is what the cash form
  // shows as sundries, giving 2.00 + 2.00 = 4.00 due.
  hooks.retail = [](store::Shop&) {
    return std::optional<stock::RetailSale>(stock::RetailSale{1, 1.7f, 0.3f, 0.0f, 2.0f});
  };
  // Passing member 101 skips the name prompt, so none is queued above.
  counter::Rental(s(), RateType::Offer1, 101, hooks);
  const store::MemberRecord m = StoredMember(shop, 101);
  // The retail sale is paid in the same step but is not part of the rental: the member's total and
  // the offer's day figure are both 2.00, not 4.00.
  EXPECT_FLOAT_EQ(m.transactionTotal, 2.0f);
  EXPECT_EQ(m.onLoanDue[1].View(), "10:3017/12/2026");
  EXPECT_FLOAT_EQ(FilmOnDisk(1).totalRevenue, 2.5f);  // the band price, also in an offer
  EXPECT_FLOAT_EQ(shop.ConfigAfterRestart().DayFigure(store::figure::kOfferRentalsToday + 1), 2.0f);
}

TEST_F(RentalTest, RentByTelephone) {
  shop.members[1].telephone1 = "555 1234";
  Open();
  // Part of a number is enough: "1234" finds "555 1234". Accepting the match starts the rental
  // directly, without a name prompt.
  shop.ui.ExpectPrompt("Enter telephone number").Reply("1234");
  shop.ui.ExpectAsk("101, JONES: 555 1234", "Search: No to continue").Reply(ui::Answer::Yes);
  Opens();
  Item("1");
  Item("");
  counter::RentByTelephone(s());
  EXPECT_EQ(FilmOnDisk(1).onLoanTo, 101);
  // Twenty characters, one over the limit. The entry is refused with a message and no rental form
  // opens.
  shop.ui.ExpectPrompt("Enter telephone number").Reply("12345678901234567890");
  shop.ui.ExpectMessage("Limit 19 characters", "Problem");
  counter::RentByTelephone(s());
}

}  // namespace
}  // namespace kv::test
