#include "stock/stock_sale.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "printing/cash_tendered.h"
#include "printing/print_job.h"
#include "stock/sale_basket.h"
#include "stock/stock_lines.h"
#include "stock/stock_receipts.h"
#include "store/data_file.h"
#include "store/record_files.h"
#include "store/record_run.h"
#include "store/slot_reader.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/typed_numbers.h"

namespace kv::stock {

using store::DataLock;
using store::Shop;
using store::StockRecord;

namespace {

constexpr std::string_view kInventory = "inventory";
// The most lines the inventory list holds.
constexpr std::size_t kInventoryLimit = 32767;

enum class ListEnd { Complete, NoFile, ReadFailed, Full };

using Inventory = store::RecordRun<StockRecord>;

// True when the live lines lie in the file in number order, none of them far apart: then the
// whole run of slots is read straight into the list with one read.
bool InSlotOrder(const Shop& shop, std::size_t first) REQUIRES(shop.dataMutex) {
  const std::size_t live = shop.stock.Size() - first;
  std::int64_t previous = -1;
  for (std::size_t p = first; p < shop.stock.Size(); ++p) {
    const std::int64_t slot = shop.stock.At(p).slot;
    if (slot <= previous) return false;
    previous = slot;
  }
  // Deleted slots inside the run are read and dropped: worth it while they are few.
  const auto span = static_cast<std::size_t>(previous - shop.stock.At(first).slot + 1);
  return span <= live + live / 4;
}

// Every live line in number order, as it stood when the sale opened. The list box writes a
// line's text only when it is shown: a shop of 10,000 lines shows a dozen at a time.
ListEnd ListInventory(const DataLock& lock, const Shop& shop, Inventory& lines)
    REQUIRES(shop.dataMutex) {
  auto reader = store::RecordSlotReader<StockRecord>::Open(lock, shop);
  if (!reader) return ListEnd::NoFile;
  const std::size_t first = std::min(shop.stock.FirstLive(), shop.stock.Size());
  const std::size_t live = shop.stock.Size() - first;
  if (live == 0) return ListEnd::Complete;
  if (live <= kInventoryLimit && InSlotOrder(shop, first)) {
    const std::int64_t low = shop.stock.At(first).slot;
    const std::int64_t high = shop.stock.At(shop.stock.Size() - 1).slot;
    lines.resize(static_cast<std::size_t>(high - low + 1));
    if (!reader->ReadRun(low, high - low + 1, lines.data())) {
      lines.clear();
      return ListEnd::ReadFailed;
    }
    // Close the gaps of deleted slots; each line moves towards the front only.
    if (lines.size() != live) {
      std::size_t kept = 0;
      for (std::size_t p = first; p < shop.stock.Size(); ++p)
        lines[kept++] = lines[static_cast<std::size_t>(shop.stock.At(p).slot - low)];
      lines.resize(kept);
    }
    return ListEnd::Complete;
  }
  lines.reserve(std::min(live, kInventoryLimit));
  for (std::size_t p = first; p < shop.stock.Size(); ++p) {
    if (lines.size() >= kInventoryLimit) return ListEnd::Full;
    const char* bytes = reader->Slot(shop.stock.At(p).slot);
    if (!bytes) return ListEnd::ReadFailed;
    // A copy of known size from the reader's block: no call and no clearing per line.
    StockRecord line;
    std::memcpy(&line, bytes, sizeof line);
    lines.push_back(line);
  }
  return ListEnd::Complete;
}

// "%I64d %s,  %.2f (%d)"
std::string InventoryText(const StockRecord& line) {
  char text[128];
  std::snprintf(text, sizeof text, "%lld %s,  %.2f (%d)", static_cast<long long>(line.number),
                line.description.Str().c_str(), static_cast<double>(line.salePrice),
                static_cast<int>(line.quantity));
  return text;
}

ui::Field Amount(std::string id, std::string label) {
  ui::Field f = ui::DisplayField(std::move(id), std::move(label));
  f.text = "0.00";
  return f;
}

// The list shows `inventory`, which must outlive the form.
ui::Form SaleForm(const Inventory& inventory) {
  ui::Form form{.id = "Sale", .caption = "Sale"};
  ui::Field list{
      .id = std::string(kInventory), .label = "Inventory", .kind = ui::FieldKind::ListBox};
  list.choice = inventory.empty() ? -1 : 0;
  list.rowCount = inventory.size();
  list.rowText = [&inventory](std::size_t row) { return InventoryText(inventory.at(row)); };
  form.Add(std::move(list));
  form.Add(Amount("subTotal", "Sub total"));
  form.Add(Amount("tax1", "Tax 1"));
  form.Add(Amount("tax2", "Tax 2"));
  form.Add(Amount("total", "Total"));
  ui::Field note{.id = "note", .label = "", .kind = ui::FieldKind::Label};
  note.text =
      "Use the arrow keys to select the item then click Add or Add x 2. Items may also be "
      "selected by double clicking in the listbox";
  form.Add(std::move(note));
  form.AddButton("add", "Add", true);  // a double click in the list presses it
  form.AddButton("add2", "Add x 2");
  form.AddButton("commit", "Commit");
  form.AddButton("cancel", "Cancel");
  form.focus = std::string(kInventory);
  return form;
}

void ShowAmounts(ui::Form& form, const SaleAmounts& a) {
  form["subTotal"].text = a.subTotal;
  form["tax1"].text = a.tax1;
  form["tax2"].text = a.tax2;
  form["total"].text = a.total;
}

// One sale screen: the basket it fills and whether it was sold.
class SaleScreen {
 public:
  explicit SaleScreen(Shop& shop) : shop_(shop) {}

  // Shows the screen until Cancel or Commit; true when a basket was sold.
  bool Run() {
    ListEnd end;
    {
      DataLock lock(shop_.dataMutex);
      tax_ = SaleTax::From(shop_.config);
      end = ListInventory(lock, shop_, inventory_);
    }
    switch (end) {
      case ListEnd::Complete:
        break;
      case ListEnd::NoFile:
        shop_.ui.Message(kStockNotPresent, ui::kFatalError);
        break;
      case ListEnd::ReadFailed:
        shop_.ui.Message("mans.dat", ui::kProblem);
        break;
      case ListEnd::Full:
        shop_.ui.Message("Out of space", ui::kProblem);
        break;
    }
    ui::Form form = SaleForm(inventory_);
    form.onButton = [this](ui::Form& f, const ui::Button& b) {
      if (b.id == "add") return AddUnits(f, 1);
      if (b.id == "add2") return AddUnits(f, 2);
      if (b.id == "commit") return Commit(f);
      return true;  // Cancel: nothing is stored
    };
    shop_.ui.Run(form);
    return sold_;
  }

  const Basket& basket() const { return basket_; }

 private:
  // Always false: the screen stays open.
  bool AddUnits(ui::Form& form, int units) {
    form.focus = std::string(kInventory);
    const ui::Field& list = form[kInventory];
    if (list.choice < 0 || static_cast<std::size_t>(list.choice) >= inventory_.size()) return false;
    const std::int64_t number = inventory_[static_cast<std::size_t>(list.choice)].number;
    StockRecord line{};
    bool found = false, present = false, read = false;
    {
      DataLock lock(shop_.dataMutex);
      if (auto pos = FindStockLine(lock, shop_, number)) {
        found = true;
        present = store::FileExists(shop_.files, shop_.dataDir, store::kStockFile);
        read = present && store::ReadStockSlot(lock, shop_, shop_.stock.At(*pos).slot, line);
      }
    }
    if (!found) return false;
    if (!present) {
      shop_.ui.Message(kStockNotPresent, ui::kFatalError);
      return false;
    }
    if (!read) {
      shop_.ui.Message("mans.dat", ui::kProblem);
      return false;
    }
    if (!basket_.HasRoomFor(units)) {
      shop_.ui.Message("Total of 200 items reached.", "Limit");
      return false;
    }
    if (basket_.Held(number) + units > line.quantity) {
      shop_.ui.Message("Out of stock.", ui::kProblem);
      return false;
    }
    basket_.Add(tax_, line, units);
    ShowAmounts(form, basket_.Amounts());
    return false;
  }

  bool Commit(ui::Form& form) {
    if (basket_.Empty()) return true;
    std::vector<std::int64_t> gone;
    CommitResult result;
    {
      DataLock lock(shop_.dataMutex);
      result = CommitBasket(lock, shop_, basket_, gone);
    }
    switch (result) {
      case CommitResult::Sold:
        sold_ = true;
        return true;
      case CommitResult::NoFile:
        shop_.ui.Message(kStockNotPresent, ui::kFatalError);
        return true;
      case CommitResult::ReadFailed:
        shop_.ui.Message("mans.dat", ui::kProblem);
        return true;
      case CommitResult::WriteFailed:
        shop_.ui.Message("Not able to write to mans.dat", ui::kProblem);
        return true;
      case CommitResult::LinesGone:
        break;
    }
    // Lines deleted since they were added are not sold: they leave the basket and the list,
    // and the clerk sees the new amounts before committing again.
    basket_.Drop(tax_, gone);
    ShowAmounts(form, basket_.Amounts());
    ui::Field& list = form[kInventory];
    std::erase_if(inventory_, [&gone](const StockRecord& line) {
      return std::find(gone.begin(), gone.end(), line.number) != gone.end();
    });
    list.rowCount = inventory_.size();
    list.choice = inventory_.empty() ? -1 : 0;
    shop_.ui.Message("Line does not exist", "Sale");
    return false;
  }

  Shop& shop_;
  Inventory inventory_;  // the lines the list shows
  SaleTax tax_;
  Basket basket_;
  bool sold_ = false;
};

}  // namespace

void StockSale(Shop& shop) {
  SaleScreen screen(shop);
  if (!screen.Run()) return;
  const Basket& basket = screen.basket();
  const SaleReceipt receipt = MakeSaleReceipt(shop, basket);
  const auto total = static_cast<store::Money>(ui::LeadingAmount(basket.Amounts().total));
  printing::CashTenderedSetup tendered;
  tendered.totalDue = total;
  tendered.receipts = {
      {"&Till receipt",
       [&] {
         printing::ReceiptPrintJob(
             shop, [&receipt](ui::Canvas& canvas, int&) { DrawTillReceipt(canvas, receipt); });
       }},
      {"&Page receipt",
       [&] {
         printing::ReceiptPrintJob(
             shop, [&receipt](ui::Canvas& canvas, int&) { DrawPageReceipt(canvas, receipt); });
       }},
  };
  printing::CashTendered(shop.ui, tendered);
  FinishSale(shop, basket.Units(), total);
}

std::optional<RetailSale> RetailInRental(Shop& shop) {
  SaleScreen screen(shop);
  if (!screen.Run()) return std::nullopt;
  const Basket& basket = screen.basket();
  const SaleAmounts& a = basket.Amounts();
  RetailSale sale{basket.Units(), static_cast<store::Money>(ui::LeadingAmount(a.subTotal)),
                  static_cast<store::Money>(ui::LeadingAmount(a.tax1)),
                  static_cast<store::Money>(ui::LeadingAmount(a.tax2)),
                  static_cast<store::Money>(ui::LeadingAmount(a.total))};
  FinishSale(shop, sale.units, sale.total);
  return sale;
}

}  // namespace kv::stock
