/*
 * Settles what a member pays, owes or has written off, both while renting and when late items come
 * back. Throughout, a positive balance is money owed by the member and a negative one is credit.
 * The rental functions work on shop.currentMember and leave their figures in the
 * RentalTransaction; SettleArrears commits its result itself, while SettleCredit and AmendTotal
 * change only the records in memory. For a return, SettleReturnDebt works out the split and
 * LogAllocation then writes balance, takings and log entry in one commit. Questions are put to the
 * clerk without the data lock, so records are read again under it before they are written.
 */
#include "counter/payments.h"

#include <cmath>
#include <optional>

#include "counter/client_transactions.h"
#include "counter/pricing.h"
#include "members/member_display.h"
#include "members/member_maintenance.h"
#include "store/commit.h"
#include "store/config.h"
#include "store/file_names.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/settings_entry.h"
#include "store/slot_reader.h"
#include "store/tax.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::counter {

using store::DataLock;
using store::MemberRecord;
using store::MoneyText;
using ui::AsLongLong;

namespace {

constexpr std::string_view kUpdateByClient = "Update by client";
constexpr std::string_view kIncorrectValue = "Incorrect value";
constexpr std::string_view kInvalidAmount = "Invalid amount";
constexpr std::string_view kEnterPaid = "Enter amount to be paid:";

// A radio group without a label of its own.
ui::Field RadioField(std::string id, std::vector<std::string> choices, int chosen) {
  return ui::ChoiceField(std::move(id), "", ui::FieldKind::Radio, std::move(choices), chosen);
}

std::string MemberLine(const MemberRecord& m) {
  return ui::Format("%lld, %s %s %s", AsLongLong(m.number), m.title.Str().c_str(),
                    m.firstName.Str().c_str(), m.lastName.Str().c_str());
}

// "Last rented" and "Last returned": a blank between the time and the date; "NEW" unchanged.
std::string SpacedStamp(std::string_view stamp) {
  // The first five characters are the time, so "14:3005/03/2024" becomes "14:30 05/03/2024". A
  // stamp with nothing after the time is returned as it is.
  if (stamp.size() <= 5 || stamp == "NEW") return std::string(stamp);
  return std::string(stamp.substr(0, 5)) + " " + std::string(stamp.substr(5));
}

// The date part of a stamp longer than 4 characters.
std::string StampDate(std::string_view stamp) {
  // The length test also guards substr, which throws when its start lies beyond the end of the
  // string. A stamp of exactly 5 characters gives an empty date.
  return stamp.size() > 4 ? std::string(stamp.substr(5, 10)) : std::string();
}

// A one-line prompt for an amount; nothing on Cancel, and an entry that does not read as an
// amount gives NaN so that the caller's range check refuses it.
std::optional<double> PromptAmount(store::Shop& shop, std::string_view question,
                                   std::string_view proposed = "") {
  auto entry = shop.ui.Prompt(question, proposed);
  if (!entry) return std::nullopt;
  // Comparisons with NaN are false, so callers must test that an amount is inside its range, as in
  // "!(a >= 0 && a <= due)". A test such as "a < 0 || a > due" would let an unreadable entry
  // through.
  return ReadMoneyEntry(*entry).value_or(std::nan(""));
}

// --- the arrears settlement ------------------------------------------------------------------

enum class ArrearsChoice { TotalPaid, AnotherDay, PartOwed, PartWrittenOff, WrittenOff };

// The order must match ArrearsChoice, because SettleArrears casts the picked index straight to
// that enum.
const std::vector<std::string>& ArrearsChoices() {
  static const std::vector<std::string> choices = {
      "Total is paid", "Pay another day", "Part is paid, rest owed",
      "Part is paid, rest written off", "Total is written off"};
  return choices;
}

// The four newest items the member rented, with their titles, read under the lock.
struct RecentItem {
  std::string item, rented, returned;
};

// Reads lastItems from entry 9 down to entry 6, newest first, and stops at the first empty entry,
// so the result can hold fewer than four items.
std::vector<RecentItem> RecentItems(store::Shop& shop, const MemberRecord& m) {
  std::vector<RecentItem> out;
  DataLock lock(shop.dataMutex);
  auto reader = store::FilmSlotReader::Open(lock, shop);
  for (int entry = 9; entry >= 6; --entry) {
    const store::ItemNumber item = m.lastItems[entry];
    if (item == 0) break;
    std::string title;
    store::FilmRecord film;
    // An item whose film cannot be found or read is still listed, with its number and a blank
    // title.
    if (auto slot = store::FindFilmSlot(lock, shop, item);
        slot && reader && reader->Read(*slot, film))
      title = film.title.Str();
    out.push_back({ui::Format("%lld %s", AsLongLong(item), title.c_str()),
                   StampDate(m.lastItemsRented[entry].View()),
                   StampDate(m.lastItemsReturned[entry].View())});
  }
  return out;
}

ui::Form ArrearsForm(store::Shop& shop, const MemberRecord& m, std::int64_t defaultAllocation) {
  ui::Form form;
  form.id = "Arrears";
  form.caption = "Arrears";
  form.Add(ui::DisplayField("member", "Member")).text = MemberLine(m);
  form.Add(ui::DisplayField("road", "Road")).text = m.road.Str();
  form.Add(ui::DisplayField("lastRented", "Last rented")).text = SpacedStamp(m.lastUsed.View());
  form.Add(ui::DisplayField("lastReturned", "Last returned")).text =
      SpacedStamp(m.lastReturned.View());
  const std::vector<RecentItem> recent = RecentItems(shop, m);
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string n = std::to_string(i + 1);
    // Missing items are filled with blank ones, so the table has four rows even for a member with
    // no rentals.
    const RecentItem r = i < recent.size() ? recent[i] : RecentItem{};
    // A table: one row per item under the headings "Item", "Rented", "Returned".
    auto cell = [&form, &n](std::string id, std::string heading, std::string text, int width) {
      // The row number is added to the id, giving "item1", "rented1" and so on, which keeps the
      // field ids distinct.
      ui::Field& f = form.Add(ui::DisplayField(id + n, heading + " " + n, "Last items"));
      f.text = std::move(text);
      f.column = heading;
      f.width = width;
      if (heading != "Item") f.place = ui::Place::Beside;
    };
    cell("item", "Item", r.item, 30);
    cell("rented", "Rented", r.rented, 10);
    cell("returned", "Returned", r.returned, 10);
  }
  form.Add(ui::DisplayField("owed", "Amount owed")).text = MoneyText(store::AsDouble(m.balance));
  // The choices stand beside the member's figures, so the form fits a small screen.
  form.Add(RadioField("choice", ArrearsChoices(), defaultAllocation == 0 ? 0 : 1)).place =
      ui::Place::NewColumn;
  // Everything above is for reading: the keyboard starts on the choice.
  form.focus = "choice";
  form.AddOkCancel();
  return form;
}

// --- the amount form --------------------------------------------------------------------------

store::TaxTexts AmountTexts(const ui::Form& form) {
  return {form["subTotal"].text, form["tax1"].text, form["tax2"].text, form["total"].text};
}

// The paid-amount form until it gives an amount in [low, high]; "Incorrect value" (or, for
// the owed form, "Invalid amount") and the form again otherwise. Nothing on Cancel.
std::optional<std::pair<double, AmountEntry>> AskAmountInRange(store::Shop& shop, AmountKind kind,
                                                               double high) {
  // It is the total with tax that is checked and returned, not the typed sub total. A refused
  // entry opens a fresh form, and Cancel is the only other way out.
  for (;;) {
    auto entry = AskAmount(shop, kind);
    if (!entry) return std::nullopt;
    const auto amount = ReadMoneyEntry(entry->total);
    if (amount && *amount >= 0 && *amount <= high) return std::make_pair(*amount, *entry);
    shop.ui.Message(kind == AmountKind::Paid ? kIncorrectValue : kInvalidAmount, ui::kProblem);
  }
}

}  // namespace

// Asks for a sub total and works out the taxes and total from it. The texts are returned
// unchecked; AskAmountInRange is what reads the total as a number and holds it to a range.
std::optional<AmountEntry> AskAmount(store::Shop& shop, AmountKind kind) {
  const store::ConfigRecord config = store::SettingsSnapshot(shop);
  ui::Form form;
  form.id = "SALE8BOX";
  form.caption = kind == AmountKind::Paid ? "Please enter the amount to be paid:"
                                          : "Please enter amount to be owed:";
  form.Add(ui::EntryField("subTotal", "Sub total", "", 12));
  form.Add(ui::DisplayField("tax1", "Tax 1"));
  form.Add(ui::DisplayField("tax2", "Tax 2"));
  form.Add(ui::DisplayField("total", "Total"));
  form.focus = "subTotal";
  form.AddOkCancel();
  // The handler holds config by reference, which is sound because config lives until after Run has
  // returned.
  form.onEdit = [&config](ui::Form& f, ui::Field& field) {
    // Only an edit of the sub total triggers the calculation; the other three fields are its
    // results.
    if (field.id != "subTotal") return;
    store::TaxTexts texts = AmountTexts(f);
    store::ApplyTax(config, texts);
    f["tax1"].text = texts.tax1;
    f["tax2"].text = texts.tax2;
    f["total"].text = texts.total;
  };
  if (shop.ui.Run(form) != "ok") return std::nullopt;
  // The total follows the sub total as typed, whatever the front end left in it.
  store::TaxTexts texts = AmountTexts(form);
  texts.subTotal = ui::Typed(form, "subTotal");
  store::ApplyTax(config, texts);
  return AmountEntry{texts.total, {texts.subTotal, texts.tax1, texts.tax2}};
}

// Asks how the member's arrears are dealt with and returns true only if the rental may go on. The
// choice and any part payment are taken first; then, under one holding of the lock, the loans are
// compared, the balance worked out and the result committed. Messages wait until the lock is
// released.
bool SettleArrears(store::Shop& shop, RentalTransaction& t) {
  const std::int64_t defaultAllocation =
      store::SettingsSnapshot(shop).Setting(store::setting::kDefaultDebtAllocation);
  ui::Form form = ArrearsForm(shop, shop.currentMember, defaultAllocation);
  if (shop.ui.Run(form) != "ok") return false;
  const int picked = form["choice"].choice;
  // The index is checked before the cast, so a form that comes back without a valid choice counts
  // as a cancel.
  if (picked < 0 || picked > 4) return false;
  const auto choice = static_cast<ArrearsChoice>(picked);

  // The amount of a part payment is asked before the lock is taken; it is checked against the
  // balance on file under it.
  double amount = 0;
  if (choice == ArrearsChoice::PartOwed || choice == ArrearsChoice::PartWrittenOff) {
    auto a = PromptAmount(shop, kEnterPaid);
    if (!a) return false;
    // An unreadable entry is NaN here and is let through for now; the range test under the lock
    // turns it down.
    amount = *a;
  }

  enum class Outcome { Settled, Stop, UpdateByClient, WriteFailed } outcome = Outcome::Settled;
  {
    DataLock lock(shop.dataMutex);
    MemberRecord stored;
    auto slot = store::FindMemberSlot(lock, shop, shop.currentMember.number);
    auto reader = store::MemberSlotReader::Open(lock, shop);
    if (!slot || !reader || !reader->Read(*slot, stored)) {
      outcome = Outcome::Stop;
    } else {
      bool moved = false;
      // The loans on file must still equal the snapshot held in the transaction. If even one slot
      // differs, the member's loans have changed since it was taken, and the settlement stops with
      // "Update by client" before any balance is touched.
      for (int s = 0; s < kLoanSlots; ++s)
        if (stored.onLoan[s] != t.loanSnapshot[static_cast<std::size_t>(s)]) moved = true;
      if (moved) outcome = Outcome::UpdateByClient;
    }
    if (outcome == Outcome::Settled) {
      MemberRecord& m = shop.currentMember;
      members::CopyLoanFields(stored, m);
      // The old balance is kept both for the sums below and to put back if the commit fails.
      const double balance = store::AsDouble(m.balance);
      double paid = 0;
      switch (choice) {
        case ArrearsChoice::TotalPaid:
          t.arrearsText = "Total is paid";
          paid = balance;
          m.balance = 0.0f;
          break;
        case ArrearsChoice::AnotherDay:
          t.arrearsText = "Repayment on another day";
          break;
        case ArrearsChoice::PartOwed:
        case ArrearsChoice::PartWrittenOff:
          // Written as a negated range so that NaN is refused along with negative amounts and
          // amounts above the balance. The balance is still unchanged at this point.
          if (!(amount >= 0 && amount <= balance)) {
            outcome = Outcome::Stop;
            break;
          }
          // With a balance of 12.50 and 5.00 paid, "rest owed" leaves 7.50 and "rest written off"
          // leaves 0. Either way only the 5.00 goes into the takings.
          paid = amount;
          if (choice == ArrearsChoice::PartOwed) {
            t.arrearsText = "Part paid, rest is owed.";
            m.balance = static_cast<float>(balance - amount);
          } else {
            t.arrearsText = "Part paid, rest written off.";
            m.balance = 0.0f;
          }
          break;
        case ArrearsChoice::WrittenOff:
          t.arrearsText = "Written off.";
          m.balance = 0.0f;
          break;
      }
      // "Pay another day" changes neither balance nor takings, so there is nothing to commit and
      // the rental simply goes on.
      if (outcome == Outcome::Settled && choice != ArrearsChoice::AnotherDay) {
        // The balance and the takings reach the disk together.
        store::ConfigRecord figures = shop.config;
        figures.takingsToday += static_cast<float>(paid);
        store::Commit commit(shop);
        commit.Member(*slot, m);
        commit.Figures(figures);
        const store::CommitResult result = commit.Apply(lock);
        if (result == store::CommitResult::NotWritten ||
            result == store::CommitResult::LogNotWritten) {
          // Memory must match the file again: without this the member would appear settled on
          // screen while the record still showed the debt.
          m.balance = static_cast<float>(balance);
          outcome = Outcome::WriteFailed;
        } else {
          // The paid amount is recorded only after the commit, so a failed write reports no
          // payment.
          t.arrearsPaid = static_cast<Money>(paid);
        }
      }
    }
  }
  switch (outcome) {
    case Outcome::Settled:
      return true;
    case Outcome::UpdateByClient:
      shop.ui.Beep();
      shop.ui.Message(kUpdateByClient, ui::kProblem);
      return false;
    case Outcome::WriteFailed:
      shop.ui.Message("Member.dat", ui::kProblem);
      return false;
    case Outcome::Stop:
      return false;
  }
  return false;
}

// Sets a transaction total against the member's credit. If the credit covers it, the balance is
// lowered and no cash is asked for; otherwise the clerk chooses what happens to the remainder.
// Nothing is written to disk here.
bool SettleCredit(store::Shop& shop, RentalTransaction& t, Money total) {
  MemberRecord& m = shop.currentMember;
  const double T = total, balance = store::AsDouble(m.balance);
  // With a balance of -20.00 and a total of 8.00 the sum is -12.00, so the credit covers the
  // rental and -12.00 becomes the new balance. A sum of exactly 0 uses up the credit and also ends
  // here.
  if (T + balance <= 0) {
    t.takings -= T;
    m.balance = static_cast<float>(balance + T);
    shop.ui.Message(
        ui::Format("Credit before: %.2f, after: %.2f", balance, store::AsDouble(m.balance)),
        "Member's credit");
    // A tender of -1 marks that no cash is expected.
    t.tenderAmount = -1;
    return true;
  }
  ui::Form form;
  form.id = "Member credit";
  form.caption = "Member credit";
  form.Add(ui::DisplayField("member", "Member")).text = MemberLine(m);
  form.Add(ui::DisplayField("total", "Transaction total")).text = MoneyText(T);
  form.Add(ui::DisplayField("credit", "Credit")).text = MoneyText(balance);
  form.Add(ui::DisplayField("owed", "Amount owed")).text = MoneyText(T + balance);
  form.Add(RadioField("choice",
                      {"Amount is paid", "Amount is owed", "Part is paid, rest owed",
                       "Part is paid, rest written off", "Written off"},
                      0));
  form.AddOkCancel();
  const bool ok = shop.ui.Run(form) == "ok";
  // The whole total comes out of the takings first and only the cash received is added back. With
  // a balance of -5.00, a total of 8.00 and "Amount is paid", the takings change by -8.00 + 3.00 =
  // -5.00, the part met by the credit.
  t.takings -= T;
  if (!ok) return false;
  const double due = T + balance;
  switch (form["choice"].choice) {
    case 0:
      t.takings += due;
      t.arrearsPaid = t.tenderAmount = static_cast<Money>(due);
      m.balance = 0.0f;
      return true;
    case 1:
      m.balance = static_cast<float>(balance + T);
      t.tenderAmount = -1;
      return true;
    case 2:
    case 3: {
      auto a = PromptAmount(shop, kEnterPaid);
      // A part payment must lie between 0 and the amount due, both included. Cancel, an unreadable
      // entry or one out of range returns false with the balance unchanged.
      if (!a || !(*a >= 0 && *a <= due)) return false;
      t.takings += *a;
      t.arrearsPaid = t.tenderAmount = static_cast<Money>(*a);
      // With 3.00 due and 1.00 paid, "rest owed" makes the balance 2.00, while "rest written off"
      // makes it 0.
      m.balance = form["choice"].choice == 2 ? static_cast<float>(due - *a) : 0.0f;
      return true;
    }
    case 4:
      m.balance = 0.0f;
      t.tenderAmount = -1;
      return true;
    default:
      return false;
  }
}

// Lets the clerk replace the transaction's total or leave part of it owing. The answers are
// gathered in local variables and copied to the member and the transaction only at the end, so a
// return of Unchanged at any prompt leaves both as they were.
Amendment AmendTotal(store::Shop& shop, RentalTransaction& t, Money runningTotal) {
  // With nothing added to the transaction there is no total to amend, so the caller is told to
  // close it as a cancel and no form appears.
  if (t.added == 0) return Amendment::CloseAsCancel;
  MemberRecord& m = shop.currentMember;
  ui::Form form;
  form.id = "Amend / owe transaction total";
  form.caption = "Amend / owe transaction total";
  form.Add(
      RadioField("choice",
                 {"New total", "Part is paid, rest is owed", "Part is paid, amended amount is owed",
                  "Total is owed", "Amended total is owed"},
                 0));
  form.AddOkCancel();
  if (shop.ui.Run(form) != "ok") return Amendment::Unchanged;

  const double R = runningTotal, balance = store::AsDouble(m.balance);
  // These starting values describe the unamended total with the balance kept, so each choice below
  // sets only what it changes.
  double value = R, takings = 0, owed = 0, newBalance = balance;
  // The cash the clerk takes for the rental; 0 when the rental's value less the owed part is
  // what is paid, -1 when the credit pays and no cash is expected.
  Money tender = 0;
  PartTexts paidTexts, owedTexts;
  std::string reason = " ";
  switch (form["choice"].choice) {
    case 0: {  // "New total"
      // A new total may be higher than the running total; the limit is the largest amount an entry
      // may hold, not R.
      auto paid = AskAmountInRange(shop, AmountKind::Paid, kMaxMoneyEntry);
      if (!paid) return Amendment::Unchanged;
      auto typed = shop.ui.Prompt("Reason for amendment:", "");
      if (!typed) return Amendment::Unchanged;
      const double p = paid->first;
      paidTexts = paid->second.parts;
      reason = *typed;
      value = p;
      if (balance < 0) {
        // With a balance of -5.00, a new total of 3.00 leaves -2.00 in credit and takes no cash. A
        // new total of 8.00 goes to the other branch, which proposes 3.00.
        if (p + balance < 0) {
          shop.ui.Message(ui::Format("After this transaction %.2f", balance + p),
                          ui::Format("Member has %.2f credit.", balance));
          newBalance = balance + p;
          tender = -1;
        } else {
          const std::string question =
              ui::Format("%.2f credit, Transaction total: %.2f, input total:", balance, p);
          for (;;) {
            auto cash = PromptAmount(shop, question, MoneyText(p + balance));
            if (!cash) return Amendment::Unchanged;
            // There is no upper limit on the cash typed here, and the balance becomes 0 whatever
            // the amount. An unreadable entry is NaN, fails this test and is asked for again.
            if (*cash >= 0) {
              takings = *cash;
              // Typing 0 is stored as -1, no cash expected, because a tender of 0 has a meaning of
              // its own here.
              tender = *cash > 0 ? static_cast<Money>(*cash) : Money(-1);
              break;
            }
            shop.ui.Message(kIncorrectValue, ui::kProblem);
          }
          newBalance = 0;
        }
      } else {
        takings = p;
      }
      break;
    }
    case 1: {  // "Part is paid, rest is owed"
      // The payment is limited to the running total, so the owed part cannot be negative. From a
      // total of 10.00, paying 4.00 adds 6.00 to the balance, and the amended value stays 10.00.
      auto paid = AskAmountInRange(shop, AmountKind::Paid, R);
      if (!paid) return Amendment::Unchanged;
      const double p = paid->first;
      owed = R - p;
      newBalance = balance + owed;
      takings = p;
      break;
    }
    case 2: {  // "Part is paid, amended amount is owed"
      auto paid = AskAmountInRange(shop, AmountKind::Paid, kMaxMoneyEntry);
      if (!paid) return Amendment::Unchanged;
      auto owedEntry = AskAmountInRange(shop, AmountKind::Owed, kMaxMoneyEntry);
      if (!owedEntry) return Amendment::Unchanged;
      paidTexts = paid->second.parts;
      owedTexts = owedEntry->second.parts;
      // The two entries together form the new value and need not add up to the running total: 4.00
      // paid and 3.00 owed make a 7.00 transaction even if it stood at 10.00.
      value = paid->first + owedEntry->first;
      owed = owedEntry->first;
      newBalance = balance + owed;
      takings = paid->first;
      break;
    }
    case 3:  // "Total is owed"
      owed = R;
      newBalance = balance + R;
      break;
    case 4: {  // "Amended total is owed"
      auto owedEntry = AskAmountInRange(shop, AmountKind::Owed, kMaxMoneyEntry);
      if (!owedEntry) return Amendment::Unchanged;
      owedTexts = owedEntry->second.parts;
      // Nothing is paid, so the whole new value is owed and the takings stay at 0.
      value = owed = owedEntry->first;
      newBalance = balance + owed;
      break;
    }
    default:
      return Amendment::Unchanged;
  }
  // Reached only once every prompt of the chosen case has been answered. The balance changes in
  // memory here and is not committed by this function.
  m.balance = static_cast<float>(newBalance);
  t.takings = takings;
  t.owedPart = static_cast<Money>(owed);
  t.paidPart = paidTexts;
  t.owedPartTexts = owedTexts;
  t.reasonText = reason;
  t.amended = true;
  t.amendedValue = static_cast<Money>(value);
  t.tenderAmount = tender;
  return Amendment::Amended;
}

// --- the return's debt allocation -------------------------------------------------------------

namespace {

enum class OverdueButton { Paid, Owed, Amend };

// The running figures of one return. Arrears below 0 are credit; due is the overdue charges, with
// tax where it applies, plus the arrears. Cash and owed are what gets reported, while takings is
// what is added to the day's figures, and the two differ when credit pays the charge.
struct AllocationState {
  double arrears = 0, overdue = 0, due = 0;
  double cash = 0, owed = 0, takings = 0;
};

// Builds the form and, where tax applies, also raises a.due. It works from a.overdue and
// a.arrears, not from the previous a.due, so building the form again after a cancelled "Total due"
// does not add the tax twice.
ui::Form OverdueForm(store::Shop& shop, const store::ConfigRecord& config, const MemberRecord& m,
                     const std::vector<LateItem>& late, AllocationState& a) {
  ui::Form form;
  form.id = "Arrears / overdue";
  form.caption = "Arrears / overdue";
  form.noClose = true;
  ui::Field items = ui::DisplayField("items", "Overdue items");
  items.kind = ui::FieldKind::ListBox;
  for (const LateItem& item : late)
    items.choices.push_back(ui::Format("%lld, %s", AsLongLong(item.number), item.title.c_str()) +
                            "    " + MoneyText(item.charge));
  form.Add(items);
  form.Add(ui::DisplayField("member", "Member")).text = ui::Format("%lld", AsLongLong(m.number));
  form.Add(ui::DisplayField("name", "Name")).text = members::FullName(m);
  form.Add(ui::DisplayField("road", "Road")).text = m.road.Str();
  form.Add(ui::DisplayField("comment", "Comment")).text = m.comment.Str();
  form.Add(ui::DisplayField("arrears", "Arrears")).text = MoneyText(a.arrears);
  form.Add(ui::DisplayField("overdue", "Overdue items")).text = MoneyText(a.overdue);
  store::TaxTexts texts{MoneyText(a.overdue), "", "", ""};
  if (store::TaxesSet(config) && config.Setting(store::setting::kNoTaxOnOverdue) == 0 &&
      a.overdue != 0) {
    store::ApplyTax(config, texts);
    const double taxed = ui::LeadingAmount(texts.total);
    texts.subTotal = MoneyText(taxed);
    // Only the charges are taxed, not the arrears. Charges that come to 12.00 with tax and arrears
    // of 3.00 give a due of 15.00, with 12.00 shown as the sub total.
    a.due = taxed + a.arrears;
    texts.total = MoneyText(a.due);
  } else {
    texts.total = MoneyText(a.due);
  }
  form.Add(ui::DisplayField("subTotal", "Sub total")).text = texts.subTotal;
  form.Add(ui::DisplayField("tax1", "Tax 1")).text = texts.tax1;
  form.Add(ui::DisplayField("tax2", "Tax 2")).text = texts.tax2;
  form.Add(ui::DisplayField("total", "Total")).text = texts.total;
  const bool paidDefault = config.Setting(store::setting::kDefaultOverdueAllocation) == 0;
  form.AddButton("paid", "Paid", paidDefault);
  form.AddButton("owed", "Owed", !paidDefault);
  form.AddButton("amend", "Amend / owe total due");
  (void)shop;
  return form;
}

// "Amount to be paid:" or "Amount to be owed:" until an amount from 0 to the amount due;
// nothing on Cancel.
std::optional<double> AskDueAmount(store::Shop& shop, std::string_view question, double due) {
  for (;;) {
    auto a = PromptAmount(shop, question);
    if (!a) return std::nullopt;
    if (*a > due) {
      shop.ui.Message("Amount exceeds total", ui::kProblem);
      continue;
    }
    // A negative or unreadable entry passes neither test, so the question is asked again without a
    // message.
    if (*a >= 0) return *a;
  }
}

// The "Total due" form (arrears not in credit). False when it returns to the "Arrears /
// overdue" form.
bool TotalDue(store::Shop& shop, MemberRecord& m, AllocationState& a) {
  // Every prompt is answered before the member or the figures are touched, so a false return lets
  // the first form open again with nothing half done. The member's balance must be 0 on entry, as
  // SettleReturnDebt leaves it.
  ui::Form form;
  form.id = "Total due";
  form.caption = "Total due";
  form.Add(RadioField(
      "choice",
      {"Written off", "Part paid, rest written off", "Part paid, rest owed", "Total owed",
       "Part paid, specific amount owed", "Zero paid, specific amount owed"},
      0));
  form.AddOkCancel();
  if (shop.ui.Run(form) != "ok") return false;
  const double D = a.due;
  switch (form["choice"].choice) {
    case 0:
      // The balance was cleared beforehand, so writing everything off needs no change to it.
      a.cash = a.owed = 0;
      return true;
    case 1:
    case 2: {
      auto p = AskDueAmount(shop, "Amount to be paid:", D);
      if (!p) return false;
      a.takings += *p;
      a.cash = *p;
      if (form["choice"].choice == 2) {
        // With 15.00 due and 5.00 paid, 10.00 becomes the new balance. The other choice leaves the
        // balance at 0, which drops the 10.00.
        m.balance = static_cast<float>(D - *p);
        a.owed = m.balance;
      } else {
        a.owed = 0;
      }
      return true;
    }
    case 3:
      m.balance += static_cast<float>(D);
      a.cash = 0;
      a.owed = m.balance;
      return true;
    case 4:
    case 5: {
      double p = 0;
      if (form["choice"].choice == 4) {
        auto paid = AskDueAmount(shop, "Amount to be paid:", D);
        if (!paid) return false;
        p = *paid;
      }
      // Each amount is held to the due separately, and whatever neither covers is written off:
      // with 15.00 due, 5.00 paid and 4.00 owed, the balance becomes 4.00 and 6.00 is dropped.
      auto o = AskDueAmount(shop, "Amount to be owed:", D);
      if (!o) return false;
      m.balance += static_cast<float>(*o);
      a.takings += p;
      a.cash = p;
      a.owed = m.balance;
      return true;
    }
    default:
      return false;
  }
}

// Puts the whole due on the balance, which SettleReturnDebt has already cleared, so the old
// arrears are not counted twice. A due below 0 stays with the member as credit.
void LeaveOwed(MemberRecord& m, AllocationState& a) {
  m.balance += static_cast<float>(a.due);
  a.cash = 0;
  a.owed = m.balance;
}

// "Amend / owe total due" for a member in credit.
void AmendInCredit(store::Shop& shop, MemberRecord& m, AllocationState& a) {
  const std::string proposed = MoneyText(a.overdue);
  double fine = 0;
  for (;;) {
    auto f = PromptAmount(shop, "Please enter overdue amount:", proposed);
    if (!f) {
      shop.ui.Message("Amount left as owed", "Debt allocation");
      LeaveOwed(m, a);
      return;
    }
    if (*f >= 0) {
      fine = *f;
      break;
    }
    shop.ui.Message(kIncorrectValue, ui::kProblem);
  }
  a.overdue = fine;
  // The due is rebuilt from the typed fine with no tax added. A credit of 5.00 and a fine of 3.00
  // give -2.00, kept as credit; a fine of 8.00 gives 3.00 to pay.
  a.due = a.arrears + fine;
  if (a.due <= 0) {
    shop.ui.Message(ui::Format("After this transaction %.2f", a.due),
                    ui::Format("Member has %.2f credit.", a.arrears));
    m.balance += static_cast<float>(a.due);
    a.cash = a.owed = 0;
    return;
  }
  const std::string question = ui::Format("To pay (%.2f credit. %.2f fine):", a.arrears, fine);
  for (;;) {
    auto c = PromptAmount(shop, question, MoneyText(a.due));
    if (!c) {
      shop.ui.Message("Amount will be left as owed", "Debt allocation aborted");
      // The due already reflects the typed fine here, so it is that amount, not the original
      // charge, that is left owing.
      LeaveOwed(m, a);
      return;
    }
    if (*c >= 0) {
      a.takings += *c;
      // The matter is closed whatever cash was typed: the balance stays at 0 even if the amount
      // differs from the due.
      m.balance = 0.0f;
      a.cash = *c;
      a.owed = 0;
      return;
    }
    shop.ui.Message(kIncorrectValue, ui::kProblem);
  }
}

}  // namespace

// Takes the member through the "Arrears / overdue" form until the debt is allocated. It changes
// the caller's member record and returns the figures, but writes nothing to disk; that is left to
// LogAllocation.
ReturnSettlement SettleReturnDebt(store::Shop& shop, MemberRecord& member,
                                  const std::vector<LateItem>& lateItems, Money overdueTotal) {
  shop.ui.Beep();
  const store::ConfigRecord config = store::SettingsSnapshot(shop);
  AllocationState a;
  a.arrears = store::AsDouble(member.balance);
  a.overdue = overdueTotal;
  a.due = a.overdue + a.arrears;
  // The arrears now live in the allocation state, and each outcome builds the new balance up from
  // 0. Without this, "Paid" would leave the old debt standing and the owed choices would add it a
  // second time.
  if (a.arrears != 0) member.balance = 0.0f;

  for (bool done = false; !done;) {
    ui::Form form = OverdueForm(shop, config, member, lateItems, a);
    const std::string button = shop.ui.Run(form);
    // An empty result, with no button chosen, is treated as "Owed", so the debt is kept on the
    // balance and not lost.
    if (button == "owed" || button.empty()) {
      shop.ui.Message("Amount left as owed", "Debt allocation");
      LeaveOwed(member, a);
      done = true;
    } else if (button == "paid") {
      if (a.arrears >= 0) {
        a.takings += a.due;
        a.cash = a.due;
      } else if (a.due <= 0) {
        // The credit pays the fine, to the last penny when the due comes to 0.
        a.cash = a.overdue;
        // A credit of 10.00 and a charge of 4.00 give a due of -6.00, which becomes the balance.
        // The 4.00 is reported as paid, but the takings do not rise because no money came in.
        member.balance = static_cast<float>(a.due);
      } else {
        // The credit covers part of the charges; the rest is paid in cash.
        a.takings += a.due;
        a.cash = a.due;
      }
      a.owed = 0;
      done = true;
    } else if (a.arrears >= 0) {
      // Cancel in the "Total due" form or its prompts gives false, and the loop shows the first
      // form again.
      done = TotalDue(shop, member, a);
    } else {
      AmendInCredit(shop, member, a);
      done = true;
    }
  }
  // The logged flag starts as false; AllocateReturnDebt sets it from the result of LogAllocation.
  return {{static_cast<Money>(a.arrears), static_cast<Money>(a.overdue), static_cast<Money>(a.cash),
           static_cast<Money>(a.owed), false},
          a.takings};
}

ReturnAllocation AllocateReturnDebt(store::Shop& shop, MemberRecord& member,
                                    const std::vector<LateItem>& lateItems, Money overdueTotal) {
  // Must be taken before settling, which overwrites member.balance. LogAllocation needs the old
  // value to tell how much this return changed.
  const float balanceBefore = member.balance;
  ReturnSettlement settled = SettleReturnDebt(shop, member, lateItems, overdueTotal);
  settled.allocation.logged =
      LogAllocation(shop, member, balanceBefore, settled.allocation, settled.takings);
  return settled.allocation;
}

// Commits an allocation already decided and returns false if the member record or the log could
// not be written. Messages are shown after the lock is released, so no other user of the data
// waits on the clerk.
bool LogAllocation(store::Shop& shop, const MemberRecord& m, float balanceBefore,
                   const ReturnAllocation& a, double takings) {
  enum class Outcome { Done, MemberFailed, LogFailed } outcome = Outcome::Done;
  bool saved = false;
  {
    DataLock lock(shop.dataMutex);
    store::ConfigRecord figures = shop.config;
    figures.takingsToday += static_cast<float>(takings);
    store::Commit commit(shop);
    std::optional<MemberRecord> stored;
    // When the balance did not change, the member record is not rewritten and stored stays empty;
    // that emptiness later decides which file a failed commit is blamed on.
    if (m.balance != balanceBefore) {
      // Read and written in this holding of the lock: a terminal's change of the balance
      // meanwhile is kept and this one added to it.
      auto slot = store::FindMemberSlot(lock, shop, m.number);
      stored.emplace();
      if (!slot || !store::ReadMemberSlot(lock, shop, *slot, *stored)) {
        outcome = Outcome::MemberFailed;
      } else {
        stored->balance = ClientBalance(stored->balance, balanceBefore, m.balance);
        commit.Member(*slot, *stored);
      }
    }
    if (outcome == Outcome::Done) {
      std::string entry = store::LogHead(shop.clock.Now()) + "  Overdue return / arrears";
      entry +=
          ui::Format("\r\nMember: %lld %s %s %s    %s", AsLongLong(m.number), m.title.Str().c_str(),
                     m.firstName.Str().c_str(), m.lastName.Str().c_str(), m.road.Str().c_str());
      entry += ui::Format("\r\nArrears: %.2f, Fine: %.2f", store::AsDouble(a.arrears),
                          store::AsDouble(a.overdue));
      // The takings printed here are the copy that already includes this return, so the entry
      // shows the day's figure after it.
      entry += ui::Format("\r\nCash paid: %.2f Owed: %.2f      Today's takings: %.2f",
                          store::AsDouble(a.cashPaid), store::AsDouble(a.owed),
                          store::AsDouble(figures.takingsToday));
      entry += "\r\n" + store::OperatorLine(lock, shop);
      // The balance, the takings and the entry reach the disk together.
      commit.Figures(figures);
      commit.Log(std::move(entry));
      switch (commit.Apply(lock)) {
        case store::CommitResult::NotWritten:
          outcome = stored ? Outcome::MemberFailed : Outcome::LogFailed;
          break;
        case store::CommitResult::LogNotWritten:
          outcome = Outcome::LogFailed;
          break;
        case store::CommitResult::Committed:
        case store::CommitResult::NotDurable:
          // The record as merged and written replaces the current member, so memory also holds any
          // change another terminal made. NotDurable is handled as done, like Committed.
          if (stored) shop.currentMember = *stored;
          break;
      }
    }
    // The settings are saved only after a successful commit. After a failure saved is simply true,
    // and the function returns below with the message for that failure alone.
    saved = outcome != Outcome::Done || store::SaveConfig(lock, shop);
  }
  switch (outcome) {
    case Outcome::MemberFailed:
      shop.ui.Message("Member.dat", ui::kProblem);
      return false;
    case Outcome::LogFailed:
      shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
      return false;
    case Outcome::Done:
      break;
  }
  // The commit has gone through by now, so failing to save the settings brings a message but the
  // allocation still counts as logged.
  if (!saved) shop.ui.Message("KV.CFG", ui::kProblem);
  return true;
}

// Gives nothing for an item that is not late, so a caller can collect only the results that hold a
// value. The charge is worked out from the same count of days that made the item late.
std::optional<LateItem> LateCharge(const store::ConfigRecord& config, const store::FilmRecord& item,
                                   const ui::LocalTime& now) {
  const std::int64_t days = OverdueDays(config, item.dueBack.View(), now);
  if (days <= 0) return std::nullopt;
  return LateItem{item.number, item.title.Str(), OverdueCharge(config, item, days)};
}

}  // namespace kv::counter
