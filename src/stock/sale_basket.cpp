/*
 * Keeps a sale's units and running amounts, and turns the finished basket into one commit of stock
 * and day's figures. Add and Drop keep the units, the additions and the amounts in step.
 * CommitBasket runs under the data lock and either sells everything or reports why nothing was
 * sold; FinishSale comes after a sold basket and takes the lock itself, so the caller must have
 * let go of it.
 */
#include "stock/sale_basket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "printing/till.h"
#include "stock/stock_lines.h"
#include "store/commit.h"
#include "store/data_file.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "ui/captions.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::stock {

using store::DataLock;
using store::Shop;
using store::StockRecord;

// A tax counts only when it is active and its rate is above 0; `charged` switches both off
// together.
SaleTax SaleTax::From(const store::ConfigRecord& c) {
  using namespace store::setting;
  SaleTax t;
  t.charged = c.Option(store::option::kNoTaxOnStockSale) == 0 && store::TaxesSet(c);
  t.rate1 = c.Setting(kTax1Rate);
  t.rate2 = c.Setting(kTax2Rate);
  t.tax1 = c.Setting(kTax1Active) != 0 && t.rate1 > 0;
  t.tax2 = c.Setting(kTax2Active) != 0 && t.rate2 > 0;
  t.compound = c.Setting(kTax2OnTax1) != 0;
  return t;
}

// Rates are hundredths of a percent. Adding 10.00 with rates 1000 and 500 gives tax 1 of 1.00; tax
// 2 is 0.50, or 0.55 when compound, as its base is then 11.00. The compound total is 11.55.
void AddToAmounts(const SaleTax& tax, SaleAmounts& a, int units, double price) {
  const double added = units * price;
  a.subTotal = store::MoneyText(ui::LeadingAmount(a.subTotal) + added);
  if (tax.charged) {
    double tax1 = 0;
    if (tax.tax1) {
      tax1 = added * static_cast<double>(tax.rate1) / 10000;
      a.tax1 = store::MoneyText(ui::LeadingAmount(a.tax1) + tax1);
    }
    if (tax.tax2) {
      const double base = tax.compound ? added + tax1 : added;
      a.tax2 = store::MoneyText(ui::LeadingAmount(a.tax2) +
                                base * static_cast<double>(tax.rate2) / 10000);
    }
  }
  a.total = store::MoneyText(ui::LeadingAmount(a.subTotal) + ui::LeadingAmount(a.tax1) +
                             ui::LeadingAmount(a.tax2));
}

int Basket::Held(std::int64_t line) const {
  return static_cast<int>(std::count_if(units_.begin(), units_.end(),
                                        [line](const SoldUnit& u) { return u.line == line; }));
}

void Basket::Add(const SaleTax& tax, const StockRecord& record, int units) {
  const SoldUnit unit{record.number, record.description.Str(), record.salePrice};
  units_.insert(units_.end(), static_cast<std::size_t>(units), unit);
  // Kept beside the units because rounding happens once per addition: at 4%, three separate units
  // at 0.10 add no tax (0.004 each), but three added together add 0.01.
  additions_.push_back(Addition{unit, units});
  AddToAmounts(tax, amounts_, units, unit.price);
}

void Basket::Drop(const SaleTax& tax, const std::vector<std::int64_t>& lines) {
  auto dropped = [&lines](const SoldUnit& u) {
    return std::find(lines.begin(), lines.end(), u.line) != lines.end();
  };
  std::erase_if(units_, dropped);
  // Uses the same test as the units, so both lists lose the same lines before the amounts are
  // replayed.
  std::erase_if(additions_, [&](const Addition& a) { return dropped(a.unit); });
  amounts_ = SaleAmounts{};
  for (const auto& a : additions_) AddToAmounts(tax, amounts_, a.units, a.unit.price);
}

namespace {

// One line of the basket with its record before and after the sale.
struct LineChange {
  std::int64_t line;
  std::int64_t slot;
  StockRecord before;
  StockRecord after;
};

LineChange* ChangeOf(std::vector<LineChange>& changes, std::int64_t line) {
  for (auto& c : changes)
    if (c.line == line) return &c;
  return nullptr;
}

}  // namespace

// `gone` is complete only with LinesGone; on ReadFailed it may already hold some lines.
CommitResult CommitBasket(DataLock& lock, Shop& shop, const Basket& basket,
                          std::vector<std::int64_t>& gone) REQUIRES(shop.dataMutex) {
  gone.clear();
  if (!store::FileExists(shop.files, shop.dataDir, store::kStockFile)) return CommitResult::NoFile;
  // Every line is found and read before anything is written, so a sale is all or nothing.
  std::vector<LineChange> changes;
  for (const SoldUnit& unit : basket.Places()) {
    // A line with several units is looked up once, whether it was found or gone.
    if (ChangeOf(changes, unit.line) ||
        std::find(gone.begin(), gone.end(), unit.line) != gone.end())
      continue;
    auto pos = FindStockLine(lock, shop, unit.line);
    if (!pos) {
      gone.push_back(unit.line);
      continue;
    }
    LineChange c{unit.line, shop.stock.At(*pos).slot, {}, {}};
    if (!store::ReadStockSlot(lock, shop, c.slot, c.before)) return CommitResult::ReadFailed;
    c.after = c.before;
    changes.push_back(c);
  }
  if (!gone.empty()) return CommitResult::LinesGone;
  // With `gone` empty every unit's line has a change, so ChangeOf cannot return null. Three units
  // of a line lower it by three.
  for (const SoldUnit& unit : basket.Places()) --ChangeOf(changes, unit.line)->after.quantity;

  // The figures are raised on a copy, so a failed commit leaves no half-counted sale in
  // `shop.config`. The per-line figures use the sale price just read from the file.
  store::ConfigRecord c = shop.config;
  for (const SoldUnit& unit : basket.Places())
    if (unit.line >= 1 && unit.line <= 10)
      c.DayFigure(store::figure::kStockLineSalesToday + static_cast<int>(unit.line)) +=
          ChangeOf(changes, unit.line)->after.salePrice;
  // Taken from the amounts shown to the clerk, so it includes the taxes and keeps the prices as
  // they were when added.
  const auto total = static_cast<store::Money>(ui::LeadingAmount(basket.Amounts().total));
  c.takingsToday += total;
  // Counted with the stock and the takings, so the day's figures agree even when the log
  // cannot be written afterwards.
  c.DayFigure(store::figure::kStockSalesToday) += total;

  store::Commit commit(shop);
  for (const LineChange& change : changes) commit.Stock(change.slot, change.after);
  commit.Figures(c);
  switch (commit.Apply(lock)) {
    case store::CommitResult::Committed:
    case store::CommitResult::NotDurable:  // the shop's already; it goes out with the next save
      return CommitResult::Sold;
    case store::CommitResult::NotWritten:
    case store::CommitResult::LogNotWritten:
      break;
  }
  return CommitResult::WriteFailed;
}

// The lock covers the log entry and the settings only; messages, panel and drawer follow once it
// is released. A failed log entry skips the panel and the drawer, but the sale stands.
void FinishSale(Shop& shop, int units, store::Money total) {
  bool logged = false;
  bool tillInUse = false;
  {
    DataLock lock(shop.dataMutex);
    const std::string words =
        ui::Format(" Sale: Items %d, Total: %.2f\r\nToday's takings: %.2f\r\n", units,
                   static_cast<double>(total), static_cast<double>(shop.config.takingsToday));
    logged = store::AppendLog(lock, shop, store::LogHead(shop.clock.Now()) + words);
    tillInUse = shop.config.Setting(store::setting::kTillInUse) != 0;
  }
  if (!logged) {
    shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
    return;
  }
  shop.ui.Panel("Sale of " + std::to_string(units) + " items");
  shop.ui.Panel("Total: " + store::MoneyText(total));
  shop.ui.Panel("  ");
  if (tillInUse) printing::OpenTillDrawer(shop);
}

}  // namespace kv::stock
