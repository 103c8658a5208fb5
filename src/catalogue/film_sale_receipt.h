// The till receipt of an ex-rental item sold over the counter.
#pragma once

#include <string>

#include "printing/receipt_layout.h"
#include "store/config_record.h"
#include "store/tax.h"
#include "ui/canvas.h"
#include "ui/clock.h"

namespace kv::catalogue {

struct FilmSaleReceipt {
  store::StoreHeading heading{};
  ui::LocalTime now;
  std::string title;
  store::TaxTexts amounts;  // sale price (sub total), taxes and total as the form showed them
  printing::ReceiptTerms terms;
};

// The receipt with the terms of the configuration.
FilmSaleReceipt MakeFilmSaleReceipt(const store::ConfigRecord& config,
                                    const store::StoreHeading& heading, const ui::LocalTime& now,
                                    std::string title, store::TaxTexts amounts);

// Every line centred on the middle of the page, one font height apart, from line 2.
void DrawFilmSaleReceipt(ui::Canvas& canvas, const FilmSaleReceipt& receipt);

}  // namespace kv::catalogue
