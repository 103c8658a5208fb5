// The basket of a counter sale, its running amounts, and the commit that sells it: what the
// "Sale" command and the rental's "Retail" button share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/shop.h"
#include "store/tax.h"

namespace kv::stock {

// One unit in the basket: the line and what it showed when it was added.
struct SoldUnit {
  std::int64_t line = 0;
  std::string description;
  float price = 0;
};

// The four amounts as the sale screen shows them ("%.2f"); each addition reads them back, so
// every running amount is rounded to two decimals at every step.
struct SaleAmounts {
  std::string subTotal = "0.00";
  std::string tax1 = "0.00";
  std::string tax2 = "0.00";
  std::string total = "0.00";
};

// The tax settings a sale charges by.
struct SaleTax {
  bool charged = false;  // taxes set and "No tax on stock sale" off
  bool tax1 = false;     // active with a rate above 0
  bool tax2 = false;
  bool compound = false;  // "Tax 2 on total + tax 1"
  std::int64_t rate1 = 0;
  std::int64_t rate2 = 0;
  static SaleTax From(const store::ConfigRecord& config);
};

// Adds `units` units at `price` to the amounts.
void AddToAmounts(const SaleTax& tax, SaleAmounts& amounts, int units, double price);

class Basket {
 public:
  static constexpr std::size_t kPlaces = 200;

  bool Empty() const { return units_.empty(); }
  int Units() const { return static_cast<int>(units_.size()); }
  const std::vector<SoldUnit>& Places() const { return units_; }
  const SaleAmounts& Amounts() const { return amounts_; }
  // Places already holding a line.
  int Held(std::int64_t line) const;
  bool HasRoomFor(int units) const {
    return units_.size() + static_cast<std::size_t>(units) <= kPlaces;
  }
  // Puts `units` units of a line in the next places and adds them to the amounts.
  void Add(const SaleTax& tax, const store::StockRecord& record, int units);
  // Takes every unit of the lines out and works the amounts out again, addition by addition.
  void Drop(const SaleTax& tax, const std::vector<std::int64_t>& lines);

 private:
  struct Addition {
    SoldUnit unit;
    int units;
  };
  std::vector<SoldUnit> units_;
  std::vector<Addition> additions_;
  SaleAmounts amounts_;
};

enum class CommitResult {
  Sold,
  NoFile,       // mans.dat is not there: nothing sold
  ReadFailed,   // a line could not be read: nothing sold
  WriteFailed,  // the sale could not be journaled: nothing sold
  LinesGone,    // lines deleted since they were added: nothing sold, `gone` names them
};

// Sells the basket: lowers each line's stock by its units, adds each unit's sale price to the
// stock-sales figure of lines 1-10, and the total to the takings and to the all-lines figure.
// The lines and the figures are one commit of the journal, so a crash keeps all or none of them;
// the lock is let go of while the journal is synced and held again on return.
[[nodiscard]] CommitResult CommitBasket(store::DataLock& lock, store::Shop& shop,
                                        const Basket& basket, std::vector<std::int64_t>& gone)
    REQUIRES(shop.dataMutex);

// What follows a sold basket: the "Sale" log entry, the panel lines and the till drawer.
void FinishSale(store::Shop& shop, int units, store::Money total);

}  // namespace kv::stock
