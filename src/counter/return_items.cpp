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

// The entered item as the current film. Absent: not in the index; Reported: FindFilm has shown
// why it could not be read.
Lookup FindItem(store::Shop& shop, store::ItemNumber number) {
  {
    DataLock lock(shop.dataMutex);
    if (!store::FindFilmSlot(lock, shop, number)) return Lookup::Absent;
  }
  return catalogue::FindFilm(shop, catalogue::FilmRequest::ByNumber(number), false) != 0
             ? Lookup::Found
             : Lookup::Reported;
}

// The holder as the current member, in the same way.
Lookup FindHolder(store::Shop& shop, store::MemberNumber number) {
  {
    DataLock lock(shop.dataMutex);
    if (!store::FindMemberSlot(lock, shop, number)) return Lookup::Absent;
  }
  return members::FindMember(shop, number, false) != 0 ? Lookup::Found : Lookup::Reported;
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
bool ReadLoanLines(store::Shop& shop, const MemberRecord& m, store::ItemNumber entered,
                   bool tickAll, std::vector<ReturnLine>& lines) {
  DataLock lock(shop.dataMutex);
  auto reader = store::FilmSlotReader::Open(lock, shop);
  if (!reader) return false;
  for (int s = 0; s < kLoanSlots; ++s) {
    const store::ItemNumber item = m.onLoan[s];
    if (item == 0) continue;
    FilmRecord film{};
    if (auto slot = store::FindFilmSlot(lock, shop, item); slot && !reader->Read(*slot, film))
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

enum class Taken {
  Done,
  UpdateByClient,
  FilmNotPresent,
  MemberNotPresent,
  FilmFailed,
  MemberFailed
};

// What the writes leave for the steps after them.
struct TakenBack {
  MemberRecord member{};            // as written
  std::vector<LateItem> late;       // the late items with their charges
  double overdue = 0;               // their total
  std::vector<std::string> titles;  // of the items taken back
  int mismatches = 0;               // ticked items whose record said another holder
};

// Checks the member on file against the loans shown, then takes the ticked items back: every
// item record, the member and the figures in one holding of the lock and one journaled commit,
// so a terminal's commit for the same member cannot slip in between and a crash leaves the
// return wholly there or wholly absent.
Taken TakeBack(store::Shop& shop, const std::array<std::int64_t, kLoanSlots>& snapshot,
               const std::vector<ReturnLine>& ticked, TakenBack& out) {
  const ui::LocalTime now = shop.clock.Now();
  const std::string stamp = store::MakeTimeStamp(now);
  DataLock lock(shop.dataMutex);
  auto memberSlot = store::FindMemberSlot(lock, shop, shop.currentMember.number);
  if (!memberSlot) return Taken::UpdateByClient;  // deleted meanwhile
  if (!store::FileExists(shop.files, shop.dataDir, store::kMemberFile))
    return Taken::MemberNotPresent;
  MemberRecord updated;
  if (!store::ReadMemberSlot(lock, shop, *memberSlot, updated)) return Taken::MemberFailed;
  for (int s = 0; s < kLoanSlots; ++s)
    if (updated.onLoan[s] != snapshot[static_cast<std::size_t>(s)]) return Taken::UpdateByClient;

  if (!store::FileExists(shop.files, shop.dataDir, store::kFilmFile)) return Taken::FilmNotPresent;
  store::ConfigRecord config = shop.config;
  std::vector<HeldItem> items;
  for (const ReturnLine& line : ticked) {
    FilmRecord film{};
    auto filmSlot = store::FindFilmSlot(lock, shop, line.number);
    if (filmSlot && !store::ReadFilmSlot(lock, shop, *filmSlot, film)) return Taken::FilmFailed;
    if (filmSlot && film.onLoanTo == updated.number) {
      FilmRecord after = film;
      out.titles.push_back(film.title.Str());
      const std::int64_t days = OverdueDays(config, film.dueBack.View(), now);
      if (days > 0) {
        const Money charge = OverdueCharge(config, film, days);
        after.totalRevenue += charge;
        out.overdue += static_cast<double>(charge);
        out.late.push_back({line.number, film.title.Str(), charge});
      }
      after.onLoanTo = 0;
      after.dueBack.Clear();
      items.push_back(HeldItem{*filmSlot, after, 0});
    } else {
      // The record names someone else, or nobody: the member's slot is cleared all the same,
      // so member and item agree afterwards.
      ++out.mismatches;
    }
    RecordItemReturn(config, updated, line.number, film.lastRental.View(), stamp);
  }
  if (!HoldsItems(updated)) updated.transactionOpen = 0;

  // A commit whose sync failed is the shop's all the same and reaches the disk with the next
  // checkpoint.
  const store::CommitResult result =
      CommitLoans(lock, shop, items, HeldMember{*memberSlot, updated}, config);
  if (result == store::CommitResult::NotWritten || result == store::CommitResult::LogNotWritten)
    return Taken::FilmFailed;
  shop.currentMember = updated;
  out.member = updated;
  return Taken::Done;
}

void ReportTaken(store::Shop& shop, Taken taken) {
  switch (taken) {
    case Taken::UpdateByClient:
      shop.ui.Message("Update by client", ui::kProblem);
      break;
    case Taken::FilmNotPresent:
      shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
      break;
    case Taken::MemberNotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      break;
    case Taken::FilmFailed:
      shop.ui.Message("Film.dat", ui::kProblem);
      break;
    case Taken::MemberFailed:
      shop.ui.Message("Member.dat", ui::kProblem);
      break;
    case Taken::Done:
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

bool ReturnItems(store::Shop& shop) {
  auto entry = shop.ui.Prompt("Return item number:", "");
  if (!entry) return false;
  const store::ItemNumber number = ui::LeadingNumber(*entry);
  if (number < 1 || number > kHighestItem) return false;

  switch (FindItem(shop, number)) {
    case Lookup::Absent:
      shop.ui.Message("Film does not exist", ui::kProblem);
      return false;
    case Lookup::Reported:
      return false;
    case Lookup::Found:
      break;
  }
  const store::MemberNumber holder = shop.currentFilm.onLoanTo;
  if (holder == 0) {
    shop.ui.Message(ui::Format("Film %lld is not on loan", AsLongLong(number)), ui::kProblem);
    return false;
  }
  const Lookup found = FindHolder(shop, holder);
  if (found == Lookup::Reported) return false;
  if (found == Lookup::Absent || !Holds(shop.currentMember, number)) {
    if (!PutBackInStock(shop, number, holder))
      shop.ui.Message("Film.dat", ui::kProblem);
    else
      shop.ui.Message("Internal file mismatch. Corrected", ui::kProblem);
    return false;
  }

  MemberRecord& m = shop.currentMember;
  std::array<std::int64_t, kLoanSlots> snapshot{};
  for (int s = 0; s < kLoanSlots; ++s) snapshot[static_cast<std::size_t>(s)] = m.onLoan[s];
  const bool tickAll = store::SettingsSnapshot(shop).returnAllItems != 0;
  std::vector<ReturnLine> lines;
  if (!ReadLoanLines(shop, m, number, tickAll, lines)) {
    shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
    return false;
  }
  ui::Form form = ReturnForm(m, lines);
  if (shop.ui.Run(form) != "return") return false;
  std::vector<ReturnLine> ticked;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (form[Id("return", static_cast<int>(i))].checked) ticked.push_back(lines[i]);

  TakenBack taken;
  taken.member = m;
  if (!ticked.empty()) {
    const Taken result = TakeBack(shop, snapshot, ticked, taken);
    if (result != Taken::Done) {
      ReportTaken(shop, result);
      return false;
    }
    for (int i = 0; i < taken.mismatches; ++i)
      shop.ui.Message("Internal file mismatch, corrected.", ui::kProblem);
  }

  if (taken.overdue != 0 || taken.member.balance > 0) {
    // The allocation writes the balance, the takings and its log entry as one commit.
    MemberRecord settled = taken.member;
    if (!AllocateReturnDebt(shop, settled, taken.late, static_cast<Money>(taken.overdue)).logged)
      return false;
  } else if (!ticked.empty() && !LogReturn(shop, taken.member, ticked)) {
    shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
    return false;
  }
  if (ticked.empty()) return false;

  OfferRefund(shop);
  if (!reservations::NotifyReserved(shop, taken.titles)) {
    shop.ui.Message("Unable to open resn.dat in WM_CREATE.", ui::kFatalError);
    return true;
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
  if (!ReturnItems(shop)) return;
  const store::MemberNumber current = shop.currentMember.number;
  Rental(shop, RateType::Normal,
         current > 0 ? std::optional<store::MemberNumber>(current) : std::nullopt, hooks);
}

}  // namespace kv::counter
