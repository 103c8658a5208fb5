#include "stock/stock_sale.h"

#include <cstdio>
#include <string>
#include <vector>

#include "printing/cash_tendered.h"
#include "printing/print_job.h"
#include "stock/sale_basket.h"
#include "stock/stock_lines.h"
#include "stock/stock_receipts.h"
#include "store/data_file.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "ui/form.h"

namespace kv::stock {

using store::DataLock;
using store::Shop;
using store::StockRecord;

namespace {

constexpr std::string_view kInventory = "inventory";
// The most lines the inventory list holds.
constexpr std::size_t kInventoryLimit = 32767;

enum class ListEnd { Complete, NoFile, ReadFailed, Full };

// "%I64d %s,  %.2f (%d)" for every live line in number order.
ListEnd ListInventory(const DataLock& lock, const Shop& shop, std::vector<std::string>& lines) {
  auto reader = store::RecordSlotReader<StockRecord>::Open(lock, shop);
  if (!reader) return ListEnd::NoFile;
  StockRecord line;
  char text[128];
  for (std::size_t p = shop.stock.FirstLive(); p < shop.stock.Size(); ++p) {
    if (!reader->Read(shop.stock.At(p).slot, line)) return ListEnd::ReadFailed;
    if (lines.size() >= kInventoryLimit) return ListEnd::Full;
    std::snprintf(text, sizeof text, "%lld %s,  %.2f (%d)", static_cast<long long>(line.number),
                  line.description.Str().c_str(), static_cast<double>(line.salePrice),
                  static_cast<int>(line.quantity));
    lines.emplace_back(text);
  }
  return ListEnd::Complete;
}

// The number an inventory line starts with.
std::int64_t LeadingLine(const std::string& text) {
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
  }
  return n;
}

ui::Field Amount(std::string id, std::string label) {
  ui::Field f{.id = std::move(id), .label = std::move(label), .kind = ui::FieldKind::Text};
  f.text = "0.00";
  f.readOnly = true;
  return f;
}

ui::Form SaleForm(std::vector<std::string> inventory) {
  ui::Form form{.id = "Sale", .caption = "Sale"};
  ui::Field list{
      .id = std::string(kInventory), .label = "Inventory", .kind = ui::FieldKind::ListBox};
  list.choice = inventory.empty() ? -1 : 0;
  list.choices = std::move(inventory);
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
    std::vector<std::string> inventory;
    ListEnd end;
    {
      DataLock lock(shop_.dataMutex);
      tax_ = SaleTax::From(shop_.config);
      end = ListInventory(lock, shop_, inventory);
    }
    switch (end) {
      case ListEnd::Complete:
        break;
      case ListEnd::NoFile:
        shop_.ui.Message(kStockNotPresent, kFatalError);
        break;
      case ListEnd::ReadFailed:
        shop_.ui.Message("mans.dat", kProblem);
        break;
      case ListEnd::Full:
        shop_.ui.Message("Out of space", kProblem);
        break;
    }
    ui::Form form = SaleForm(std::move(inventory));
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
    if (list.choice < 0 || static_cast<std::size_t>(list.choice) >= list.choices.size())
      return false;
    const std::int64_t number = LeadingLine(list.choices[static_cast<std::size_t>(list.choice)]);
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
      shop_.ui.Message(kStockNotPresent, kFatalError);
      return false;
    }
    if (!read) {
      shop_.ui.Message("mans.dat", kProblem);
      return false;
    }
    if (!basket_.HasRoomFor(units)) {
      shop_.ui.Message("Total of 200 items reached.", "Limit");
      return false;
    }
    if (basket_.Held(number) + units > line.quantity) {
      shop_.ui.Message("Out of stock.", kProblem);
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
        shop_.ui.Message(kStockNotPresent, kFatalError);
        return true;
      case CommitResult::ReadFailed:
        shop_.ui.Message("mans.dat", kProblem);
        return true;
      case CommitResult::WriteFailed:
        shop_.ui.Message("Not able to write to mans.dat", kProblem);
        return true;
      case CommitResult::LinesGone:
        break;
    }
    // Lines deleted since they were added are not sold: they leave the basket and the list,
    // and the clerk sees the new amounts before committing again.
    basket_.Drop(tax_, gone);
    ShowAmounts(form, basket_.Amounts());
    ui::Field& list = form[kInventory];
    std::erase_if(list.choices, [&gone](const std::string& text) {
      return std::find(gone.begin(), gone.end(), LeadingLine(text)) != gone.end();
    });
    list.choice = list.choices.empty() ? -1 : 0;
    shop_.ui.Message("Line does not exist", "Sale");
    return false;
  }

  Shop& shop_;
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
  const auto total = static_cast<store::Money>(ShownAmount(basket.Amounts().total));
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
  RetailSale sale{basket.Units(), static_cast<store::Money>(ShownAmount(a.subTotal)),
                  static_cast<store::Money>(ShownAmount(a.tax1)),
                  static_cast<store::Money>(ShownAmount(a.tax2)),
                  static_cast<store::Money>(ShownAmount(a.total))};
  FinishSale(shop, sale.units, sale.total);
  return sale;
}

}  // namespace kv::stock
