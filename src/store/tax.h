// Money, and the sales-tax rule every amount form (rental, sale, film sale) applies to its
// sub-total.
#pragma once

#include <string>

#include "store/config_record.h"

namespace kv::store {

// Taxes are set when either tax is active.
bool TaxesSet(const store::ConfigRecord& config);

// The money texts of an amount form, as shown.
struct TaxTexts {
  std::string subTotal;
  std::string tax1;
  std::string tax2;
  std::string total;
};

// Which form the rule runs on: only the rental form clears its taxes for a sub-total of 0 or less.
enum class TaxForm { Rental, Other };

// Recomputes the taxes and the total from the sub-total text. A tax whose conditions fail keeps
// what its field showed, and the total adds the taxes as their fields read back, so the total
// always agrees with the figures on the form.
void ApplyTax(const store::ConfigRecord& config, TaxTexts& texts, TaxForm form = TaxForm::Other);

// A money amount: single precision, shown with "%.2f". Settings in whole pence enter money
// arithmetic as pence x 0.01 and are never rounded back to whole pence.
using Money = float;

// A Money as printf's "%.2f" takes it (a float passed to "..." would be widened anyway; this says
// so).
inline double AsDouble(Money amount) {
  return static_cast<double>(amount);
}

// "%.2f"
std::string MoneyText(double amount);

}  // namespace kv::store
