#include "counter/rental.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "counter/commit_writes.h"
#include "counter/loan_records.h"
#include "counter/payments.h"
#include "counter/receipts.h"
#include "counter/store_records.h"
#include "members/member_display.h"
#include "members/member_photo.h"
#include "members/member_search.h"
#include "printing/till.h"
#include "stock/stock_sale.h"
#include "store/config.h"
#include "store/dates.h"
#include "store/file_names.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/settings_entry.h"
#include "store/slot_reader.h"
#include "store/tax.h"
#include "store/time_stamp.h"
#include "ui/captions.h"
#include "ui/char_set.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::counter {

using store::DataLock;
using store::FilmRecord;
using store::MemberRecord;
using store::MoneyText;
using ui::AsLongLong;

namespace {

constexpr std::string_view kUpdateByClient = "Update by client";
// An item number at or above this is ignored.
constexpr std::int64_t kIgnoredItemNumber = 2000000000000001LL;

std::string ItemText(const FilmRecord& f) {
  return ui::Format("%lld, %s", AsLongLong(f.number), f.title.Str().c_str());
}

std::string LineId(int line) {
  return "item" + std::to_string(line + 1);
}

int FirstFreeSlot(const MemberRecord& m) {
  for (int s = 0; s < kLoanSlots; ++s)
    if (m.onLoan[s] == 0) return s;
  return kLoanSlots;
}

// --- choosing the member ---------------------------------------------------------------------

// The member prompt, or the member chosen in advance; the member found is the current member.
bool ChooseMember(store::Shop& shop, std::optional<store::MemberNumber> chosen) {
  if (chosen) return members::FindMember(shop, *chosen, false) != 0;
  auto answer = shop.ui.NamePrompt("Rent", "Number / Last name / fragment");
  if (!answer) return false;
  return members::FindMember(shop, members::ReadMemberEntry(*answer), false) != 0;
}

// A lost or suspended card: OK reactivates it (stored with the next member write).
bool CheckCard(store::Shop& shop) {
  MemberRecord& m = shop.currentMember;
  std::string_view text;
  if (m.category == 1000)
    text = "Card reported lost, OK to reactivate";
  else if (m.category == 2000)
    text = "Card suspended, OK to reactivate";
  else
    return true;
  const std::string caption =
      ui::Format("Name: %s Comment: %s", m.lastName.Str().c_str(), m.comment.Str().c_str());
  if (shop.ui.Ask(text, caption, ui::Buttons::OkCancel) != ui::Answer::Ok) return false;
  m.category = 1;
  return true;
}

// --- the form ----------------------------------------------------------------------------------

store::TaxTexts FormTotals(const ui::Form& form) {
  return {ui::Typed(form, "subTotal"), form["tax1"].text, form["tax2"].text,
          ui::Typed(form, "total")};
}

// Tax 1, Tax 2 and Total from Sub Total.
void RecomputeTaxes(const store::ConfigRecord& config, ui::Form& form) {
  store::TaxTexts texts = FormTotals(form);
  store::ApplyTax(config, texts, store::TaxForm::Rental);
  form["tax1"].text = texts.tax1;
  form["tax2"].text = texts.tax2;
  form["total"].text = texts.total;
}

std::string LastHired(std::string_view stamp) {
  if (stamp == "NEW") return "NEW";
  if (auto readable = store::ReadableDate(stamp)) return *readable;
  return stamp.size() > 5 ? std::string(stamp.substr(5, 10)) : std::string(stamp);
}

void AddDisplay(ui::Form& form, std::string id, std::string label, std::string text,
                std::string group = "") {
  form.Add(ui::DisplayField(std::move(id), std::move(label), std::move(group))).text =
      std::move(text);
}

// Titles of the items the member holds, read from film.dat; false when it cannot be read.
bool ReadHeldTitles(ShopRecords& records, const MemberRecord& m, std::vector<std::string>& lines) {
  bool read = true;
  for (int s = 0; s < kLoanSlots; ++s) {
    const store::ItemNumber item = m.onLoan[s];
    if (item == 0) continue;
    FilmRecord film{};
    // Without film.dat the lines show their numbers alone; a failed read ends them.
    const Records found = read ? records.FindFilm(item, film) : Records::Absent;
    if (found == Records::ReadFailed || found == Records::Unreachable) return false;
    if (found == Records::FilmNotPresent) {
      film = FilmRecord{};
      read = false;
    }
    lines.push_back(ui::Format("%lld, %s", AsLongLong(item), film.title.Str().c_str()));
  }
  return read;
}

}  // namespace

ui::Form RentalForm(store::Shop& shop, RentalTransaction& t) {
  const store::ConfigRecord config = store::SettingsSnapshot(shop);
  MemberRecord& m = shop.currentMember;
  const ui::LocalTime now = shop.clock.Now();

  ui::Form form;
  form.id = "RENTAL";
  form.caption = "RENTAL";
  AddDisplay(form, "transaction", "Transaction", ui::Format("%d", config.transactionNumber.Get()));
  AddDisplay(form, "rental", "Rental", ui::Format("%lld", AsLongLong(config.rentalsLog[0] + 1)));
  AddDisplay(form, "type", "Type", std::string(RateTypeWord(config, t.rate)));
  AddDisplay(form, "member", "Member", ui::Format("%lld", AsLongLong(m.number)));
  const std::string birth = m.dateOfBirth.Str();
  AddDisplay(form, "dateOfBirth", "Date of birth",
             !birth.empty() && birth[0] >= '0' && birth[0] <= '9' ? birth : "");
  AddDisplay(form, "name", "Name", members::FullName(m));
  AddDisplay(form, "road", "Road", m.road.Str());
  AddDisplay(form, "comment", "Comment", m.comment.Str());
  AddDisplay(form, "comment2", "Comment 2",
             std::string(m.comment2.View().substr(0, sizeof(m.comment2.data) - 1)));
  AddDisplay(form, "owed", "Owed", MoneyText(store::AsDouble(m.balance)));
  AddDisplay(form, "rentalCredits", "Rental credits", std::to_string(m.rentalCredits.Get()));
  AddDisplay(form, "lastHired", "Last hired", LastHired(m.lastUsed.View()));
  AddDisplay(form, "previous", "Previous", members::TenNumbers(m.lastItems));
  std::string family = m.family1.Str();
  if (!m.family2.Empty()) family += (family.empty() ? "" : ", ") + m.family2.Str();
  AddDisplay(form, "family", "Family", family);
  AddDisplay(form, "pin", "Pin", m.pin.Str());
  AddDisplay(form, "telephone1", "Telephone 1", m.telephone1.Str());
  AddDisplay(form, "telephone2", "Telephone 2", m.telephone2.Str());
  ui::Field photo = ui::DisplayField("photo", "Photo");
  photo.kind = ui::FieldKind::Picture;
  photo.visible = m.hasPhoto != 0;
  if (photo.visible) photo.text = members::PhotoPath(shop.dataDir, m.number).string();
  form.Add(photo);

  // Days and due date.
  ui::Field days = ui::EntryField("days", "Days", "", 4);
  AddDisplay(form, "due", "Due:", "");
  if (t.rate != RateType::DayReturn) {
    t.carriedDays = StartingCarriedDays(config, t.rate, now);
    if (config.BandDaysActive()) {
      days.text = "Film";
    } else {
      days.text = std::to_string(StartingDays(config, t.rate));
      form["due"].text = DueText(DueStampAfter(t.carriedDays, now));
    }
  }
  form.Add(days);

  // Items on loan.
  std::vector<std::string> held;
  if (m.transactionOpen != 0) {
    std::optional<StoreRecords> local;
    if (!ReadHeldTitles(RecordsOr(t.records, local, shop), m, held))
      shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
    t.previousValue = m.transactionTotal;
  } else {
    for (auto& n : m.onLoan) n = 0;
    t.previousValue = 0;
  }
  t.onLoanCount = static_cast<int>(held.size());
  AddDisplay(form, "onLoan", "On loan",
             held.empty() ? ""
                          : ui::Format("%d item(s) for %.2f", static_cast<int>(held.size()),
                                       store::AsDouble(m.transactionTotal)));
  for (int line = 0; line < kLoanSlots; ++line) {
    AddDisplay(form, LineId(line), "Item",
               line < t.onLoanCount ? held[static_cast<std::size_t>(line)] : "", "Items");
    // The items already on loan look apart from the ones being added now.
    form[LineId(line)].marked = line < t.onLoanCount;
  }

  // The running total lives in the member's transaction total while the form is open.
  const int offer = OfferNumber(t.rate);
  m.transactionTotal =
      offer ? static_cast<float>(static_cast<double>(config.OfferTotal(offer)) * 0.01) : 0.0f;
  form.Add(ui::EntryField("subTotal", "Sub Total",
                          offer ? MoneyText(store::AsDouble(m.transactionTotal)) : "", 12));
  AddDisplay(form, "tax1", "Tax 1", "");
  AddDisplay(form, "tax2", "Tax 2", "");
  form.Add(ui::EntryField("total", "Total", "", 12));
  // Three narrow columns so the form fits an 800-pixel screen: the member, the account and the
  // day's terms, then the items with the money.
  form["family"].place = ui::Place::NewColumn;
  form[LineId(0)].place = ui::Place::NewColumn;
  for (const char* id : {"name", "road", "comment", "comment2", "previous", "family", "telephone1",
                         "telephone2", "onLoan", "due"})
    form[id].width = 15;
  for (int line = 0; line < kLoanSlots; ++line) form[LineId(line)].width = 17;
  RecomputeTaxes(config, form);
  if (offer) m.transactionTotal = static_cast<float>(ui::LeadingAmount(form["total"].text));
  t.recordedTotal = form["total"].text;

  form.AddButton("item", "ITEM", true);
  form.AddButton("free", "Free item");
  form.AddButton("retail", "Retail");
  form.AddButton("amend", "Amend / Owe total");
  form.AddButton("finish", "Finish");
  form.AddButton("ok", "OK");
  form.AddButton("cancel", "Cancel");
  form.AddButton("help", "Help");
  form.focus = "days";
  return form;
}

// --- AddItem -------------------------------------------------------------------------------------

namespace {

enum class Entry { Cancelled, Ignored, Finish, Number, Title };

// "Film number:": a whole number (sign allowed) is a number, anything else a title.
Entry ReadItemEntry(const std::optional<std::string>& typed, store::ItemNumber& number,
                    std::string& title) {
  if (!typed) return Entry::Cancelled;
  std::string_view s = *typed;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (s.empty()) return Entry::Finish;
  std::string_view digits = s;
  const bool negative = digits.front() == '-';
  if (digits.front() == '-' || digits.front() == '+') digits.remove_prefix(1);
  const bool isNumber =
      !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (!isNumber) {
    title = ui::UpperCase(s);
    return Entry::Title;
  }
  if (negative) return Entry::Finish;
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
  if (digits.size() > 16) return Entry::Ignored;
  number = ui::LeadingNumber(digits);
  return number >= kIgnoredItemNumber ? Entry::Ignored : Entry::Number;
}

// Why a look-up found nothing, when it was not simply absent.
void ReportLookup(store::Shop& shop, Records result) {
  if (result == Records::FilmNotPresent) shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
  if (result == Records::ReadFailed) shop.ui.Message("Film.dat", ui::kProblem);
}

// The title search of "Film number:": offers each match until one is taken. 0 when none is.
store::ItemNumber TitleSearch(store::Shop& shop, ShopRecords& records, const std::string& entry) {
  const std::string pattern = entry.size() < 2 ? entry + std::string(2 - entry.size(), '?') : entry;
  auto matches = [&pattern](const FilmRecord& f) {
    return store::MatchPattern(pattern, f.title.data, sizeof f.title.data);
  };
  for (TitleCursor cursor;;) {
    FilmRecord found;
    const Records scan = records.NextFilmByTitle(pattern, cursor, matches, found);
    if (scan == Records::Absent) {
      shop.ui.Message("No match found", "Finished");
      return 0;
    }
    if (scan != Records::Done) {
      ReportLookup(shop, scan);
      return 0;
    }
    const ui::Answer a = shop.ui.Ask(ItemText(found), "Search: Yes to accept, No to continue",
                                     ui::Buttons::YesNoCancel);
    if (a == ui::Answer::Yes) return found.number;
    if (a != ui::Answer::No) return 0;
  }
}

// The item on loan: offers the first copy in stock whose title begins with its whole title.
void OfferAlternative(store::Shop& shop, ShopRecords& records, const FilmRecord& loaned) {
  const std::string title = loaned.title.Str();
  TitleCursor cursor;
  FilmRecord found;
  const Records scan = records.NextFilmByTitle(
      title, cursor, [&title](const FilmRecord& f) { return f.title.View().starts_with(title); },
      found);
  if (scan == Records::Done)
    shop.ui.Message("Alternative: " + ItemText(found), "Rental item is on loan");
  else if (scan == Records::Absent)
    shop.ui.Message("Film is on loan", ui::kProblem);
  else
    ReportLookup(shop, scan);
}

bool PreviouslyRented(const MemberRecord& m, store::ItemNumber item) {
  for (int i = 0; i < 10; ++i)
    if (m.lastItems[i] == item || m.previousItems[i] == item) return true;
  return false;
}

}  // namespace

namespace {

// What the form shows of one item's price: whether rental credits paid for it.
struct ItemPrice {
  double running = 0;  // the running total after the item
  bool credit = false;
};

// The price of the k-th new item, and its rental and due stamps in loan slot s, as the form's
// Days field and the carried day count make them; "Due:" and "Days" follow a band's days.
ItemPrice PriceAndDue(store::Shop& shop, RentalTransaction& t, ui::Form& form,
                      const FilmRecord& item, int s, bool free) {
  MemberRecord& m = shop.currentMember;
  const store::ConfigRecord config = store::SettingsSnapshot(shop);
  const ui::LocalTime now = shop.clock.Now();
  const int k = 1 + NewSlotCount(t);
  const std::string daysField = ui::Typed(form, "days");

  // The price.
  const bool offer = IsOffer(t.rate);
  ItemPrice price;
  price.credit = !free && !offer && CoveredByCredits(m.rentalCredits, k);
  price.running = m.transactionTotal;
  if (!offer && !free) {
    if (store::TaxesSet(config)) price.running = ui::LeadingAmount(ui::Typed(form, "subTotal"));
    price.running =
        ItemCharge(config, shop.blanketPrices, t.rate, item, k, daysField, t.carriedDays,
                   static_cast<Money>(price.running), {free, m.rentalCredits});
  }
  if (price.credit) {
    t.creditsUsed += 1;
    form["rentalCredits"].text = std::to_string(m.rentalCredits - t.creditsUsed);
  }

  // The due date.
  const std::string stamp = store::MakeTimeStamp(now);
  m.onLoanRented[s] = stamp;
  if (t.rate == RateType::DayReturn) {
    m.onLoanDue[s] = stamp;
  } else {
    const std::string due = ItemDueStamp(config, t.rate, item, daysField, t.carriedDays, now);
    m.onLoanDue[s] = due;
    if (BandDaysRule(config, t.rate)) {
      form["due"].text = DueText(due);
      form["days"].text = "Film";
    }
  }
  return price;
}

}  // namespace

AddResult AddItem(store::Shop& shop, RentalTransaction& t, ui::Form& form, bool free) {
  MemberRecord& m = shop.currentMember;
  const int s = FirstFreeSlot(m);
  if (s >= kLoanSlots) {
    shop.ui.Message("TOTAL REACHED", "LIMIT OF 10 FILMS");
    return AddResult::NotAdded;
  }
  std::optional<StoreRecords> local;
  ShopRecords& records = RecordsOr(t.records, local, shop);
  store::ItemNumber number = 0;
  std::string title;
  switch (ReadItemEntry(shop.ui.Prompt("Film number:", ""), number, title)) {
    case Entry::Cancelled:
    case Entry::Ignored:
      return AddResult::NotAdded;
    case Entry::Finish:
      return AddResult::Finish;
    case Entry::Title:
      number = TitleSearch(shop, records, title);
      if (number == 0) return AddResult::NotAdded;
      break;
    case Entry::Number:
      break;
  }

  for (int i = 0; i < s; ++i) {
    if (m.onLoan[i] == number) {
      shop.ui.Message("Rental item is on loan", ui::kProblem);
      return AddResult::NotAdded;
    }
  }

  FilmRecord item;
  switch (const Records found = records.FindFilm(number, item)) {
    case Records::Absent:
      shop.ui.Message(ui::Format("Film %lld does not exist", AsLongLong(number)), ui::kProblem);
      return AddResult::NotAdded;
    case Records::Done:
      break;
    default:
      ReportLookup(shop, found);
      return AddResult::NotAdded;
  }
  if (item.onLoanTo != 0) {
    OfferAlternative(shop, records, item);
    return AddResult::NotAdded;
  }
  if (PreviouslyRented(m, number) &&
      shop.ui.Ask("Continue?", "Member has previously rented this item.", ui::Buttons::OkCancel) !=
          ui::Answer::Ok)
    return AddResult::NotAdded;

  const ItemPrice price = PriceAndDue(shop, t, form, item, s, free);

  m.onLoan[s] = number;
  t.newSlot[static_cast<std::size_t>(s)] = true;
  t.freeSlot[static_cast<std::size_t>(s)] = free;
  t.itemTexts.push_back(ItemText(item));
  const int line = t.onLoanCount + t.added;
  if (line < kLoanSlots) form[LineId(line)].text = t.itemTexts.back();
  t.added += 1;

  if (!IsOffer(t.rate) && !free && !price.credit) form["subTotal"].text = MoneyText(price.running);
  RecomputeTaxes(store::SettingsSnapshot(shop), form);
  m.transactionTotal = static_cast<float>(ui::LeadingAmount(form["total"].text));
  t.recordedTotal = form["total"].text;
  return AddResult::Added;
}

// --- commit and abandon --------------------------------------------------------------------------

namespace {

// Shows why the records refused or failed a rental; it is then abandoned.
void ReportCommit(store::Shop& shop, Records result) {
  switch (result) {
    case Records::Moved:
    case Records::Absent:
      shop.ui.Beep();
      shop.ui.Message(kUpdateByClient, ui::kProblem);
      break;
    case Records::FilmNotPresent:
      shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
      break;
    case Records::MemberNotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      break;
    case Records::ReadFailed:
      shop.ui.Message("Member.dat", ui::kProblem);
      break;
    case Records::WriteFailed:
      // Nothing was written: the rental did not happen.
      shop.ui.Message("Film.dat", ui::kProblem);
      break;
    case Records::LogFailed:
      shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
      break;
    case Records::Unreachable:
      // The records have said so while the clerk was asked to try again.
    case Records::Done:
      break;
  }
}

// The Sub Total and tax texts the receipts print: with taxes set, an amendment's paid and owed
// parts replace the form's, and the sundries' taxes are added.
void MergeReceiptTexts(const store::ConfigRecord& config, const RentalTransaction& t,
                       ReceiptFigures& r) {
  r.subTotalText = t.totals.subTotal;
  r.tax1Text = t.totals.tax1;
  r.tax2Text = t.totals.tax2;
  if (!store::TaxesSet(config)) return;
  auto sum = [](const std::string& a, const std::string& b) {
    return MoneyText(ui::LeadingAmount(a) + ui::LeadingAmount(b));
  };
  if (!t.paidPart.subTotal.empty() || !t.owedPartTexts.subTotal.empty()) {
    r.subTotalText = sum(t.paidPart.subTotal, t.owedPartTexts.subTotal);
    r.tax1Text = sum(t.paidPart.tax1, t.owedPartTexts.tax1);
    r.tax2Text = sum(t.paidPart.tax2, t.owedPartTexts.tax2);
  }
  if (!t.sundries.subTotal.empty()) {
    r.tax1Text = sum(r.tax1Text, t.sundries.tax1);
    r.tax2Text = sum(r.tax2Text, t.sundries.tax2);
  }
}

// The member's counts and money as the rental leaves them, the credit settlement included.
// False when the settlement was cancelled.
bool SettleMoney(store::Shop& shop, RentalTransaction& t, int n) {
  MemberRecord& m = shop.currentMember;
  m.totalRented += n;
  // Only the items the credits paid for use them up, as the form counted them down; an offer
  // or a free item costs the member no credit.
  if (m.rentalCredits > 0)
    m.rentalCredits = m.rentalCredits < t.creditsUsed ? 0 : m.rentalCredits - t.creditsUsed;

  if (t.amended) {
    m.transactionTotal = static_cast<float>(static_cast<double>(t.amendedValue) + t.previousValue);
    return true;
  }
  double running = m.transactionTotal;
  if (t.totals.total != t.recordedTotal) {
    // A Total typed on the form counts when it reads as an amount of 0 or more.
    if (auto typed = ReadMoneyEntry(t.totals.total); typed && *typed >= 0) {
      running = *typed;
      t.reasonText = "Total amended on main dialog";
    }
  }
  t.takings = running;
  m.transactionTotal = static_cast<float>(running + t.previousValue);
  return !(m.balance < 0 && running != 0 && !SettleCredit(shop, t, static_cast<Money>(running)));
}

// "Cash tendered" with its receipts, and the till drawer.
void TenderAndReceipts(store::Shop& shop, const RentalTransaction& t) {
  const MemberRecord& m = shop.currentMember;
  const store::ConfigRecord config = store::SettingsSnapshot(shop);
  if (config.Setting(store::setting::kCashTenderedDialog) != 0 || t.tenderAmount < 0) return;
  ReceiptFigures r;
  r.member = m;
  r.newSlot = t.newSlot;
  r.balance = m.balance;
  r.balanceBefore = t.balanceBefore;
  r.arrearsPaid = t.arrearsPaid;
  r.tenderAmount = t.tenderAmount;
  r.rentalCost = static_cast<Money>(store::AsDouble(m.transactionTotal) - t.previousValue);
  r.sundries = t.sundries.total;
  r.sundriesText = t.sundries.subTotal;
  r.owedPart = t.owedPart;
  MergeReceiptTexts(config, t, r);
  CashTendered(shop, r);
  if (config.Setting(store::setting::kTillInUse) == 1) printing::OpenTillDrawer(shop);
}

// The panel lines of the rental, then kv.cfg.
void PanelAndSave(store::Shop& shop, const RentalTransaction& t, const ui::LocalTime& now) {
  const MemberRecord& m = shop.currentMember;
  shop.ui.Panel(ui::Format("%d:%02d Rental by %lld, %s", now.hour, now.minute, AsLongLong(m.number),
                           m.lastName.Str().c_str()));
  shop.ui.Panel(ui::Format("Cost: %.2f", store::AsDouble(m.transactionTotal) - t.previousValue));
  for (const std::string& text : t.itemTexts) shop.ui.Panel("Film: " + text);
  shop.ui.Panel("  ");
  // A terminal keeps no kv.cfg: the main PC saves its own.
  if (t.records && t.records->Remote()) return;

  // The commit's journal entry holds the day's figures with the records, so kv.cfg is written
  // with the journal's next checkpoint (at its size limit, a backup, the stop), as it is after a
  // terminal's rental. Only a commit whose sync failed is written out now.
  bool saved = true;
  {
    DataLock lock(shop.dataMutex);
    if (shop.journal->Broken()) saved = store::SaveConfig(lock, shop);
  }
  if (!saved) shop.ui.Message("KV.CFG", ui::kProblem);
}

}  // namespace

bool CommitRental(store::Shop& shop, RentalTransaction& t) {
  MemberRecord& m = shop.currentMember;
  const int n = NewSlotCount(t);
  if (n == 0) {
    shop.ui.Beep();
    shop.ui.Message("No rental items selected", ui::kProblem);
    AbandonRental(shop, t);
    return false;
  }
  std::optional<StoreRecords> local;
  ShopRecords& records = RecordsOr(t.records, local, shop);
  if (!records.RefreshSettings()) {
    AbandonRental(shop, t);
    return false;
  }

  // A first look before the credit settlement asks anything; it is repeated with the writes.
  if (Records first = records.CheckRental(RentalCommit{t, m, {}}); first != Records::Done) {
    ReportCommit(shop, first);
    AbandonRental(shop, t);
    return false;
  }
  if (!SettleMoney(shop, t, n)) {
    AbandonRental(shop, t);
    return false;
  }

  const ui::LocalTime now = shop.clock.Now();
  m.lastUsed = store::MakeTimeStamp(now);
  m.transactionOpen = 2;
  RentalCommit rental{t, m, now};
  if (Records result = records.CommitRental(rental); result != Records::Done) {
    ReportCommit(shop, result);
    AbandonRental(shop, t);
    return false;
  }

  TenderAndReceipts(shop, t);
  PanelAndSave(shop, t, now);
  return true;
}

void AbandonRental(store::Shop& shop, const RentalTransaction& t) {
  const store::MemberNumber number = shop.currentMember.number;
  if (t.records && t.records->Remote()) {
    // Nothing was written at a terminal before the commit: the member as on file again.
    MemberRecord m;
    if (t.records->FindMember(number, m) == Records::Done) shop.currentMember = m;
    return;
  }
  if (members::FindMember(shop, number, false) == 0) return;
  const MemberRecord& m = shop.currentMember;
  if (t.balanceBefore == 0 || t.balanceBefore == m.balance) return;
  bool logged, saved;
  {
    DataLock lock(shop.dataMutex);
    std::string entry = store::LogHead(shop.clock.Now()) + "  Debt allocation";
    entry += ui::Format("\r\nMember: %lld, %s Owed before: %.2f, After: %.2f", AsLongLong(m.number),
                        m.lastName.Str().c_str(), static_cast<double>(t.balanceBefore),
                        store::AsDouble(m.balance));
    entry += ui::Format("\r\nAborted rental, %s Paid: %.2f", t.arrearsText.c_str(),
                        static_cast<double>(t.arrearsPaid));
    entry += "\r\n" + store::OperatorLine(lock, shop);
    logged = store::AppendLog(lock, shop, entry);
    saved = store::SaveConfig(lock, shop);
  }
  if (!logged) shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
  if (!saved) shop.ui.Message("KV.CFG", ui::kProblem);
}

// --- the whole rental ----------------------------------------------------------------------------

namespace {

void AddSale(Sundries& sundries, const stock::RetailSale& sale) {
  auto add = [](const std::string& text, Money amount) {
    return MoneyText(ui::LeadingAmount(text) + static_cast<double>(amount));
  };
  sundries.tax1 = add(sundries.tax1, sale.tax1);
  sundries.tax2 = add(sundries.tax2, sale.tax2);
  sundries.subTotal = add(sundries.subTotal, sale.subTotal);
  sundries.total += sale.total;
}

}  // namespace

void Rental(store::Shop& shop, RateType rate, std::optional<store::MemberNumber> chosen,
            const RentalHooks& hooks) {
  // A terminal takes the main PC's prices as they are now.
  if (hooks.records && !hooks.records->RefreshSettings()) return;
  if (!(hooks.chooseMember ? hooks.chooseMember(shop, chosen) : ChooseMember(shop, chosen))) return;
  const store::ConfigRecord settings = store::SettingsSnapshot(shop);
  MemberRecord& m = shop.currentMember;
  if (settings.Option(store::option::kPinRental) != 0) {
    auto pin = shop.ui.Prompt("Enter PIN", "");
    if (!pin || *pin != m.pin.View()) return;
  }
  RentalTransaction t;
  t.rate = rate;
  t.records = hooks.records;
  for (int s = 0; s < kLoanSlots; ++s) t.loanSnapshot[static_cast<std::size_t>(s)] = m.onLoan[s];
  if (!CheckCard(shop)) return;
  t.balanceBefore = m.balance;
  if (m.balance > 0) {
    if (hooks.records && hooks.records->Remote()) {
      // A terminal has no operation for a payment apart from a rental: the debt stays on the
      // account, for the main PC to settle.
      shop.ui.Message(ui::Format("Owed: %.2f  (settle at the main PC)", store::AsDouble(m.balance)),
                      "Arrears");
    } else if (!SettleArrears(shop, t)) {
      return;
    }
  }

  ui::Form form = RentalForm(shop, t);
  const bool autoOffer = settings.Setting(store::setting::kAutoOfferItem) == 0;
  // Adds one item; true when the entry finished the form. With the automatic offer the next
  // item is asked for once the form shows this one.
  auto addItem = [&](ui::Form& f, bool free) {
    const AddResult r = AddItem(shop, t, f, free);
    if (r == AddResult::Finish) {
      t.finished = true;
      return true;
    }
    f.actionDue = autoOffer && r == AddResult::Added;
    return false;
  };
  // "Automatically offer item on rental" asks for the first item as soon as the form is shown.
  form.action = [&](ui::Form& f) { return addItem(f, false); };
  form.actionDue = autoOffer;
  form.onButton = [&](ui::Form& f, const ui::Button& b) {
    if (b.id == "item" || b.id == "free") return addItem(f, b.id == "free");
    if (b.id == "finish" || b.id == "ok") {
      t.finished = true;
      return true;
    }
    if (b.id == "amend") {
      auto typed = ReadMoneyEntry(ui::Typed(f, "total"));
      const Money total =
          typed && *typed >= 0 ? static_cast<Money>(*typed) : m.transactionTotal.Get();
      return AmendTotal(shop, t, total) != Amendment::Unchanged;
    }
    if (b.id == "retail") {
      auto sale = hooks.retail ? hooks.retail(shop) : stock::RetailInRental(shop);
      if (sale) AddSale(t.sundries, *sale);
      return false;
    }
    if (b.id == "help") {
      if (hooks.openHelp) hooks.openHelp();
      return false;
    }
    return true;  // "Cancel"
  };
  form.onEdit = [&](ui::Form& f, ui::Field& field) {
    if (field.id == "subTotal") {
      RecomputeTaxes(store::SettingsSnapshot(shop), f);
    } else if (field.id == "days" && t.rate != RateType::DayReturn) {
      if (auto days = DaysFieldValue(ui::Typed(f, "days"))) {
        const ui::LocalTime now = shop.clock.Now();
        f["due"].text = DueText(
            DueStampAfter(ExtendForClosedDay(store::SettingsSnapshot(shop), *days, now), now));
      }
    }
  };

  shop.ui.Run(form);
  t.totals = FormTotals(form);
  if (t.finished || t.amended)
    CommitRental(shop, t);
  else
    AbandonRental(shop, t);
}

void RentByTelephone(store::Shop& shop, const RentalHooks& hooks) {
  const store::MemberNumber number = members::FindByTelephone(shop, false);
  if (number != 0) Rental(shop, RateType::Normal, number, hooks);
}

}  // namespace kv::counter
