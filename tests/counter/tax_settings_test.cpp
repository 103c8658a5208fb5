/*
 * Drives the tax control and custom receipt dialogs against a temporary shop and checks what
 * reaches its configuration. Each test queues the form it expects together with an answer that
 * inspects and edits the fields, then calls the settings function, which runs that answer. The
 * expectation must therefore be queued before the call. An answer of "ok" stores the entries that
 * are acceptable and keeps the old value for the others, while "cancel" stores nothing.
 */
#include "counter/tax_settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/temp_shop.h"

namespace kv::counter {
namespace {

using store::setting::kNoTaxOnOverdue;
using store::setting::kTax1Active;
using store::setting::kTax1Rate;
using store::setting::kTax2Active;
using store::setting::kTax2OnTax1;
using store::setting::kTax2Rate;

class TaxFormsTest : public ::testing::Test {
 protected:
  // The starting values go into t.config before Open; afterwards the tests look at the open shop's
  // own configuration through config().
  void SetUp() override {
    t.config.Setting(kTax1Rate) = 1750;
    t.config.Setting(kTax2Rate) = 500;
    t.config.tax1Description = "VAT";
    t.config.customReceipt[0] = 2;
    t.config.customReceipt[15] = 30;
    ASSERT_TRUE(t.Open());
  }
  store::ConfigRecord& config() { return t.shop().config; }
  test::TempShop t;
};

TEST_F(TaxFormsTest, TaxControlStoresTicksRatesAndDescriptions) {
  t.ui.ExpectForm("TAX CONTROL").Answer([](ui::Form& f) {
    EXPECT_EQ(f["tax1Rate"].text, "1750");
    EXPECT_EQ(f["tax1Description"].text, "VAT");
    EXPECT_FALSE(f["tax1Active"].checked);
    f["tax1Active"].checked = true;
    f["tax2Active"].checked = true;
    f["tax2OnTax1"].checked = true;
    f["noTaxOnStockSale"].checked = true;
    f.Type("tax1Rate", "10000");  // out of range: the old rate stays
    f.Type("tax2Rate", "0");
    f.Type("tax2Description", "STATE TAX");
    return "ok";
  });
  TaxSettings(t.shop());
  // A ticked box is stored as 2 and an unticked one as 0, as the untouched kNoTaxOnOverdue shows
  // below.
  EXPECT_EQ(config().Setting(kTax1Active), 2);
  EXPECT_EQ(config().Setting(kTax2Active), 2);
  EXPECT_EQ(config().Setting(kTax1Rate), 1750);
  EXPECT_EQ(config().Setting(kTax2Rate), 0);
  EXPECT_EQ(config().Setting(kTax2OnTax1), 2);
  EXPECT_EQ(config().Setting(kNoTaxOnOverdue), 0);
  EXPECT_EQ(config().Option(store::option::kNoTaxOnStockSale), 2);
  // The text typed was "STATE TAX"; the stored description holds only its beginning.
  EXPECT_EQ(config().tax2Description.View(), "STATE");
}

TEST_F(TaxFormsTest, TaxControlKeepsRatesThatDoNotReadAsNumbers) {
  // A minus sign, trailing letters, an empty entry and a number too large. The four rounds share
  // one shop, so the 500 from SetUp has to survive each of them in turn.
  for (const char* entry : {"-1", "12a", "", "99999"}) {
    t.ui.ExpectForm("TAX CONTROL").Answer([entry](ui::Form& f) {
      f["tax2Rate"].text = entry;
      return "ok";
    });
    TaxSettings(t.shop());
    EXPECT_EQ(config().Setting(kTax2Rate), 500) << entry;
  }
}

TEST_F(TaxFormsTest, CancelChangesNothing) {
  // A copy of the whole record, compared byte by byte after both dialogs, so a change to a setting
  // the test doesn't name would show as well.
  const store::ConfigRecord before = config();
  t.ui.ExpectForm("TAX CONTROL").Answer([](ui::Form& f) {
    f["tax1Active"].checked = true;
    f["tax1Rate"].text = "1000";
    return "cancel";
  });
  TaxSettings(t.shop());
  t.ui.ExpectForm("Custom receipt").Answer([](ui::Form& f) {
    f["line0"].text = "5";
    return "cancel";
  });
  CustomReceiptSettings(t.shop());
  EXPECT_EQ(std::memcmp(&before, &config(), sizeof before), 0);
}

TEST_F(TaxFormsTest, CustomReceiptTakesLinesUpTo40) {
  t.ui.ExpectForm("Custom receipt").Answer([](ui::Form& f) {
    EXPECT_EQ(f["line0"].label, "Store name");
    EXPECT_EQ(f["line15"].label, "Sundries");
    EXPECT_EQ(f["line0"].text, "2");
    f["line0"].text = "41";  // refused silently
    f["line1"].text = "40";
    f["line2"].text = "0";  // leaves the item out
    f["line3"].text = "x";
    f["line15"].text = "0";
    return "ok";
  });
  config().customReceipt[3] = 7;
  CustomReceiptSettings(t.shop());
  EXPECT_EQ(config().customReceipt[0], 2);
  EXPECT_EQ(config().customReceipt[1], 40);
  EXPECT_EQ(config().customReceipt[2], 0);
  EXPECT_EQ(config().customReceipt[3], 7);
  EXPECT_EQ(config().customReceipt[15], 0);
}

}  // namespace
}  // namespace kv::counter
