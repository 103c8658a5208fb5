#include "reports/rental_counts.h"

#include <string>

#include "ui/fields.h"

namespace kv::reports {

namespace {

// Counter indexes: categories 1-9 today at 80-88 and this month at 90-98; categories 10-18
// today at 40-48 and this month at 50-58; bands 1-9 today at 61-69 and this month at 71-79.
int CategoryCounter(int category, Period period) {
  const int base =
      category <= 9 ? (period == Period::Today ? 79 : 89) : (period == Period::Today ? 30 : 40);
  return base + category;
}

int BandCounter(int band, Period period) {
  return (period == Period::Today ? 60 : 70) + band;
}

// A count as a report shows it: plain text, not an entry, right-aligned in a column of counts.
ui::Field ReadOnly(std::string id, std::string label, std::string text, std::string group = {}) {
  ui::Field f = ui::DisplayField(std::move(id), std::move(label), std::move(group));
  f.kind = ui::FieldKind::Label;
  f.text = std::move(text);
  f.alignRight = true;
  f.width = 8;
  return f;
}

store::ConfigRecord Snapshot(store::Shop& shop) {
  store::DataLock lock(shop.dataMutex);
  return shop.config;
}

}  // namespace

ui::Form CategoryForm(const store::ConfigRecord& config, Period period) {
  ui::Form form;
  form.id = "CATEGORIES";
  form.caption =
      period == Period::Today ? "Film categories for today" : "Film categories for month";
  // Two tables side by side, 1-9 and 10-18: a row per category, its code and its count.
  for (int k = 1; k <= 18; ++k) {
    const std::string n = std::to_string(k);
    const std::string group = k <= 9 ? "1-9" : "10-18";
    ui::Field& row = form.Add(ui::RowHeading("row" + n, n, group));
    if (k == 10) row.place = ui::Place::NewColumn;
    ui::Field& code = form.Add(ReadOnly("code" + n, "Code " + n, config.CategoryCode(k), group));
    code.column = "Code";
    code.place = ui::Place::Beside;
    ui::Field& count =
        form.Add(ReadOnly("category" + n, "Count " + n,
                          std::to_string(config.Counter(CategoryCounter(k, period))), group));
    count.column = "Count";
    count.place = ui::Place::Beside;
  }
  form.AddOkCancel();
  return form;
}

ui::Form BandForm(const store::ConfigRecord& config) {
  ui::Form form;
  form.id = "REPORT";
  form.caption = "Rentals by charge band";
  for (int b = 1; b <= 9; ++b) {
    const std::string band = "Band " + std::to_string(b);
    form.Add(ReadOnly("today" + std::to_string(b), band,
                      std::to_string(config.Counter(BandCounter(b, Period::Today))), "Today"));
  }
  for (int b = 1; b <= 9; ++b) {
    const std::string band = "Band " + std::to_string(b);
    form.Add(ReadOnly("month" + std::to_string(b), band,
                      std::to_string(config.Counter(BandCounter(b, Period::Month))), "Month"));
  }
  form.AddOkCancel();
  return form;
}

void RentalsByCategory(store::Shop& shop) {
  ui::Form today = CategoryForm(Snapshot(shop), Period::Today);
  shop.ui.Run(today);
  ui::Form month = CategoryForm(Snapshot(shop), Period::Month);
  shop.ui.Run(month);
}

void RentalsByChargeBand(store::Shop& shop) {
  ui::Form form = BandForm(Snapshot(shop));
  shop.ui.Run(form);
}

}  // namespace kv::reports
