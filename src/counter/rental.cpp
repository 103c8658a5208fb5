#include "counter/rental.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "counter/commit_writes.h"
#include "counter/loan_records.h"
#include "counter/payments.h"
#include "counter/receipts.h"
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
bool ReadHeldTitles(store::Shop& shop, const MemberRecord& m, std::vector<std::string>& lines) {
  DataLock lock(shop.dataMutex);
  auto reader = store::FilmSlotReader::Open(lock, shop);
  for (int s = 0; s < kLoanSlots; ++s) {
    const store::ItemNumber item = m.onLoan[s];
    if (item == 0) continue;
    FilmRecord film{};
    auto slot = store::FindFilmSlot(lock, shop, item);
    if (slot && reader && !reader->Read(*slot, film)) return false;
    lines.push_back(ui::Format("%lld, %s", AsLongLong(item), film.title.Str().c_str()));
  }
  return reader.has_value();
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
    if (!ReadHeldTitles(shop, m, held)) shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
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

enum class Scan { Found, End, NotPresent, ReadFailed };

// The next item from `slot` on that is not on loan and that `match` accepts, in record order.
template <typename Match>
Scan NextItem(store::Shop& shop, std::string_view pattern, std::int64_t& slot, FilmRecord& found,
              Match match) {
  DataLock lock(shop.dataMutex);
  auto reader = store::FilmSlotReader::Open(lock, shop);
  if (!reader) return Scan::NotPresent;
  FilmRecord r;
  for (auto next = store::NextTitleCandidate(lock, shop, pattern, slot); next;
       next = store::NextTitleCandidate(lock, shop, pattern, *next + 1)) {
    const std::int64_t s = *next;
    bool failed = false;
    const bool read =
        store::MatchTitleRule(shop, pattern, s, r, [&](std::int64_t at, FilmRecord& rec) {
          if (reader->Read(at, rec)) return true;
          failed = true;
          return false;
        });
    if (failed) return Scan::ReadFailed;
    if (read && r.number > 0 && r.onLoanTo == 0 && match(r)) {
      slot = s;
      found = r;
      return Scan::Found;
    }
  }
  return Scan::End;
}

void ReportScan(store::Shop& shop, Scan scan) {
  if (scan == Scan::NotPresent) shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
  if (scan == Scan::ReadFailed) shop.ui.Message("Film.dat", ui::kProblem);
}

// The title search of "Film number:": offers each match until one is taken. 0 when none is.
store::ItemNumber TitleSearch(store::Shop& shop, const std::string& entry) {
  const std::string pattern = entry.size() < 2 ? entry + std::string(2 - entry.size(), '?') : entry;
  auto matches = [&pattern](const FilmRecord& f) {
    return store::MatchPattern(pattern, f.title.data, sizeof f.title.data);
  };
  for (std::int64_t slot = 0;; ++slot) {
    FilmRecord found;
    const Scan scan = NextItem(shop, pattern, slot, found, matches);
    if (scan == Scan::End) {
      shop.ui.Message("No match found", "Finished");
      return 0;
    }
    if (scan != Scan::Found) {
      ReportScan(shop, scan);
      return 0;
    }
    const ui::Answer a = shop.ui.Ask(ItemText(found), "Search: Yes to accept, No to continue",
                                     ui::Buttons::YesNoCancel);
    if (a == ui::Answer::Yes) return found.number;
    if (a != ui::Answer::No) return 0;
  }
}

// The item on loan: offers the first copy in stock whose title begins with its whole title.
void OfferAlternative(store::Shop& shop, const FilmRecord& loaned) {
  const std::string title = loaned.title.Str();
  std::int64_t slot = 0;
  FilmRecord found;
  const Scan scan = NextItem(shop, title, slot, found, [&title](const FilmRecord& f) {
    return f.title.View().starts_with(title);
  });
  if (scan == Scan::Found)
    shop.ui.Message("Alternative: " + ItemText(found), "Rental item is on loan");
  else if (scan == Scan::End)
    shop.ui.Message("Film is on loan", ui::kProblem);
  else
    ReportScan(shop, scan);
}

bool PreviouslyRented(const MemberRecord& m, store::ItemNumber item) {
  for (int i = 0; i < 10; ++i)
    if (m.lastItems[i] == item || m.previousItems[i] == item) return true;
  return false;
}

}  // namespace

AddResult AddItem(store::Shop& shop, RentalTransaction& t, ui::Form& form, bool free) {
  MemberRecord& m = shop.currentMember;
  const int s = FirstFreeSlot(m);
  if (s >= kLoanSlots) {
    shop.ui.Message("TOTAL REACHED", "LIMIT OF 10 FILMS");
    return AddResult::NotAdded;
  }
  store::ItemNumber number = 0;
  std::string title;
  switch (ReadItemEntry(shop.ui.Prompt("Film number:", ""), number, title)) {
    case Entry::Cancelled:
    case Entry::Ignored:
      return AddResult::NotAdded;
    case Entry::Finish:
      return AddResult::Finish;
    case Entry::Title:
      number = TitleSearch(shop, title);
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

  enum class Read { Found, Absent, NotPresent, Failed } read = Read::Absent;
  FilmRecord item;
  {
    DataLock lock(shop.dataMutex);
    if (auto slot = store::FindFilmSlot(lock, shop, number)) {
      if (!store::FileExists(shop.files, shop.dataDir, store::kFilmFile))
        read = Read::NotPresent;
      else
        read = store::ReadFilmSlot(lock, shop, *slot, item) ? Read::Found : Read::Failed;
    }
  }
  switch (read) {
    case Read::Absent:
      shop.ui.Message(ui::Format("Film %lld does not exist", AsLongLong(number)), ui::kProblem);
      return AddResult::NotAdded;
    case Read::NotPresent:
      shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
      return AddResult::NotAdded;
    case Read::Failed:
      shop.ui.Message("Film.dat", ui::kProblem);
      return AddResult::NotAdded;
    case Read::Found:
      break;
  }
  if (item.onLoanTo != 0) {
    OfferAlternative(shop, item);
    return AddResult::NotAdded;
  }
  if (PreviouslyRented(m, number) &&
      shop.ui.Ask("Continue?", "Member has previously rented this item.", ui::Buttons::OkCancel) !=
          ui::Answer::Ok)
    return AddResult::NotAdded;

  const store::ConfigRecord config = store::SettingsSnapshot(shop);
  const ui::LocalTime now = shop.clock.Now();
  const int k = 1 + NewSlotCount(t);
  const std::string daysField = ui::Typed(form, "days");

  // The price.
  const bool offer = IsOffer(t.rate);
  const bool credit = !free && !offer && CoveredByCredits(m.rentalCredits, k);
  double running = m.transactionTotal;
  if (!offer && !free) {
    if (store::TaxesSet(config)) running = ui::LeadingAmount(ui::Typed(form, "subTotal"));
    running = ItemCharge(config, shop.blanketPrices, t.rate, item, k, daysField, t.carriedDays,
                         static_cast<Money>(running), {free, m.rentalCredits});
  }
  if (credit) {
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

  m.onLoan[s] = number;
  t.newSlot[static_cast<std::size_t>(s)] = true;
  t.freeSlot[static_cast<std::size_t>(s)] = free;
  t.itemTexts.push_back(ItemText(item));
  const int line = t.onLoanCount + t.added;
  if (line < kLoanSlots) form[LineId(line)].text = t.itemTexts.back();
  t.added += 1;

  if (!offer && !free && !credit) form["subTotal"].text = MoneyText(running);
  RecomputeTaxes(config, form);
  m.transactionTotal = static_cast<float>(ui::LeadingAmount(form["total"].text));
  t.recordedTotal = form["total"].text;
  return AddResult::Added;
}

// --- commit and abandon --------------------------------------------------------------------------

namespace {

enum class Check { Unchanged, Changed, NotPresent, Failed };

// The member on file and the rental's new items against what the rental began with: the member's
// slot and the items as read for the commit.
struct CommitFiles {
  std::int64_t memberSlot = 0;
  std::vector<HeldItem> items;
  std::vector<int> loanSlots;  // the member's slot of each item
};

Check CheckNothingMoved(const DataLock& lock, store::Shop& shop, const RentalTransaction& t,
                        CommitFiles& files) REQUIRES(shop.dataMutex) {
  const MemberRecord& m = shop.currentMember;
  auto slot = store::FindMemberSlot(lock, shop, m.number);
  if (!slot) return Check::Changed;
  files.memberSlot = *slot;
  MemberRecord stored;
  if (!store::FileExists(shop.files, shop.dataDir, store::kMemberFile)) return Check::NotPresent;
  if (!store::ReadMemberSlot(lock, shop, *slot, stored)) return Check::Failed;
  for (int s = 0; s < kLoanSlots; ++s)
    if (stored.onLoan[s] != t.loanSnapshot[static_cast<std::size_t>(s)]) return Check::Changed;

  if (!store::FileExists(shop.files, shop.dataDir, store::kFilmFile)) return Check::NotPresent;
  files.items.clear();
  files.loanSlots.clear();
  for (int s = 0; s < kLoanSlots; ++s) {
    if (!t.newSlot[static_cast<std::size_t>(s)]) continue;
    auto filmSlot = store::FindFilmSlot(lock, shop, m.onLoan[s]);
    if (!filmSlot) return Check::Changed;  // deleted meanwhile
    FilmRecord film;
    if (!store::ReadFilmSlot(lock, shop, *filmSlot, film)) return Check::Failed;
    if (film.onLoanTo != 0) return Check::Changed;
    files.items.push_back(HeldItem{*filmSlot, film, 0});
    files.loanSlots.push_back(s);
  }
  return Check::Unchanged;
}

// Shows why a check failed; the rental is then abandoned.
void ReportCheck(store::Shop& shop, Check check) {
  switch (check) {
    case Check::Changed:
      shop.ui.Beep();
      shop.ui.Message(kUpdateByClient, ui::kProblem);
      break;
    case Check::NotPresent:
      shop.ui.Message(store::FileExists(shop.files, shop.dataDir, store::kMemberFile)
                          ? store::kFilmNotPresent
                          : store::kMemberNotPresent,
                      ui::kFatalError);
      break;
    case Check::Failed:
      shop.ui.Message("Member.dat", ui::kProblem);
      break;
    case Check::Unchanged:
      break;
  }
}

// The "Rental" entry of the log, up to and including the item lines.
std::string RentalEntryHead(const ui::LocalTime& now, std::int64_t rentalNumber,
                            const MemberRecord& m) {
  return store::LogHead(now) + ui::Format("  Rental: %lld", AsLongLong(rentalNumber)) +
         ui::Format("\r\nMember %lld %s", AsLongLong(m.number), m.lastName.Str().c_str());
}

std::string RentalEntryTail(const DataLock& lock, const store::Shop& shop,
                            const RentalTransaction& t, const MemberRecord& m, double takingsToday)
    REQUIRES(shop.dataMutex) {
  std::string e;
  const double after = store::AsDouble(m.balance);
  if (t.balanceBefore != 0 || after != 0)
    e += ui::Format("\r\nOwed before: %.2f, After: %.2f", static_cast<double>(t.balanceBefore),
                    after);
  if (t.balanceBefore != 0)
    e += ui::Format("\r\n%s Paid: %.2f", t.arrearsText.c_str(), static_cast<double>(t.arrearsPaid));
  if (t.reasonText.empty() || t.reasonText.front() != ' ') e += "\r\nReason: " + t.reasonText;
  const double total = store::AsDouble(m.transactionTotal), previous = t.previousValue;
  if (previous > 0)
    e += ui::Format("\r\nPrevious rental(s): %.2f, Transaction cost: %.2f", previous,
                    total - previous);
  else
    e += ui::Format("\r\nTransaction cost: %.2f", total);
  e += ui::Format("    Today's takings: %.2f", takingsToday);
  e += "\r\n" + store::OperatorLine(lock, shop);
  return e;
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
  // A first look before the credit settlement asks anything; it is repeated with the writes.
  {
    CommitFiles files;
    Check check;
    {
      DataLock lock(shop.dataMutex);
      check = CheckNothingMoved(lock, shop, t, files);
    }
    if (check != Check::Unchanged) {
      ReportCheck(shop, check);
      AbandonRental(shop, t);
      return false;
    }
  }

  m.totalRented += n;
  // Only the items the credits paid for use them up, as the form counted them down; an offer
  // or a free item costs the member no credit.
  if (m.rentalCredits > 0)
    m.rentalCredits = m.rentalCredits < t.creditsUsed ? 0 : m.rentalCredits - t.creditsUsed;

  double running = m.transactionTotal;
  if (!t.amended) {
    if (t.totals.total != t.recordedTotal) {
      // A Total typed on the form counts when it reads as an amount of 0 or more.
      if (auto typed = ReadMoneyEntry(t.totals.total); typed && *typed >= 0) {
        running = *typed;
        t.reasonText = "Total amended on main dialog";
      }
    }
    t.takings = running;
    m.transactionTotal = static_cast<float>(running + t.previousValue);
    if (m.balance < 0 && running != 0 && !SettleCredit(shop, t, static_cast<Money>(running))) {
      AbandonRental(shop, t);
      return false;
    }
  } else {
    m.transactionTotal = static_cast<float>(static_cast<double>(t.amendedValue) + t.previousValue);
  }

  const ui::LocalTime now = shop.clock.Now();
  m.lastUsed = store::MakeTimeStamp(now);
  m.transactionOpen = 2;

  // One holding of the lock from the last check to the last write, so no terminal's commit
  // can slip in between.
  enum class Outcome { Committed, Moved, WriteFailed, LogFailed } outcome = Outcome::Committed;
  Check check = Check::Unchanged;
  {
    DataLock lock(shop.dataMutex);
    CommitFiles files;
    check = CheckNothingMoved(lock, shop, t, files);
    if (check != Check::Unchanged) {
      outcome = Outcome::Moved;
    } else {
      store::ConfigRecord config = shop.config;
      const std::int64_t rentalNumber = config.rentalsLog[0] + 1;
      config.transactionNumber += 1;
      std::string entry = RentalEntryHead(now, rentalNumber, m);
      MemberRecord updated = m;
      for (std::size_t i = 0; i < files.items.size(); ++i) {
        HeldItem& h = files.items[i];
        const auto s = static_cast<std::size_t>(files.loanSlots[i]);
        ItemRental rental;
        rental.rented = std::string(m.onLoanRented[s].View());
        rental.due = std::string(m.onLoanDue[s].View());
        rental.dayReturn = t.rate == RateType::DayReturn;
        rental.offer = OfferNumber(t.rate);
        const std::int64_t price =
            rental.dayReturn ? config.dayReturnPrice.Get() : config.BandPrice(h.after.chargeBand);
        rental.revenue =
            t.freeSlot[s] ? 0.0f : static_cast<float>(static_cast<double>(price) * 0.01);
        RecordItemRental(config, updated, h.after, rental, now);
        entry +=
            ui::Format("\r\n%lld  %s", AsLongLong(h.after.number), h.after.title.Str().c_str());
      }
      config.takingsToday += static_cast<float>(t.takings);
      entry += RentalEntryTail(lock, shop, t, updated, store::AsDouble(config.takingsToday));
      // The items, the member, the figures and the log entry reach the disk together. A commit
      // whose sync failed is the shop's all the same and goes out with the SaveConfig below.
      const store::CommitResult result = CommitLoans(
          lock, shop, files.items, HeldMember{files.memberSlot, updated}, config, std::move(entry));
      if (result == store::CommitResult::NotWritten) {
        outcome = Outcome::WriteFailed;
      } else if (result == store::CommitResult::LogNotWritten) {
        outcome = Outcome::LogFailed;
      } else {
        m = updated;
      }
    }
  }
  switch (outcome) {
    case Outcome::Moved:
      ReportCheck(shop, check);
      AbandonRental(shop, t);
      return false;
    case Outcome::WriteFailed:
      // Nothing was written: the rental did not happen.
      shop.ui.Message("Film.dat", ui::kProblem);
      AbandonRental(shop, t);
      return false;
    case Outcome::LogFailed:
      // Nothing was written either: a rental is not made without its log entry.
      shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
      AbandonRental(shop, t);
      return false;
    case Outcome::Committed:
      break;
  }

  const store::ConfigRecord config = store::SettingsSnapshot(shop);
  if (config.Setting(store::setting::kCashTenderedDialog) == 0 && t.tenderAmount >= 0) {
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

  shop.ui.Panel(ui::Format("%d:%02d Rental by %lld, %s", now.hour, now.minute, AsLongLong(m.number),
                           m.lastName.Str().c_str()));
  shop.ui.Panel(ui::Format("Cost: %.2f", store::AsDouble(m.transactionTotal) - t.previousValue));
  for (const std::string& text : t.itemTexts) shop.ui.Panel("Film: " + text);
  shop.ui.Panel("  ");

  bool saved;
  {
    DataLock lock(shop.dataMutex);
    saved = store::SaveConfig(lock, shop);
  }
  if (!saved) shop.ui.Message("KV.CFG", ui::kProblem);
  return true;
}

void AbandonRental(store::Shop& shop, const RentalTransaction& t) {
  const store::MemberNumber number = shop.currentMember.number;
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
  if (!ChooseMember(shop, chosen)) return;
  const store::ConfigRecord settings = store::SettingsSnapshot(shop);
  MemberRecord& m = shop.currentMember;
  if (settings.Option(store::option::kPinRental) != 0) {
    auto pin = shop.ui.Prompt("Enter PIN", "");
    if (!pin || *pin != m.pin.View()) return;
  }
  RentalTransaction t;
  t.rate = rate;
  for (int s = 0; s < kLoanSlots; ++s) t.loanSnapshot[static_cast<std::size_t>(s)] = m.onLoan[s];
  if (!CheckCard(shop)) return;
  t.balanceBefore = m.balance;
  if (m.balance > 0 && !SettleArrears(shop, t)) return;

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
