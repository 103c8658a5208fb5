#include "counter/return_items.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/film_search.h"
#include "counter/client_transactions.h"
#include "counter/commit_writes.h"
#include "counter/loan_records.h"
#include "counter/payments.h"
#include "counter/pricing.h"
#include "counter/store_records.h"
#include "members/member_display.h"
#include "members/member_search.h"
#include "reservations/reservation_diary.h"
#include "store/commit.h"
#include "store/config.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/settings_entry.h"
#include "store/slot_reader.h"
#include "store/time_stamp.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::counter {

using store::DataLock;
using store::FilmRecord;
using store::MemberRecord;
using ui::AsLongLong;
using ui::kFatalError;
using ui::kProblem;

namespace {

// Item numbers the return accepts; anything else ends it without a word.
constexpr store::ItemNumber kHighestItem = 20000000000000LL;

// One of the member's loans on the RETURN form.
struct ReturnLine {
  store::ItemNumber number = 0;
  std::string text;    // "%I64d, %s"
  std::string rented;  // the DD/MM/YYYY of the loan
  bool ticked = false;
};

std::string LineText(store::ItemNumber number, const FilmRecord& film) {
  return ui::Format("%lld, %s", AsLongLong(number), film.title.Str().c_str());
}

std::string DatePart(std::string_view stamp) {
  return std::string(stamp.substr(std::min<std::size_t>(5, stamp.size()), 10));
}

std::string Id(const char* stem, int line) {
  return stem + std::to_string(line + 1);
}

// --- finding the item and its holder ---------------------------------------------------------

enum class Lookup { Found, Absent, Reported };

// Why a look-up found nothing, when it was not simply absent.
void ReportLookup(store::Shop& shop, Records result) {
  if (result == Records::FilmNotPresent) shop.ui.Message(store::kFilmNotPresent, kFatalError);
  if (result == Records::MemberNotPresent) shop.ui.Message(store::kMemberNotPresent, kFatalError);
  if (result == Records::ReadFailed) shop.ui.Message("Film.dat", kProblem);
}

bool Holds(const MemberRecord& m, store::ItemNumber item) {
  for (int s = 0; s < kLoanSlots; ++s)
    if (m.onLoan[s] == item) return true;
  return false;
}

// An item whose holder does not hold it goes back in stock. Read, checked and written in one
// holding of the lock, so a change made meanwhile is not overwritten. False when film.dat could
// not be written.
bool PutBackInStock(store::Shop& shop, store::ItemNumber number, store::MemberNumber holder) {
  DataLock lock(shop.dataMutex);
  auto slot = store::FindFilmSlot(lock, shop, number);
  FilmRecord film;
  if (!slot || !store::ReadFilmSlot(lock, shop, *slot, film)) return false;
  if (film.onLoanTo != holder) return true;  // someone else has set it right meanwhile
  film.onLoanTo = 0;
  if (!store::WriteFilmSlot(lock, shop, *slot, film)) return false;
  shop.currentFilm = film;
  return true;
}

// --- the RETURN form --------------------------------------------------------------------------

// The member's loans in slot order, with their titles read from film.dat. False when film.dat
// cannot be opened or read.
bool ReadLoanLines(ShopRecords& records, const MemberRecord& m, store::ItemNumber entered,
                   bool tickAll, std::vector<ReturnLine>& lines) {
  for (int s = 0; s < kLoanSlots; ++s) {
    const store::ItemNumber item = m.onLoan[s];
    if (item == 0) continue;
    FilmRecord film{};
    if (const Records found = records.FindFilm(item, film);
        found != Records::Done && found != Records::Absent)
      return false;
    lines.push_back({item, LineText(item, film), DatePart(m.onLoanRented[s].View()),
                     tickAll || item == entered});
  }
  return true;
}

void AddDisplay(ui::Form& form, std::string id, std::string label, std::string text) {
  form.Add(ui::DisplayField(std::move(id), std::move(label))).text = std::move(text);
}

ui::Form ReturnForm(const MemberRecord& m, const std::vector<ReturnLine>& lines) {
  ui::Form form;
  form.id = "RETURN";
  form.caption = "RETURN";
  AddDisplay(form, "member", "Member", ui::Format("%lld", AsLongLong(m.number)));
  AddDisplay(form, "name", "Name", members::FullName(m));
  AddDisplay(form, "road", "Road", m.road.Str());
  AddDisplay(form, "telephone", "Tel.", m.telephone1.Str());
  AddDisplay(form, "join", "Join", m.joinDate.Str());
  form["join"].place = ui::Place::NewColumn;
  AddDisplay(form, "comment", "Comment", m.comment.Str());
  AddDisplay(form, "charge", "Transaction charge",
             ui::Format("%.2f", static_cast<double>(m.transactionTotal)));
  for (const char* id : {"name", "road", "comment"}) form[id].width = 30;

  for (int line = 0; line < kLoanSlots; ++line) {
    const ReturnLine* l = line < static_cast<int>(lines.size()) ? &lines[line] : nullptr;
    ui::Field tick;
    tick.id = Id("return", line);
    tick.label = Id("Return ", line);
    tick.kind = ui::FieldKind::Check;
    tick.checked = l && l->ticked;
    tick.enabled = l != nullptr;
    tick.group = "Items";
    tick.column = "Return";
    tick.place = line == 0 ? ui::Place::BelowColumns : ui::Place::Below;
    form.Add(tick);
    ui::Field& item = form.Add(ui::DisplayField(Id("item", line), Id("Item ", line), "Items"));
    item.text = l ? l->text : "";
    item.column = "Item";
    item.width = 36;
    item.place = ui::Place::Beside;
    ui::Field& rented =
        form.Add(ui::DisplayField(Id("rented", line), Id("Rented ", line), "Items"));
    rented.text = l ? l->rented : "";
    rented.column = "Rented";
    rented.width = 10;
    rented.place = ui::Place::Beside;
  }
  form.AddButton("return", "Return", true);
  form.AddButton("cancel", "Cancel");
  return form;
}

// --- the writes -------------------------------------------------------------------------------

void ReportTaken(store::Shop& shop, Records taken) {
  switch (taken) {
    case Records::Moved:
    case Records::Absent:
      shop.ui.Message("Update by client", ui::kProblem);
      break;
    case Records::FilmNotPresent:
      shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
      break;
    case Records::MemberNotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      break;
    case Records::WriteFailed:
    case Records::LogFailed:
      shop.ui.Message("Film.dat", ui::kProblem);
      break;
    case Records::ReadFailed:
      shop.ui.Message("Member.dat", ui::kProblem);
      break;
    case Records::Unreachable:
    case Records::Done:
      break;
  }
}

// --- after the writes --------------------------------------------------------------------------

// The "Return" entry of a return that settled no money.
bool LogReturn(store::Shop& shop, const MemberRecord& m, const std::vector<ReturnLine>& ticked) {
  std::string entry = store::LogHead(shop.clock.Now()) + "  Return";
  entry += ui::Format("\r\nMember %lld, %s", AsLongLong(m.number), m.lastName.Str().c_str());
  for (const ReturnLine& line : ticked) entry += "\r\nFilm: " + line.text;
  DataLock lock(shop.dataMutex);
  entry += "\r\n" + store::OperatorLine(lock, shop);
  return store::AppendLog(lock, shop, entry);
}

enum class Refund { None, Cash, Credit };

enum class Refunded { Done, MemberFailed, LogFailed };

// A refund of `r`: out of today's takings (cash) or onto the member's balance (credit), with its
// log entry, as one commit. The balance is read and written in the same holding of the lock; a
// terminal that changed it meanwhile keeps its change.
Refunded CommitRefund(store::Shop& shop, Refund kind, float r) {
  DataLock lock(shop.dataMutex);
  MemberRecord m = shop.currentMember;
  store::Commit commit(shop);
  store::ConfigRecord figures = shop.config;
  if (kind == Refund::Credit) {
    auto slot = store::FindMemberSlot(lock, shop, m.number);
    MemberRecord stored;
    if (!slot || !store::ReadMemberSlot(lock, shop, *slot, stored)) return Refunded::MemberFailed;
    stored.balance = ClientBalance(stored.balance, m.balance, m.balance - r);
    commit.Member(*slot, stored);
    m = stored;
  } else {
    figures.takingsToday -= r;
  }
  std::string entry = store::LogHead(shop.clock.Now()) + "  Refund on return";
  entry +=
      ui::Format("\r\nMember: %lld %s %s %s    %.2f", AsLongLong(m.number), m.title.Str().c_str(),
                 m.firstName.Str().c_str(), m.lastName.Str().c_str(), static_cast<double>(r));
  entry += "\r\n" + store::OperatorLine(lock, shop);
  commit.Figures(figures);
  commit.Log(std::move(entry));
  switch (commit.Apply(lock)) {
    case store::CommitResult::NotWritten:
      return kind == Refund::Credit ? Refunded::MemberFailed : Refunded::LogFailed;
    case store::CommitResult::LogNotWritten:
      return Refunded::LogFailed;
    case store::CommitResult::Committed:
    case store::CommitResult::NotDurable:
      break;
  }
  shop.currentMember = m;
  return Refunded::Done;
}

// "Return complete": OK, or a cash or credit refund of an amount above 0.
void OfferRefund(store::Shop& shop) {
  for (;;) {
    ui::Form form;
    form.id = "Return complete";
    form.caption = "Return complete";
    // The caption again inside the box, so it does not stand empty where a window shows no title.
    form.Add(ui::NoteField("note", "Return complete"));
    form.AddButton("ok", "OK", true);
    form.AddButton("cash", "Cash refund");
    form.AddButton("credit", "Credit refund");
    const std::string button = shop.ui.Run(form);
    const Refund kind = button == "cash"     ? Refund::Cash
                        : button == "credit" ? Refund::Credit
                                             : Refund::None;
    if (kind == Refund::None) return;
    auto typed = shop.ui.Prompt("Amount to refund:", "");
    if (!typed) return;
    // Text, a sign or anything else that is not an amount above 0 is never paid out.
    const std::optional<double> amount = ReadMoneyEntry(*typed);
    if (!amount || !(*amount > 0)) {
      shop.ui.Message("Amount must be positive", ui::kProblem);
      continue;
    }
    switch (CommitRefund(shop, kind, static_cast<float>(*amount))) {
      case Refunded::MemberFailed:
        shop.ui.Message("Member.dat", ui::kProblem);
        break;
      case Refunded::LogFailed:
        shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
        break;
      case Refunded::Done:
        break;
    }
    return;
  }
}

}  // namespace

bool ReturnItems(store::Shop& shop, const RentalHooks& hooks) {
  auto entry = shop.ui.Prompt("Return item number:", "");
  if (!entry) return false;
  const store::ItemNumber number = ui::LeadingNumber(*entry);
  if (number < 1 || number > kHighestItem) return false;

  std::optional<StoreRecords> local;
  ShopRecords& records = RecordsOr(hooks.records, local, shop);
  if (!records.RefreshSettings()) return false;
  switch (const Records found = records.FindFilm(number, shop.currentFilm)) {
    case Records::Absent:
      shop.ui.Message("Film does not exist", ui::kProblem);
      return false;
    case Records::Done:
      break;
    default:
      ReportLookup(shop, found);
      return false;
  }
  const store::MemberNumber holder = shop.currentFilm.onLoanTo;
  if (holder == 0) {
    shop.ui.Message(ui::Format("Film %lld is not on loan", AsLongLong(number)), ui::kProblem);
    return false;
  }
  MemberRecord holding{};
  const Records found = records.FindMember(holder, holding);
  if (found != Records::Done && found != Records::Absent) {
    ReportLookup(shop, found);
    return false;
  }
  if (found == Records::Done) shop.currentMember = holding;
  if (found == Records::Absent || !Holds(shop.currentMember, number)) {
    // A terminal has no operation that corrects the item: the main PC's return does.
    if (records.Remote())
      shop.ui.Message("Internal file mismatch", ui::kProblem);
    else if (!PutBackInStock(shop, number, holder))
      shop.ui.Message("Film.dat", ui::kProblem);
    else
      shop.ui.Message("Internal file mismatch. Corrected", ui::kProblem);
    return false;
  }

  MemberRecord& m = shop.currentMember;
  ReturnCommit back;
  back.memberNumber = m.number;
  for (int s = 0; s < kLoanSlots; ++s) back.snapshot[static_cast<std::size_t>(s)] = m.onLoan[s];
  const bool tickAll = store::SettingsSnapshot(shop).returnAllItems != 0;
  std::vector<ReturnLine> lines;
  if (!ReadLoanLines(records, m, number, tickAll, lines)) {
    shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
    return false;
  }
  ui::Form form = ReturnForm(m, lines);
  if (shop.ui.Run(form) != "return") return false;
  std::vector<ReturnLine> ticked;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (form[Id("return", static_cast<int>(i))].checked) ticked.push_back(lines[i]);

  back.member = m;
  if (!ticked.empty()) {
    for (const ReturnLine& line : ticked) back.ticked.push_back(line.number);
    back.now = shop.clock.Now();
    back.settle = [&shop](ReturnCommit& b) {
      MemberRecord settled = b.member;
      b.balanceBefore = settled.balance;
      b.takings = SettleReturnDebt(shop, settled, b.late, static_cast<Money>(b.overdue)).takings;
      b.balanceAfter = settled.balance;
    };
    const Records result = records.CommitReturn(back);
    if (result != Records::Done) {
      ReportTaken(shop, result);
      return false;
    }
    shop.currentMember = back.member;
    for (int i = 0; i < back.mismatches; ++i)
      shop.ui.Message("Internal file mismatch, corrected.", ui::kProblem);
  }

  // A terminal's return was logged by the main PC, its money settled with it.
  if (!records.Remote()) {
    if (back.overdue != 0 || back.member.balance > 0) {
      // The allocation writes the balance, the takings and its log entry as one commit.
      MemberRecord settled = back.member;
      if (!AllocateReturnDebt(shop, settled, back.late, static_cast<Money>(back.overdue)).logged)
        return false;
    } else if (!ticked.empty() && !LogReturn(shop, back.member, ticked)) {
      shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
      return false;
    }
  }
  if (ticked.empty()) return false;

  if (!records.Remote()) {
    OfferRefund(shop);
    if (!reservations::NotifyReserved(shop, back.titles)) {
      shop.ui.Message("Unable to open resn.dat in WM_CREATE.", ui::kFatalError);
      return true;
    }
  }
  const ui::LocalTime now = shop.clock.Now();
  for (const ReturnLine& line : ticked) shop.ui.Panel("Film: " + line.text);
  shop.ui.Panel(ui::Format("returned at %d:%02d", now.hour, now.minute));
  shop.ui.Panel(ui::Format("Member %lld, %s", AsLongLong(shop.currentMember.number),
                           shop.currentMember.lastName.Str().c_str()));
  shop.ui.Panel("  ");
  return true;
}

void ReturnThenRent(store::Shop& shop, const RentalHooks& hooks) {
  // A return that took nothing back leaves whoever was current before: no rental for them.
  if (!ReturnItems(shop, hooks)) return;
  const store::MemberNumber current = shop.currentMember.number;
  Rental(shop, RateType::Normal,
         current > 0 ? std::optional<store::MemberNumber>(current) : std::nullopt, hooks);
}

}  // namespace kv::counter
