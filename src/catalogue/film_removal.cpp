#include "catalogue/film_removal.h"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "catalogue/film_display.h"
#include "catalogue/film_sale_receipt.h"
#include "catalogue/film_search.h"
#include "printing/cash_tendered.h"
#include "printing/print_job.h"
#include "printing/till.h"
#include "store/commit.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/reservation_file.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::catalogue {

using store::DataLock;
using store::FilmRecord;
using store::ItemNumber;
using store::Shop;

namespace {

constexpr std::string_view kUnableToDelete = "Unable to delete";
constexpr std::string_view kOnLoan = "Film is on loan";
constexpr std::string_view kReserved = "Film is reserved";
using store::kLogNotPresent;

// A title in the diary means a customer is waiting for it: that copy is not thrown out or sold
// from under them. A diary that cannot be read does not hold the removal up.
bool RefusedAsReserved(Shop& shop, const FilmRecord& film) {
  int day = 0;
  store::ReservedResult result;
  {
    DataLock lock(shop.dataMutex);
    result = store::TitleReserved(lock, shop, film.title.View(), day);
  }
  if (result == store::ReservedResult::Unreadable)
    shop.ui.Message("Data file: resn.dat.", ui::kProblem);
  if (result != store::ReservedResult::Reserved) return false;
  shop.ui.Message(kUnableToDelete, kReserved);
  return true;
}

// The item both commands start from: asked for, found without the display, and neither on loan
// nor reserved. Its number, or 0.
ItemNumber ChooseItem(Shop& shop, std::string_view question) {
  auto entry = shop.ui.Prompt(question, "");
  if (!entry) return 0;
  const ItemNumber number = FindFilm(shop, RequestFromEntry(*entry), false);
  if (number == 0) return 0;
  if (shop.currentFilm.onLoanTo != 0) {
    shop.ui.Message(kUnableToDelete, kOnLoan);
    return 0;
  }
  if (RefusedAsReserved(shop, shop.currentFilm)) return 0;
  return number;
}

// Reads the item again and refuses it when a client terminal rented it meanwhile. `slot` and
// `found` are where it is and the record as it is; nothing is written.
FilmRemoval CheckItem(const DataLock& lock, const Shop& shop, ItemNumber number, std::int64_t& slot,
                      FilmRecord& found) REQUIRES(shop.dataMutex) {
  const auto at = store::FindFilmSlot(lock, shop, number);
  if (!at) return FilmRemoval::Gone;
  if (!store::FileExists(shop.files, shop.dataDir, store::kFilmFile))
    return FilmRemoval::NotPresent;
  if (!store::ReadFilmSlot(lock, shop, *at, found)) return FilmRemoval::ReadFailed;
  if (found.onLoanTo != 0) return FilmRemoval::OnLoan;
  slot = *at;
  return FilmRemoval::Removed;
}

// The slot of a removed item: number -1 and no name prefix, the rest as it was.
FilmRecord DeletedImage(const FilmRecord& film) {
  FilmRecord deleted = film;
  deleted.number = -1;
  deleted.title.data[0] = deleted.title.data[1] = 0;
  return deleted;
}

// Marks the item's slot deleted and takes the number out of the index. `removed` is the record
// as it was.
FilmRemoval RemoveItem(const DataLock& lock, Shop& shop, ItemNumber number, FilmRecord& removed)
    REQUIRES(shop.dataMutex) {
  std::int64_t slot = 0;
  const FilmRemoval checked = CheckItem(lock, shop, number, slot, removed);
  if (checked != FilmRemoval::Removed) return checked;
  const FilmRecord deleted = DeletedImage(removed);
  if (!store::WriteFilmSlot(lock, shop, slot, deleted)) return FilmRemoval::WriteFailed;
  store::RemoveFilmEntry(lock, shop, number);
  shop.currentFilm = deleted;
  return FilmRemoval::Removed;
}

// The message of a removal that did not happen.
void ShowRefusal(Shop& shop, FilmRemoval result, ItemNumber number) {
  switch (result) {
    case FilmRemoval::Removed:
    case FilmRemoval::NotDurable:
      break;
    case FilmRemoval::Gone:
      shop.ui.Message(kUnableToDelete,
                      ui::Format("Film %lld does not exist", static_cast<long long>(number)));
      break;
    case FilmRemoval::OnLoan:
      shop.ui.Message(kUnableToDelete, kOnLoan);
      break;
    case FilmRemoval::NotPresent:
      shop.ui.Message(kFilmNotPresent, ui::kFatalError);
      break;
    case FilmRemoval::ReadFailed:
      shop.ui.Message("Not able to read film.dat", ui::kProblem);
      break;
    case FilmRemoval::WriteFailed:
      shop.ui.Message("Not able to write film.dat", ui::kProblem);
      break;
    case FilmRemoval::LogFailed:
      shop.ui.Message(kLogNotPresent, ui::kFatalError);
      break;
  }
}

// "Film records: %d (%d deleted)": a removal always leaves a deleted slot.
std::string RecordCounts(const DataLock&, const Shop& shop) REQUIRES(shop.dataMutex) {
  return ui::Format("Film records: %lld (%lld deleted)",
                    static_cast<long long>(shop.films.slotCount),
                    static_cast<long long>(shop.films.deletedCount));
}

// --- the sale price form ----------------------------------------------------------------

ui::Field Shown(std::string id, std::string label, std::string text) {
  ui::Field f{.id = std::move(id), .label = std::move(label), .kind = ui::FieldKind::Text};
  f.text = std::move(text);
  f.readOnly = true;
  return f;
}

store::TaxTexts ReadAmounts(const ui::Form& form) {
  return {form["price"].text, form["tax1"].text, form["tax2"].text, form["total"].text};
}

void ShowAmounts(ui::Form& form, const store::TaxTexts& t) {
  form["tax1"].text = t.tax1;
  form["tax2"].text = t.tax2;
  form["total"].text = t.total;
}

ui::Form SalePriceForm(const FilmRecord& film, const store::ConfigRecord& config) {
  ui::Form form{.id = "SellFilm", .caption = "Sale of rental item"};
  form.Add(Shown("item", "Item", ui::Format("%lld", static_cast<long long>(film.number))));
  form.Add(Shown("title", "Title", film.title.Str())).width = 40;
  ui::Field price{.id = "price", .label = "Sale price", .kind = ui::FieldKind::Text};
  price.text = "0.00";
  price.limit = 12;
  form.Add(std::move(price));
  form.Add(Shown("tax1", "Tax 1", "0"));
  form.Add(Shown("tax2", "Tax 2", "0"));
  form.Add(Shown("total", "Total", "0.00"));
  form.AddOkCancel();
  form.focus = "price";
  store::TaxTexts t = ReadAmounts(form);
  ApplySaleTax(config, t);
  ShowAmounts(form, t);
  form.onEdit = [config](ui::Form& f, ui::Field& field) {
    if (field.id != "price") return;
    store::TaxTexts texts = ReadAmounts(f);
    ApplySaleTax(config, texts);
    ShowAmounts(f, texts);
  };
  return form;
}

// The amounts of the sale, or nothing on Cancel. A total below 0, or one that is not a finite
// amount, is refused and the form shows again.
std::optional<store::TaxTexts> AskSalePrice(Shop& shop, const FilmRecord& film) {
  store::ConfigRecord config;
  {
    DataLock lock(shop.dataMutex);
    config = shop.config;
  }
  for (;;) {
    ui::Form form = SalePriceForm(film, config);
    if (shop.ui.Run(form) != "ok") return std::nullopt;
    const store::TaxTexts amounts = ReadAmounts(form);
    const auto total = static_cast<store::Money>(std::strtod(amounts.total.c_str(), nullptr));
    if (std::isfinite(total) && total >= 0) return amounts;
    shop.ui.Message("Invalid amount", ui::kProblem);
  }
}

}  // namespace

FilmRemoval SellItem(DataLock& lock, Shop& shop, ItemNumber number, store::Money total,
                     FilmRecord& sold) REQUIRES(shop.dataMutex) {
  std::int64_t slot = 0;
  const FilmRemoval checked = CheckItem(lock, shop, number, slot, sold);
  if (checked != FilmRemoval::Removed) return checked;
  const FilmRecord deleted = DeletedImage(sold);
  store::ConfigRecord figures = shop.config;
  figures.takingsToday = figures.takingsToday + total;
  figures.DayFigure(store::figure::kItemsSoldValueToday) =
      figures.DayFigure(store::figure::kItemsSoldValueToday) + total;
  figures.DayFigure(store::figure::kItemsSoldToday) =
      figures.DayFigure(store::figure::kItemsSoldToday) + 1;
  store::Commit commit(shop);
  commit.Film(slot, deleted);
  commit.Figures(figures);
  commit.Log(ui::Format("\r\nFilm %lld, %s sold for %.2f.\r\n", static_cast<long long>(number),
                        sold.title.Str().c_str(), static_cast<double>(total)));
  // The number leaves the index before the commit lets go of the lock for its sync, so no
  // terminal finds the item meanwhile.
  store::RemoveFilmEntry(lock, shop, number);
  FilmRemoval result = FilmRemoval::WriteFailed;
  switch (commit.Apply(lock)) {
    case store::CommitResult::Committed:
      shop.currentFilm = deleted;
      return FilmRemoval::Removed;
    case store::CommitResult::NotDurable:
      shop.currentFilm = deleted;
      return FilmRemoval::NotDurable;
    case store::CommitResult::NotWritten:
      break;
    case store::CommitResult::LogNotWritten:
      result = FilmRemoval::LogFailed;
      break;
  }
  // Nothing reached the disk and the lock was held throughout: the slot is still the item's.
  [[maybe_unused]] const bool restored =
      store::RestoreFilmEntry(lock, shop, number, slot, sold.title.View());
  assert(restored);
  return result;
}

void ApplySaleTax(const store::ConfigRecord& config, store::TaxTexts& texts) {
  if (config.Option(store::option::kNoTaxOnStockSale) != 0) {
    texts.total = texts.subTotal;
    return;
  }
  store::ApplyTax(config, texts, store::TaxForm::Rental);
}

void DeleteFilm(Shop& shop) {
  const ItemNumber number = ChooseItem(shop, "Delete film number / title");
  if (number == 0) return;
  const FilmRecord& chosen = shop.currentFilm;
  const std::string lastRental = chosen.lastRental.View().size() > 5
                                     ? std::string(chosen.lastRental.View().substr(5))
                                     : std::string();
  if (shop.ui.Ask("Are you sure?",
                  ui::Format("%lld Title: %s Last: %s", static_cast<long long>(number),
                             chosen.title.Str().c_str(), lastRental.c_str()),
                  ui::Buttons::OkCancel) != ui::Answer::Ok)
    return;

  FilmRecord removed;
  FilmRemoval result;
  bool logged = false;
  std::string counts;
  {
    DataLock lock(shop.dataMutex);
    result = RemoveItem(lock, shop, number, removed);
    if (result == FilmRemoval::Removed) {
      // The time and date as a log entry's head has them: "hh:mm DD/MM/YYYY".
      const std::string when = store::LogHead(shop.clock.Now()).substr(2);
      logged = store::AppendLog(
          lock, shop,
          ui::Format("\r\nFilm %lld, %s deleted.  Date: %s\r\n", static_cast<long long>(number),
                     removed.title.Str().c_str(), when.c_str()));
      counts = RecordCounts(lock, shop);
    }
  }
  if (result != FilmRemoval::Removed) return ShowRefusal(shop, result, number);
  if (!logged) return shop.ui.Message(kLogNotPresent, ui::kFatalError);
  shop.ui.Panel(ui::Format("Film deleted: %lld %s", static_cast<long long>(number),
                           removed.title.Str().c_str()));
  shop.ui.Panel("  ");
  shop.ui.Panel(counts);
  shop.ui.Panel("  ");
}

void SellFilm(Shop& shop) {
  const ItemNumber number = ChooseItem(shop, "Sell film number / title");
  if (number == 0) return;
  const FilmRecord chosen = shop.currentFilm;
  const auto amounts = AskSalePrice(shop, chosen);
  if (!amounts) return;
  const auto total = static_cast<store::Money>(std::strtod(amounts->total.c_str(), nullptr));

  FilmRecord removed;
  FilmRemoval result;
  bool tillInUse = false;
  FilmSaleReceipt receipt;
  {
    DataLock lock(shop.dataMutex);
    result = SellItem(lock, shop, number, total, removed);
    if (result == FilmRemoval::Removed || result == FilmRemoval::NotDurable) {
      tillInUse = shop.config.Setting(store::setting::kTillInUse) != 0;
      receipt = MakeFilmSaleReceipt(shop.config, shop.heading, shop.clock.Now(),
                                    removed.title.Str(), *amounts);
    }
  }
  if (result == FilmRemoval::NotDurable) {
    // The sale stands, but the disk did not take it: the clerk must know the figures are not
    // saved yet.
    shop.ui.Message("KV.CFG", ui::kProblem);
  } else if (result != FilmRemoval::Removed) {
    return ShowRefusal(shop, result, number);
  }
  if (tillInUse) printing::OpenTillDrawer(shop);

  printing::CashTenderedSetup tendered;
  tendered.totalDue = total;
  tendered.totalDueText = amounts->total;
  tendered.receipts = {{"&Till receipt", [&] {
                          printing::ReceiptPrintJob(shop, [&receipt](ui::Canvas& canvas, int&) {
                            DrawFilmSaleReceipt(canvas, receipt);
                          });
                        }}};
  printing::CashTendered(shop.ui, tendered);
  shop.ui.Panel(ui::Format("Film deleted: %lld %s", static_cast<long long>(number),
                           removed.title.Str().c_str()));
  shop.ui.Panel(ui::Format("Sold for %.2f", static_cast<double>(total)));
  shop.ui.Panel("  ");
}

}  // namespace kv::catalogue
