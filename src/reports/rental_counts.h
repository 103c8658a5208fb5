// "Rentals by category" and "Rentals by charge band": the rental counters of today and this
// month, read-only.
#pragma once

#include "store/shop.h"
#include "ui/form.h"

namespace kv::reports {

enum class Period { Today, Month };

// Eighteen fields "1".."18": the category's code, a blank and its count.
ui::Form CategoryForm(const store::ConfigRecord& config, Period period);
// "REPORT": rows "Band 1".."Band 9", columns "Today" and "Month".
ui::Form BandForm(const store::ConfigRecord& config);

// The category form for today, then (after OK or Cancel) for the month.
void RentalsByCategory(store::Shop& shop);
void RentalsByChargeBand(store::Shop& shop);

}  // namespace kv::reports
