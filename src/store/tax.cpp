/*
 * Computes taxes on the form's texts: each tax is written with two decimals and read back for the
 * next step, so the rounded figure carries forward.
 */
#include "store/tax.h"

#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::store {

bool TaxesSet(const store::ConfigRecord& config) {
  return config.Setting(store::setting::kTax1Active) != 0 ||
         config.Setting(store::setting::kTax2Active) != 0;
}

std::string MoneyText(double amount) {
  return ui::Format("%.2f", amount);
}

void ApplyTax(const store::ConfigRecord& config, TaxTexts& texts, TaxForm form) {
  using namespace store::setting;
  if (!TaxesSet(config)) {
    texts.total = texts.subTotal;
    return;
  }
  const double s = ui::LeadingAmount(texts.subTotal);
  if (s <= 0) {
    texts.total = texts.subTotal;
    if (form == TaxForm::Rental) texts.tax1 = texts.tax2 = "0";
    return;
  }
  const std::int64_t rate1 = config.Setting(kTax1Rate), rate2 = config.Setting(kTax2Rate);
  // Rates are hundredths of a percent: 1750 on 10.00 gives 1.75.
  if (config.Setting(kTax1Active) != 0 && rate1 > 0)
    texts.tax1 = MoneyText(s * static_cast<double>(rate1) / 10000);
  if (config.Setting(kTax2Active) != 0 && rate2 > 0) {
    // Needs tax1 written first. With a sub-total of 100, tax1 of 10.00 and rate2 of 500, tax2 is
    // 5.50 instead of 5.00.
    const double base = config.Setting(kTax2OnTax1) != 0 ? s + ui::LeadingAmount(texts.tax1) : s;
    texts.tax2 = MoneyText(base * static_cast<double>(rate2) / 10000);
  }
  texts.total = MoneyText(s + ui::LeadingAmount(texts.tax1) + ui::LeadingAmount(texts.tax2));
}

}  // namespace kv::store
