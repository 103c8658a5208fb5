#include "counter/offer_prices.h"

#include <gtest/gtest.h>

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

  t.ui.ExpectForm("Special offers").Answer([](ui::Form& f) {
    f["total2"].text = "abc";
    f["days2"].text = "";
    f["total3"].text = "300";
    return "cancel";
  });
  SpecialOffers(shop());
  EXPECT_EQ(shop().config.OfferTotal(2), 2);
  EXPECT_EQ(shop().config.OfferTotal(3), 19999);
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
  t.ui.ExpectPrompt("Any two films for a set price").WithProposed("").Reply("300");
  t.ui.ExpectMessage("New value 300 now in use.", "Default price");
  SetBlanketPrice(shop(), BlanketKind::AnyTwo);
  EXPECT_EQ(shop().blanketPrices.anyTwo, 300);

  for (const char* refused : {"-1", "10001", "abc", ""}) {
    t.ui.ExpectPrompt("Any two films for a set price").WithProposed("300").Reply(refused);
    t.ui.ExpectMessage("Invalid amount", "Problem");
    SetBlanketPrice(shop(), BlanketKind::AnyTwo);
    EXPECT_EQ(shop().blanketPrices.anyTwo, 300) << refused;
  }
  t.ui.ExpectPrompt("Any two films for a set price").Cancel();
  SetBlanketPrice(shop(), BlanketKind::AnyTwo);
  EXPECT_EQ(shop().blanketPrices.anyTwo, 300);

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

}  // namespace
}  // namespace kv::counter
