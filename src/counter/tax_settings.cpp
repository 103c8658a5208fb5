/*
 * Shows two settings forms and, on OK, puts their entries into the shop's settings. Each form is
 * filled from a snapshot, so the data mutex is not held while the clerk types and is taken only to
 * store the result. A number outside its range leaves the old value in place without a message.
 * Fields are found again by their id, so the code that builds a form and the code that reads it
 * must use the same ids.
 */
#include "counter/tax_settings.h"

#include <string>

#include "store/settings_entry.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/typed_numbers.h"

namespace kv::counter {

namespace {

using store::kOkButton;
using ui::CheckField;
using ui::EntryField;

constexpr std::size_t kRateChars = 5;
// Rates are in hundredths of a percent, so this highest entry is 99.99%.
constexpr std::int64_t kMaxRate = 9999;
constexpr std::size_t kDescriptionChars = 5;
constexpr std::size_t kLineChars = 9;

// A tick stored as 2 when ticked and 0 when not.
std::int64_t TickValue(bool ticked) {
  // The form ticks a box for any value but 0, so a stored 1 shows as ticked and becomes 2 on OK.
  return ticked ? 2 : 0;
}

ui::Form TaxForm(const store::ConfigRecord& c) {
  using namespace store::setting;
  ui::Form form{.id = "TAX CONTROL", .caption = "TAX CONTROL"};
  form.Add(CheckField("tax1Active", "Tax 1", c.Setting(kTax1Active) != 0, "Tax 1"));
  form.Add(EntryField("tax1Rate", "Rate", store::NumberText(c.Setting(kTax1Rate)), kRateChars,
                      ui::FieldKind::Number, "Tax 1"))
      .place = ui::Place::Beside;
  form.Add(CheckField("tax2Active", "Tax 2", c.Setting(kTax2Active) != 0, "Tax 2"));
  form.Add(EntryField("tax2Rate", "Rate", store::NumberText(c.Setting(kTax2Rate)), kRateChars,
                      ui::FieldKind::Number, "Tax 2"))
      .place = ui::Place::Beside;
  form.Add(ui::NoteField("rateNote", "For example, 10% is entered as 1000"));
  form.Add(CheckField("tax2OnTax1", "Tax 2 on total + tax 1", c.Setting(kTax2OnTax1) != 0));
  form.Add(CheckField("noTaxOnOverdue", "No tax on overdue", c.Setting(kNoTaxOnOverdue) != 0));
  form.Add(CheckField("noTaxOnStockSale", "No tax on stock sale",
                      c.Option(store::option::kNoTaxOnStockSale) != 0));
  form.Add(EntryField("tax1Description", "Tax 1 description", c.tax1Description.Str(),
                      kDescriptionChars));
  form.Add(EntryField("tax2Description", "Tax 2 description", c.tax2Description.Str(),
                      kDescriptionChars));
  form.AddOkCancel();
  return form;
}

void StoreTaxForm(const ui::Form& form, store::ConfigRecord& c) {
  using namespace store::setting;
  c.Setting(kTax1Active) = TickValue(form["tax1Active"].checked);
  c.Setting(kTax2Active) = TickValue(form["tax2Active"].checked);
  // The rate is stored whether or not its tax is ticked. An entry of 1750 is taken; 10000 is over
  // the limit and keeps the previous rate.
  if (auto rate = ui::ReadNumberInRange(form["tax1Rate"].text, 0, kMaxRate, kRateChars))
    c.Setting(kTax1Rate) = *rate;
  if (auto rate = ui::ReadNumberInRange(form["tax2Rate"].text, 0, kMaxRate, kRateChars))
    c.Setting(kTax2Rate) = *rate;
  c.Setting(kTax2OnTax1) = TickValue(form["tax2OnTax1"].checked);
  c.Setting(kNoTaxOnOverdue) = TickValue(form["noTaxOnOverdue"].checked);
  // This tick is kept among the options and not the settings, whose entries are 32 bits wide here,
  // hence the cast.
  c.Option(store::option::kNoTaxOnStockSale) =
      static_cast<std::int32_t>(TickValue(form["noTaxOnStockSale"].checked));
  // Cut to the length the form allows; an empty entry gives an empty description.
  c.tax1Description = std::string_view(form["tax1Description"].text).substr(0, kDescriptionChars);
  c.tax2Description = std::string_view(form["tax2Description"].text).substr(0, kDescriptionChars);
}

// Items count from 0, so the ids run from "line0" to "line15". The loop that builds the form and
// the one that reads it both get them here.
std::string LineFieldId(std::size_t item) {
  return "line" + std::to_string(item);
}

}  // namespace

void TaxSettings(store::Shop& shop) {
  ui::Form form = TaxForm(store::SettingsSnapshot(shop));
  if (shop.ui.Run(form) != kOkButton) return;
  // Only the settings on the form are written to the live record, so a change made to others while
  // the form was open is kept.
  store::DataLock lock(shop.dataMutex);
  StoreTaxForm(form, shop.config);
}

void CustomReceiptSettings(store::Shop& shop) {
  const store::ConfigRecord snapshot = store::SettingsSnapshot(shop);
  ui::Form form{.id = "Custom receipt", .caption = "Custom receipt"};
  // Two columns of items, each under its "Line" caption.
  for (std::size_t i = 0; i < kCustomReceiptItems.size(); ++i)
    form.Add(EntryField(LineFieldId(i), std::string(kCustomReceiptItems[i]),
                        store::NumberText(snapshot.customReceipt[i]), kLineChars,
                        ui::FieldKind::Number, "Line"))
        .place = i == kCustomReceiptItems.size() / 2 ? ui::Place::NewColumn : ui::Place::Below;
  form.AddOkCancel();
  if (shop.ui.Run(form) != kOkButton) return;

  store::DataLock lock(shop.dataMutex);
  // Each entry is judged alone: 12 is stored, while 41 keeps that item's earlier line and does not
  // stop the rest. The two bounds also make the cast to 32 bits exact.
  for (std::size_t i = 0; i < kCustomReceiptItems.size(); ++i) {
    // Any whole number up to the last line is taken; 0 or less leaves the item out.
    if (auto line = ui::ReadNumberInRange(form[LineFieldId(i)].text, INT32_MIN, kCustomReceiptLines,
                                          kLineChars))
      shop.config.customReceipt[i] = static_cast<std::int32_t>(*line);
  }
}

}  // namespace kv::counter
