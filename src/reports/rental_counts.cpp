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

ui::Field ReadOnly(std::string id, std::string label, std::string text, std::string group = {}) {
  ui::Field f = ui::DisplayField(std::move(id), std::move(label), std::move(group));
  f.text = std::move(text);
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
  for (int k = 1; k <= 18; ++k) {
    const std::string text =
        config.CategoryCode(k) + " " + std::to_string(config.Counter(CategoryCounter(k, period)));
    ui::Field& f = form.Add(ReadOnly("category" + std::to_string(k), std::to_string(k), text,
                                     k <= 9 ? "1-9" : "10-18"));
    if (k == 10) f.place = ui::Place::NewColumn;  // two columns side by side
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
