/*
 * Adds, amends and deletes stock lines, keeping the records in mans.dat and the index in
 * `shop.stock` in agreement. Each command prompts or shows a form without the data lock, then
 * takes it for one short step that returns an Outcome, and words that Outcome after letting go. As
 * the data may change while a form is open, the step that writes looks the line up again by
 * number. `shop.currentStock` holds the line last worked on.
 */
#include "stock/stock_lines.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "store/data_file.h"
#include "store/record_files.h"
#include "store/settings_entry.h"
#include "store/tax.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_amount.h"
#include "ui/typed_numbers.h"

namespace kv::stock {

using store::DataLock;
using store::Shop;
using store::StockRecord;

namespace {

constexpr std::string_view kNewCaption = "New stock line";
constexpr std::string_view kAmendCaption = "Amend stock";
constexpr std::string_view kDeleteCaption = "Delete stock line";
constexpr std::string_view kNoSuchLine = "Line does not exist";
constexpr std::string_view kWriteFailed = "Not able to write to mans.dat";
constexpr int kDescriptionChars = 40;
constexpr int kNumberChars = 17;
constexpr int kQuantityChars = 11;
constexpr int kPriceChars = 12;
// A unit price beyond this is a typing slip, not a price: the old one stays.
constexpr double kMaxPrice = 1000000;

// The line's entries are numbers unless said otherwise.
ui::Field Entry(std::string id, std::string label, std::string text, int limit,
                ui::FieldKind kind = ui::FieldKind::Number) {
  return ui::EntryField(std::move(id), std::move(label), std::move(text),
                        static_cast<std::size_t>(limit), kind);
}

// The range is that of the record's 32-bit field, so the cast cannot lose anything. Negative
// numbers pass; NewStockLine turns them back itself.
std::optional<std::int32_t> ReadQuantity(std::string_view text) {
  auto v = ui::ReadNumberInRange(text, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
  if (!v) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}

std::optional<float> ReadPrice(std::string_view text) {
  auto v = ui::ReadTypedAmount(text);
  // The limit holds in both directions, and nullopt tells the caller to keep the price it has.
  if (!v || *v > kMaxPrice || *v < -kMaxPrice) return std::nullopt;
  return static_cast<float>(*v);
}

// The description as the form writes it: at most 40 characters, zero-filled up to the field's
// last byte, which the form never writes.
void SetDescription(StockRecord& line, std::string_view text) {
  constexpr std::size_t written = sizeof(line.description.data) - 1;
  text = text.substr(0, std::min<std::size_t>(text.size(), kDescriptionChars));
  // Cleared first, so a shorter description leaves no tail of the old one behind it.
  std::memset(line.description.data, 0, written);
  std::memcpy(line.description.data, text.data(), text.size());
}

// The prompts' line number: what does not read as a number reads as 0.
std::int64_t PromptedLine(const std::optional<std::string>& entry) {
  // A cancelled prompt gives 0 as well, and the callers stop quietly at 0 or less.
  return entry ? ui::ReadWholeNumber(*entry).value_or(0) : 0;
}

// Reads the index, so it is to be called with the data lock held.
std::string RecordsLine(const store::StockIndex& index) {
  return ui::Format("Stock records: %lld (%lld deleted)", static_cast<long long>(index.slotCount),
                    static_cast<long long>(index.deletedCount));
}

enum class Outcome { Done, NoSuchLine, InUse, NoFile, ReadFailed, WriteFailed, OutOfMemory };

// `caption` is used only for a line that does not exist; the other outcomes have captions of their
// own.
void ShowOutcome(Shop& shop, Outcome outcome, std::string_view caption) {
  switch (outcome) {
    case Outcome::Done:
      break;
    case Outcome::NoSuchLine:
      shop.ui.Message(kNoSuchLine, caption);
      break;
    case Outcome::InUse:
      shop.ui.Message("Number in use.", ui::kProblem);
      break;
    case Outcome::NoFile:
      shop.ui.Message(kStockNotPresent, ui::kFatalError);
      break;
    case Outcome::ReadFailed:
      shop.ui.Message("mans.dat", ui::kProblem);
      break;
    case Outcome::WriteFailed:
      shop.ui.Message(kWriteFailed, ui::kProblem);
      break;
    case Outcome::OutOfMemory:
      shop.ui.Message("Out of memory.", ui::kProblem);
      break;
  }
}

// Reads a live line by number under one holding of the lock.
Outcome ReadLine(const DataLock& lock, const Shop& shop, std::int64_t number, StockRecord& line,
                 std::int64_t& slot) REQUIRES(shop.dataMutex) {
  // The index decides whether the line exists, so an unknown number is reported as such even when
  // the file is missing. `slot` and `line` are good only after Done.
  auto pos = FindStockLine(lock, shop, number);
  if (!pos) return Outcome::NoSuchLine;
  slot = shop.stock.At(*pos).slot;
  if (!store::FileExists(shop.files, shop.dataDir, store::kStockFile)) return Outcome::NoFile;
  return store::ReadStockSlot(lock, shop, slot, line) ? Outcome::Done : Outcome::ReadFailed;
}

Outcome AddLine(const DataLock& lock, Shop& shop, const StockRecord& line)
    REQUIRES(shop.dataMutex) {
  // The number was proposed or typed before the lock was taken, so it may have been used since.
  // Checking and adding under one holding of the lock keeps numbers unique.
  if (FindStockLine(lock, shop, line.number)) return Outcome::InUse;
  if (!store::FileExists(shop.files, shop.dataDir, store::kStockFile)) return Outcome::NoFile;
  try {
    return store::AddStockRecord(lock, shop, line) ? Outcome::Done : Outcome::WriteFailed;
  } catch (const std::bad_alloc&) {
    // The index grows before anything is placed, so it is as it was.
    return Outcome::OutOfMemory;
  }
}

Outcome WriteAmended(const DataLock& lock, const Shop& shop, const StockRecord& line)
    REQUIRES(shop.dataMutex) {
  // Found again by number: the slot is the one the line holds now.
  auto pos = FindStockLine(lock, shop, line.number);
  if (!pos) return Outcome::NoSuchLine;
  if (!store::FileExists(shop.files, shop.dataDir, store::kStockFile)) return Outcome::NoFile;
  return store::WriteStockSlot(lock, shop, shop.stock.At(*pos).slot, line) ? Outcome::Done
                                                                           : Outcome::WriteFailed;
}

Outcome DeleteLine(const DataLock& lock, Shop& shop, std::int64_t number) REQUIRES(shop.dataMutex) {
  StockRecord line{};
  std::int64_t slot = 0;
  if (Outcome o = ReadLine(lock, shop, number, line, slot); o != Outcome::Done) return o;
  // A number of -1 marks the slot as deleted; the rest of the record is written back as it was
  // read.
  line.number = -1;
  if (!store::WriteStockSlot(lock, shop, slot, line)) return Outcome::WriteFailed;
  // The index entry goes only after the file is written, so a failed write leaves the line in both
  // places.
  shop.stock.Remove(number);
  return Outcome::Done;
}

}  // namespace

std::optional<std::size_t> FindStockLine(const DataLock&, const Shop& shop, std::int64_t number)
    REQUIRES(shop.dataMutex) {
  // Line numbers start at 1, which also keeps the -1 of deleted slots from being looked up.
  if (number < 1) return std::nullopt;
  const std::size_t p = shop.stock.FindPosition(number);
  // The position found may be past the end or belong to another number, so both are tested before
  // it counts as a match.
  if (p >= shop.stock.Size() || shop.stock.At(p).number != number) return std::nullopt;
  return p;
}

std::int64_t ProposedStockNumber(const DataLock&, const Shop& shop) REQUIRES(shop.dataMutex) {
  return store::NextFreeNumber(shop.stock, 1);
}

// The field ids used here are the ones ReadStockLineForm reads back, so the two must change
// together.
ui::Form StockLineForm(std::string caption, const StockRecord& line) {
  ui::Form form{.id = "Stock line", .caption = std::move(caption)};
  form.Add(Entry("number", "Line number:", std::to_string(static_cast<long long>(line.number)),
                 kNumberChars));
  ui::Field& description = form.Add(Entry("description", "Description", line.description.Str(),
                                          kDescriptionChars, ui::FieldKind::Text));
  description.upperCase = true;
  form.Add(Entry("quantity", "Quantity", std::to_string(static_cast<int>(line.quantity)),
                 kQuantityChars));
  form.Add(Entry("costPrice", "Cost price", store::MoneyText(line.costPrice), kPriceChars));
  form.Add(Entry("salePrice", "Sale price", store::MoneyText(line.salePrice), kPriceChars));
  form.Add(Entry("reorderQuantity", "Reorder quantity",
                 std::to_string(static_cast<int>(line.reorderQuantity)), kQuantityChars));
  form.AddOkCancel();
  return form;
}

// An entry that does not read as a number keeps the record's old value: a quantity of 12 stays 12.
// The line number becomes 0 instead, which NewStockLine refuses as out of range and AmendStockLine
// as a changed number.
void ReadStockLineForm(const ui::Form& form, StockRecord& line) {
  line.number = ui::ReadWholeNumber(ui::Typed(form, "number")).value_or(0);
  SetDescription(line, ui::Typed(form, "description"));
  if (auto v = ReadQuantity(ui::Typed(form, "quantity"))) line.quantity = *v;
  if (auto v = ReadPrice(ui::Typed(form, "costPrice"))) line.costPrice = *v;
  if (auto v = ReadPrice(ui::Typed(form, "salePrice"))) line.salePrice = *v;
  if (auto v = ReadQuantity(ui::Typed(form, "reorderQuantity"))) line.reorderQuantity = *v;
}

void NewStockLine(Shop& shop) {
  // A reference, so the current stock line is overwritten from here on, even if the form is then
  // cancelled.
  StockRecord& line = shop.currentStock;
  std::memset(&line, 0, sizeof line);
  {
    DataLock lock(shop.dataMutex);
    // Only a suggestion: the lock is released while the form is open, and AddLine checks the
    // number again.
    line.number = ProposedStockNumber(lock, shop);
  }
  ui::Form form = StockLineForm(std::string(kNewCaption), line);
  form.focus = "description";
  if (shop.ui.Run(form) != store::kOkButton) return;
  ReadStockLineForm(form, line);

  if (line.number < 1 || line.number > store::kMaxStockNumber) {
    shop.ui.Message("Number outside range.", ui::kProblem);
    return;
  }
  // Zero is accepted in all four; only negative values are refused.
  if (line.quantity < 0 || line.costPrice < 0 || line.salePrice < 0 || line.reorderQuantity < 0) {
    shop.ui.Message("Invalid entry", ui::kProblem);
    return;
  }
  Outcome outcome;
  std::string records;
  {
    DataLock lock(shop.dataMutex);
    outcome = AddLine(lock, shop, line);
    // Worded under the same lock as the add, so the counts shown are those that include the new
    // line.
    records = RecordsLine(shop.stock);
  }
  if (outcome != Outcome::Done) return ShowOutcome(shop, outcome, ui::kProblem);
  shop.ui.Panel("New stock line: " + std::to_string(static_cast<long long>(line.number)) + " " +
                line.description.Str());
  shop.ui.Panel("  ");
  shop.ui.Panel(records);
  shop.ui.Panel("  ");
}

void AmendStockLine(Shop& shop) {
  const std::int64_t number = PromptedLine(shop.ui.Prompt("Enter the line to amend", "1"));
  if (number <= 0) return;
  StockRecord& line = shop.currentStock;
  Outcome outcome;
  {
    DataLock lock(shop.dataMutex);
    std::int64_t slot = 0;
    outcome = ReadLine(lock, shop, number, line, slot);
  }
  if (outcome != Outcome::Done) return ShowOutcome(shop, outcome, kAmendCaption);

  ui::Form form = StockLineForm(std::string(kAmendCaption), line);
  form.focus = "quantity";
  if (shop.ui.Run(form) != store::kOkButton) return;
  // The form is read into a copy, so a refused or failed change leaves the current line as it was
  // read.
  StockRecord amended = line;
  ReadStockLineForm(form, amended);
  // The number finds the record to write, so a different one would overwrite another line.
  if (amended.number != number) {
    shop.ui.Message("Not possible to change number", ui::kProblem);
    return;
  }
  {
    DataLock lock(shop.dataMutex);
    // A line deleted while the form was open is reported as not existing and is not written back.
    outcome = WriteAmended(lock, shop, amended);
  }
  if (outcome != Outcome::Done) return ShowOutcome(shop, outcome, kAmendCaption);
  line = amended;
}

void DeleteStockLine(Shop& shop) {
  const std::int64_t number = PromptedLine(shop.ui.Prompt("Enter the line to delete", "1"));
  if (number <= 0) return;
  Outcome outcome;
  {
    DataLock lock(shop.dataMutex);
    // Looking up, marking and removing from the index happen under one holding of the lock, so no
    // other command sees the line half deleted.
    outcome = DeleteLine(lock, shop, number);
  }
  if (outcome != Outcome::Done) return ShowOutcome(shop, outcome, kDeleteCaption);
  shop.ui.Message("Line deleted.", kDeleteCaption);
}

}  // namespace kv::stock
