/*
 * Checks how offer totals, offer days and blanket prices are entered, and how an offer key turns a
 * stored offer into a rental. The dialogue is scripted: a test first queues the forms, prompts and
 * messages it expects together with their answers, then calls the function under test, and Verify
 * closes the script. Refused and cancelled entries matter as much as accepted ones, because the
 * old price has to survive them. The key test goes through the command table and then reads the
 * member record, the saved figures and the log.
 */
#include "counter/offer_prices.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "counter/counter_commands.h"
#include "members/member_test_support.h"
#include "support/temp_shop.h"

namespace kv::counter {
namespace {

class SpecialOffersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int k = 1; k <= 4; ++k) {
      t.config.OfferTotal(k) = 200;
      t.config.OfferDays(k) = 2;
    }
    ASSERT_TRUE(t.Open());
    t.ui.dataMutex = &shop().dataMutex;
  }
  store::Shop& shop() { return t.shop(); }
  test::TempShop t;
};

// The cases sit on both sides of the limits: a total counts from 2 to 19999 and days from 1 to 14.
// Offers 1 and 4 fall just outside and keep 200 and 2 from SetUp.
TEST_F(SpecialOffersTest, EntriesOutOfRangeKeepTheOldValues) {
  struct Case {
    const char* total;
    const char* days;
    std::int64_t wantTotal;
    std::int64_t wantDays;
  };
  // Offer k takes case k.
  const Case cases[] = {
      {"1", "0", 200, 2},
      {"2", "1", 2, 1},
      {"19999", "14", 19999, 14},
      {"20000", "15", 200, 2},
  };
  t.ui.ExpectForm("Special offers").Answer([&](ui::Form& f) {
    EXPECT_EQ(f["total1"].group, "Offer 1 ('7' key)");
    EXPECT_EQ(f["days4"].group, "Offer 4 ('0' key)");
    EXPECT_EQ(f["total1"].text, "200");
    for (int k = 1; k <= 4; ++k) {
      f.Type("total" + std::to_string(k), cases[k - 1].total);
      f.Type("days" + std::to_string(k), cases[k - 1].days);
    }
    return "ok";
  });
  SpecialOffers(shop());
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(shop().config.OfferTotal(k), cases[k - 1].wantTotal) << k;
    EXPECT_EQ(shop().config.OfferDays(k), cases[k - 1].wantDays) << k;
  }

  // Cancel drops the good entry along with the bad ones: 300 would be a valid total for offer 3,
  // yet it stays at 19999 from the first round.
  t.ui.ExpectForm("Special offers").Answer([](ui::Form& f) {
    f["total2"].text = "abc";
    f["days2"].text = "";
    f["total3"].text = "300";
    return "cancel";
  });
  SpecialOffers(shop());
  EXPECT_EQ(shop().config.OfferTotal(2), 2);
  EXPECT_EQ(shop().config.OfferTotal(3), 19999);
  // The same unreadable entries, now confirmed with OK, still leave offer 2 at the 2 and 1
  // accepted earlier.
  t.ui.ExpectForm("Special offers").Answer([](ui::Form& f) {
    f["total2"].text = "abc";
    f["days2"].text = "";
    return "ok";
  });
  SpecialOffers(shop());
  EXPECT_EQ(shop().config.OfferTotal(2), 2);
  EXPECT_EQ(shop().config.OfferDays(2), 1);
  t.ui.Verify();
}

TEST_F(SpecialOffersTest, BlanketPriceSetThenResetToBands) {
  // With no price set the prompt proposes an empty text; once 300 is in use it proposes that.
  t.ui.ExpectPrompt("Any two films for a set price").WithProposed("").Reply("300");
  t.ui.ExpectMessage("New value 300 now in use.", "Default price");
  SetBlanketPrice(shop(), BlanketKind::AnyTwo);
  EXPECT_EQ(shop().blanketPrices.anyTwo, 300);

  // -1 and 10001 lie just outside the accepted 0 to 10000. The prompt proposes 300 again on each
  // pass, so a refused entry is not carried forward.
  for (const char* refused : {"-1", "10001", "abc", ""}) {
    t.ui.ExpectPrompt("Any two films for a set price").WithProposed("300").Reply(refused);
    t.ui.ExpectMessage("Invalid amount", "Problem");
    SetBlanketPrice(shop(), BlanketKind::AnyTwo);
    EXPECT_EQ(shop().blanketPrices.anyTwo, 300) << refused;
  }
  t.ui.ExpectPrompt("Any two films for a set price").Cancel();
  SetBlanketPrice(shop(), BlanketKind::AnyTwo);
  EXPECT_EQ(shop().blanketPrices.anyTwo, 300);

  // Zero is a valid entry with its own meaning: it switches the set price off and gets a different
  // message.
  t.ui.ExpectPrompt("Any two films for a set price").Reply("0");
  t.ui.ExpectMessage("Prices reset to charge bands.", "Default pricing");
  SetBlanketPrice(shop(), BlanketKind::AnyTwo);
  EXPECT_EQ(shop().blanketPrices.anyTwo, 0);

  t.ui.ExpectPrompt("All films one price").Reply("10000");
  t.ui.ExpectMessage("New value 10000 now in use.", "Default price");
  SetBlanketPrice(shop(), BlanketKind::AllFilms);
  t.ui.ExpectPrompt("Any three films for a set price").Reply("500");
  t.ui.ExpectMessage("New value 500 now in use.", "Default price");
  SetBlanketPrice(shop(), BlanketKind::AnyThree);
  t.ui.Verify();
  EXPECT_EQ(shop().blanketPrices.allFilms, 10000);
  EXPECT_EQ(shop().blanketPrices.anyThree, 500);
  EXPECT_EQ(shop().blanketPrices.anyTwo, 0);
}

// The offer keys run the rental at their offer: the offer's total and days whatever the items,
// counted as an offer rental, with the rental's log entry.
TEST(OfferKeys, KeyEightRentsAtOfferTwo) {
  test::TempShop t;
  t.films = {test::Film(1, "ALIEN", 1), test::Film(2, "BRAZIL", 2)};
  t.members = {test::Member(100, "SMITH", "JOHN")};
  t.config.SetBandPrice(1, 250);
  t.config.SetBandPrice(2, 150);
  t.config.OfferTotal(1) = 200;  // a shop whose offers are set (else a start sets them all)
  t.config.OfferDays(1) = 2;
  t.config.OfferTotal(2) = 350;
  t.config.OfferDays(2) = 5;
  t.config.Setting(store::setting::kAutoOfferItem) = 0;
  t.config.Setting(store::setting::kCashTenderedDialog) = 1;
  ASSERT_TRUE(t.Open());
  t.shop().operatorNumber = 1;
  commands::CommandTable table;
  RegisterCounterCommands(table);
  // Taken after Open, so that cutting this length off later leaves just what the rental appended.
  const std::string before = t.ReadFile("bun4.dat");
  t.ui.ExpectNamePrompt("Rent").Reply("100", "");
  t.ui.ExpectForm("RENTAL");
  // The empty third reply ends the run of film prompts.
  for (const char* entry : {"1", "2", ""}) t.ui.ExpectPrompt("Film number:").Reply(entry);
  ASSERT_TRUE(table.Run(t.shop(), cmd::kOfferRental2));
  t.ui.Verify();

  const store::MemberRecord m = test::StoredMember(t, 100);
  // 3.50 is offer 2's total of 350 pence; the two band prices would have added up to 4.00.
  EXPECT_FLOAT_EQ(m.transactionTotal, 3.5f);
  // Five offer days from 15/12/2026 give 20/12/2026, here on the second film.
  EXPECT_EQ(m.onLoanDue[1].View(), "10:3020/12/2026");
  // The figure for offer 2 lies two places after the base and grows by the number of films, not by
  // one per rental.
  EXPECT_FLOAT_EQ(t.ConfigAfterRestart().DayFigure(store::figure::kOfferRentalsToday + 2), 2.0f);
  EXPECT_EQ(
      t.ReadFile("bun4.dat").substr(before.size()),
      "\r\n10:30 15/12/2026  Rental: 1\r\nMember 100 SMITH\r\n1  ALIEN\r\n2  BRAZIL"
      "\r\nTransaction cost: 3.50    Today's takings: 3.50\r\nOperator: 1, Administrator\r\n");
}

}  // namespace
}  // namespace kv::counter
