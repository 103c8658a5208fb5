/*
 * Runs ApplyTax over a table of tax settings and form texts and compares the four texts it leaves.
 * Each case sets up its own configuration, so the order of the cases does not matter.
 */
#include "store/tax.h"

#include <gtest/gtest.h>

namespace kv::store {
namespace {

using store::setting::kNoTaxOnOverdue;
using store::setting::kTax1Active;
using store::setting::kTax1Rate;
using store::setting::kTax2Active;
using store::setting::kTax2OnTax1;
using store::setting::kTax2Rate;

struct TaxCase {
  const char* what;
  // In these cases 2 switches a setting on and 0 leaves it off. Rates are in hundredths of a
  // percent, so 1750 is 17.5 %.
  std::int64_t active1, rate1, active2, rate2, compound;
  TaxForm form;
  TaxTexts before;
  TaxTexts after;
};

TEST(ApplyTax, FollowsTheSubTotal) {
  // With compounding, 10.00 gives 1.00, and the second tax is 10 % of 11.00, or 1.10; without it
  // both are 1.00. For 3.33 at 17.5 % the tax is 0.58275, shown as 0.58. With nothing to tax, the
  // rental form resets the taxes and total, while the other form keeps its tax texts and copies
  // the sub-total into the total.
  const TaxCase cases[] = {
      {"taxes not set",
       0,
       1750,
       0,
       0,
       0,
       TaxForm::Rental,
       {"10.00", "x", "y", ""},
       {"10.00", "x", "y", "10.00"}},
      {"17.5 %",
       2,
       1750,
       0,
       0,
       0,
       TaxForm::Rental,
       {"10.00", "", "", ""},
       {"10.00", "1.75", "", "11.75"}},
      {"compound 10 % + 10 %",
       2,
       1000,
       2,
       1000,
       2,
       TaxForm::Other,
       {"10.00", "", "", ""},
       {"10.00", "1.00", "1.10", "12.10"}},
      {"10 % + 10 % on the net",
       2,
       1000,
       2,
       1000,
       0,
       TaxForm::Other,
       {"10", "", "", ""},
       {"10", "1.00", "1.00", "12.00"}},
      {"nothing to tax on the rental form",
       2,
       1000,
       2,
       1000,
       0,
       TaxForm::Rental,
       {"0.00", "1.00", "1.00", "12.00"},
       {"0.00", "0", "0", "0.00"}},
      {"nothing to tax elsewhere",
       2,
       1000,
       2,
       1000,
       0,
       TaxForm::Other,
       {"-3", "1.00", "1.00", "12.00"},
       {"-3", "1.00", "1.00", "-3"}},
      // A tax that is active without a rate keeps its field, and the total adds what it shows.
      {"tax 2 without a rate",
       2,
       1750,
       2,
       0,
       0,
       TaxForm::Other,
       {"10.00", "", "0.50", ""},
       {"10.00", "1.75", "0.50", "12.25"}},
      {"fractions of a penny are shown rounded",
       2,
       1750,
       0,
       0,
       0,
       TaxForm::Other,
       {"3.33", "", "", ""},
       {"3.33", "0.58", "", "3.91"}},
  };
  for (const auto& c : cases) {
    store::ConfigRecord config;
    // Clears the whole record, so the five settings below are the only ones that are not zero.
    std::memset(&config, 0, sizeof config);
    config.Setting(kTax1Active) = c.active1;
    config.Setting(kTax1Rate) = c.rate1;
    config.Setting(kTax2Active) = c.active2;
    config.Setting(kTax2Rate) = c.rate2;
    config.Setting(kTax2OnTax1) = c.compound;
    // ApplyTax changes the texts in place, so it works on a copy of the case.
    TaxTexts texts = c.before;
    ApplyTax(config, texts, c.form);
    // The sub-total has to stay as typed: "10" must not turn into "10.00".
    EXPECT_EQ(texts.subTotal, c.after.subTotal) << c.what;
    EXPECT_EQ(texts.tax1, c.after.tax1) << c.what;
    EXPECT_EQ(texts.tax2, c.after.tax2) << c.what;
    EXPECT_EQ(texts.total, c.after.total) << c.what;
  }
}

}  // namespace
}  // namespace kv::store
