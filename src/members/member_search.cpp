/*
 * Finds a member by number, name or telephone, makes it the shop's current member, and builds the
 * Investigate report. FindMember sends a number to FindByNumber and a name to a list of matches or
 * a form offering them in turn, as the settings say. A result of 0 means no member was settled on.
 * The data lock is held while files are read and released before anything is shown, so a search
 * continued after a question keeps a slot number and opens a new reader.
 */
#include "members/member_search.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "members/member_display.h"
#include "store/file_names.h"
#include "store/record_files.h"
#include "store/settings_entry.h"
#include "store/slot_reader.h"
#include "store/tax.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::members {

using store::DataLock;
using store::MemberNumber;
using store::MemberRecord;

namespace {

constexpr std::string_view kNoMatch = "No match found";
constexpr std::string_view kFinished = "Finished";

// Lines the "Please select" list holds.
constexpr std::size_t kSelectLimit = 32767;

// --- find by number ---------------------------------------------------------------------

MemberNumber FindByNumber(store::Shop& shop, MemberNumber number, bool display) {
  // Returns 0 without a message here and when the index lacks the number, so the caller decides
  // what to say; file trouble is reported in this function.
  if (number < 1) return 0;
  enum class Read { Found, Absent, NotPresent, Failed } read = Read::Absent;
  MemberRecord record;
  {
    DataLock lock(shop.dataMutex);
    if (auto slot = store::FindMemberSlot(lock, shop, number)) {
      auto reader = store::MemberSlotReader::Open(lock, shop);
      if (!reader)
        read = Read::NotPresent;
      else
        read = reader->Read(*slot, record) ? Read::Found : Read::Failed;
    }
  }
  switch (read) {
    case Read::Absent:
      return 0;
    case Read::NotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      return 0;
    case Read::Failed:
      shop.ui.Message("Not able to read member.dat", ui::kProblem);
      return 0;
    case Read::Found:
      break;
  }
  // Set only after the record has been read whole, so a failed search leaves the earlier current
  // member in place. ShowMember gets just the shop, so this must come before it.
  shop.currentMember = record;
  if (display) ShowMember(shop);
  return number;
}

// --- name search ------------------------------------------------------------------------

// The name rule for a live member, with the record read into `record`.
bool IsMatch(const DataLock& lock, const store::Shop& shop, const NameRequest& request,
             std::int64_t slot, store::MemberSlotReader& reader, MemberRecord& record,
             bool& readFailed) REQUIRES(shop.dataMutex) {
  // The match reads the record, so the number can be tested only after it; a deleted slot holds -1
  // and is turned down. On false, `readFailed` tells a failed read from a plain mismatch.
  return store::MatchNamePattern(lock, shop, request.last, request.first, slot, reader, record,
                                 readFailed) &&
         record.number.Get() > 0;
}

enum class Scan { Found, End, NotPresent, ReadFailed };

// The next member from `slot` on whose name matches, in slot order. The name index picks the
// slots whose last name matches; only those are read.
Scan NextNameMatch(const DataLock& lock, const store::Shop& shop, const NameRequest& request,
                   std::int64_t& slot, MemberRecord& found) REQUIRES(shop.dataMutex) {
  auto reader = store::MemberSlotReader::Open(lock, shop);
  if (!reader) return Scan::NotPresent;
  MemberRecord r;
  // `slot` itself is the first candidate, so a caller going on after a match passes its slot + 1.
  // `slot` and `found` are changed only when there is a match.
  for (auto s = store::NextNameCandidate(lock, shop, request.last, slot); s;
       s = store::NextNameCandidate(lock, shop, request.last, *s + 1)) {
    bool failed = false;
    if (IsMatch(lock, shop, request, *s, *reader, r, failed)) {
      slot = *s;
      found = r;
      return Scan::Found;
    }
    // A read failure ends the scan instead of passing over the slot, so the clerk is not told that
    // there was no match.
    if (failed) return Scan::ReadFailed;
  }
  return Scan::End;
}

// Fills the fields by id, for the first match and again after each Next, so the form must already
// hold these ids.
void FillFindDisplay(ui::Form& form, const MemberRecord& m) {
  FillNameAndAddress(form, m);
  SetText(form, "telephone", m.telephone1.Str());
  SetText(form, "category", std::to_string(m.category.Get()));
  SetText(form, "comment", m.comment.Str());
  SetText(form, "creditCard", m.creditCard.Str());
  SetText(form, "totalRented", std::to_string(m.totalRented.Get()));
  SetText(form, "dateOfBirth", m.dateOfBirth.Str());
  SetText(form, "joinDate", m.joinDate.Str());
  SetText(form, "lastUsed", StampText(m.lastUsed.View()));
  SetText(form, "lastReturned", StampText(m.lastReturned.View()));
  SetText(form, "lastItems", TenNumbers(m.lastItems));
  SetText(form, "balance", store::MoneyText(m.balance));
  SetText(form, "transactionOpen", m.transactionOpen.Get() != 0 ? "Yes" : "No");
}

ui::Form FindDisplayForm(const MemberRecord& member) {
  ui::Form form;
  form.id = "FINDMEMBER";
  form.caption = "FIND MEMBER";
  // Who and where on the left, the account on the right, the items rented last under both.
  const char* fields[][2] = {
      {"number", "Number"},
      {"name", "Name"},
      {"road", "Road"},
      {"town", "Town"},
      {"state", "State"},
      {"postCode", "Zip / Post"},
      {"telephone", "Telephone"},
      {"dateOfBirth", "Date of birth"},
      {"joinDate", "Join date"},
      {"category", "Category"},
      {"comment", "Comment"},
      {"creditCard", "Credit card"},
      {"totalRented", "Total rented"},
      {"lastUsed", "Last used"},
      {"lastReturned", "Last returned"},
      {"balance", "Owed / Credit"},
      {"transactionOpen", "Transaction open"},
      {"lastItems", "Last items rented"},
  };
  // The order of the table is the order on the form: `category` opens the second column and
  // `lastItems` goes under both.
  for (const auto& f : fields) {
    ui::Field& field = form.Add(ui::DisplayField(f[0], f[1]));
    if (field.id == "category") field.place = ui::Place::NewColumn;
    if (field.id == "lastItems") field.place = ui::Place::BelowColumns;
  }
  form.AddOkCancel();
  form.AddButton("next", "Next");
  FillFindDisplay(form, member);
  return form;
}

// Reports a scan that did not find a match; `next` tells the messages of "Next" apart.
void ReportScan(store::Shop& shop, Scan scan, bool next) {
  switch (scan) {
    case Scan::End:
      shop.ui.Message(kNoMatch, kFinished);
      break;
    case Scan::NotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      break;
    case Scan::ReadFailed:
      shop.ui.Message(next ? "Member.dat" : "member.dat", ui::kProblem);
      break;
    case Scan::Found:
      break;
  }
}

// NextNameMatch under its own holding of the lock, which ends before anything is shown.
Scan LockedNextNameMatch(store::Shop& shop, const NameRequest& request, std::int64_t& slot,
                         MemberRecord& found) {
  DataLock lock(shop.dataMutex);
  return NextNameMatch(lock, shop, request, slot, found);
}

// Offers the matches one at a time on the FIND MEMBER display, in slot order.
MemberNumber OneAtATime(store::Shop& shop, const NameRequest& request) {
  std::int64_t slot = 0;
  MemberRecord shown;
  const Scan scan = LockedNextNameMatch(shop, request, slot, shown);
  if (scan != Scan::Found) {
    ReportScan(shop, scan, false);
    return 0;
  }
  ui::Form form = FindDisplayForm(shown);
  bool ended = false;
  // The handler works on `slot`, `shown` and `ended` by reference; they outlive it because Run is
  // called below in the same function. After a new match it returns false, and the form goes on
  // with the new member.
  form.onButton = [&](ui::Form& f, const ui::Button& b) {
    if (b.id != "next") return true;
    // Searches from a copy, so `slot` and `shown` move on together and only when another match
    // exists.
    std::int64_t from = slot + 1;
    MemberRecord next;
    const Scan s = LockedNextNameMatch(shop, request, from, next);
    if (s != Scan::Found) {
      ReportScan(shop, s, true);
      ended = true;
      return true;
    }
    slot = from;
    shown = next;
    FillFindDisplay(f, shown);
    return false;
  };
  const std::string button = shop.ui.Run(form);
  if (ended || button != "ok") return 0;
  shop.currentMember = shown;
  return shown.number;
}

// Lists every match at once in number order and looks the chosen one up by number.
MemberNumber ListNameSearch(store::Shop& shop, const NameRequest& request, bool display) {
  // The number is kept beside the text because sorting must go by value: as text, "10" would come
  // before "9".
  std::vector<std::pair<MemberNumber, std::string>> found;
  bool present = true, readFailed = false, full = false;
  {
    DataLock lock(shop.dataMutex);
    auto reader = store::MemberSlotReader::Open(lock, shop);
    present = reader.has_value();
    MemberRecord r;
    // Without a reader there are no candidates, so the loop below does not touch the empty
    // `reader`.
    const std::vector<std::int64_t> slots =
        present ? store::NameCandidates(lock, shop, request.last) : std::vector<std::int64_t>{};
    for (const std::int64_t slot : slots) {
      bool failed = false;
      if (!IsMatch(lock, shop, request, slot, *reader, r, failed)) {
        // A plain mismatch goes on; a failed read stops the search but keeps the matches collected
        // so far, which are still offered.
        if (!failed) continue;
        readFailed = true;
        break;
      }
      found.emplace_back(r.number, ui::Format("%lld %s %s %s,  %s", ui::AsLongLong(r.number),
                                              r.title.Str().c_str(), r.firstName.Str().c_str(),
                                              r.lastName.Str().c_str(), r.road.Str().c_str()));
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Cut after the sort, so the highest numbers are the ones left out.
  if (found.size() > kSelectLimit) {
    full = true;
    found.resize(kSelectLimit);
  }
  std::vector<std::string> lines;
  lines.reserve(found.size());
  for (auto& [number, line] : found) lines.push_back(std::move(line));
  if (!present) {
    shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
    return 0;
  }
  if (readFailed) shop.ui.Message("member.dat", ui::kProblem);
  if (full) shop.ui.Message("Out of space", ui::kProblem);
  if (lines.empty()) {
    // After a failed read the clerk has already had a message, and "no match" would not be known
    // to be true.
    if (!readFailed) shop.ui.Message(kNoMatch, kFinished);
    return 0;
  }
  auto chosen = shop.ui.Select("Please select", lines, 0);
  if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= lines.size()) return 0;
  // The line begins with the member's number, which is read back from it. The record is fetched
  // anew because it may have changed, or gone, while the list was open.
  return FindByNumber(shop, ui::LeadingNumber(lines[static_cast<std::size_t>(*chosen)]), display);
}

MemberNumber FindByName(store::Shop& shop, const NameRequest& request, bool display) {
  // A first name alone is not enough to search on.
  if (request.last.empty()) return 0;
  if (store::SettingsSnapshot(shop).MemberListBox()) return ListNameSearch(shop, request, display);
  return OneAtATime(shop, request);
}

}  // namespace

MemberNumber FindMember(store::Shop& shop, const MemberRequest& request, bool display) {
  if (const auto* number = std::get_if<MemberNumber>(&request))
    return FindByNumber(shop, *number, display);
  if (const auto* name = std::get_if<NameRequest>(&request))
    return FindByName(shop, *name, display);
  // Reached when the request holds neither a number nor a name. What is typed here is taken as a
  // name, even if it is digits.
  auto answer = shop.ui.NamePrompt("Find member", "Name");
  if (!answer) return 0;
  return FindByName(shop, NameRequest{answer->main, answer->first}, display);
}

MemberRequest ReadMemberEntry(const ui::NameAnswer& answer, bool findRange) {
  const std::int64_t n = ui::LeadingNumber(answer.main);
  // With `findRange` a number above kMaxRecordNumber is taken as name text instead; without it
  // each number from 1 up is a member number. So "25" asks for member 25 and "Smith" for a name.
  if (n >= 1 && (!findRange || n <= store::kMaxRecordNumber)) return MemberNumber{n};
  return NameRequest{answer.main.substr(0, ui::kNameMainLimit),
                     answer.first.substr(0, ui::kNameFirstLimit)};
}

MemberNumber AskMember(store::Shop& shop, std::string_view caption, std::string_view groupLabel) {
  auto answer = shop.ui.NamePrompt(caption, groupLabel);
  if (!answer) return 0;
  return FindMember(shop, ReadMemberEntry(*answer), false);
}

MemberNumber FindMemberCommand(store::Shop& shop) {
  auto answer = shop.ui.NamePrompt("Find member", "Number / last name / fragment");
  if (!answer) return 0;
  return FindMember(shop, ReadMemberEntry(*answer, true), true);
}

// --- telephone --------------------------------------------------------------------------

void FindByTelephone(store::Shop& shop) {
  FindByTelephone(shop, true);
}

MemberNumber FindByTelephone(store::Shop& shop, bool display) {
  auto entry = shop.ui.Prompt("Enter telephone number", "");
  if (!entry || entry->empty()) return 0;
  if (entry->size() > 19) {
    shop.ui.Message("Limit 19 characters", ui::kProblem);
    return 0;
  }
  return FindByTelephone(shop, *entry, display);
}

MemberNumber FindByTelephone(store::Shop& shop, std::string_view entry, bool display) {
  // An empty entry would be found in each telephone number, so it has to be refused before the
  // search.
  if (entry.empty()) return 0;
  std::int64_t slot = 0;
  for (;;) {
    Scan scan = Scan::End;
    MemberRecord match;
    {
      DataLock lock(shop.dataMutex);
      auto reader = store::MemberSlotReader::Open(lock, shop);
      if (!reader) scan = Scan::NotPresent;
      // Read on until a record holds the entry in either telephone.
      else if (!reader->ForEach(slot, [&](std::int64_t s, const MemberRecord& r) {
                 // Returning true reads on; a record is passed over when deleted or when neither
                 // telephone contains the entry anywhere, so "555" finds "01555 20".
                 if (r.number.Get() < 1 ||
                     (r.telephone1.View().find(entry) == std::string_view::npos &&
                      r.telephone2.View().find(entry) == std::string_view::npos))
                   return true;
                 match = r;
                 scan = Scan::Found;
                 // The next round starts after this slot, so answering No does not bring up the
                 // same member again.
                 slot = s + 1;
                 return false;
               }))
        scan = Scan::ReadFailed;
    }
    if (scan == Scan::NotPresent) {
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      return 0;
    }
    if (scan == Scan::ReadFailed) {
      shop.ui.Message("Member.dat", ui::kProblem);
      return 0;
    }
    if (scan == Scan::End) {
      shop.ui.Message(kNoMatch, kFinished);
      return 0;
    }
    // Shows the telephone that holds the entry, the first one if both do.
    const std::string_view tel = match.telephone1.View().find(entry) != std::string_view::npos
                                     ? match.telephone1.View()
                                     : match.telephone2.View();
    const ui::Answer answer =
        shop.ui.Ask(ui::Format("%lld, %s: %s", ui::AsLongLong(match.number),
                               match.lastName.Str().c_str(), std::string(tel).c_str()),
                    "Search: No to continue", ui::Buttons::YesNoCancel);
    if (answer == ui::Answer::No) continue;
    // Yes and Cancel both make the member shown current, but Yes alone returns its number.
    shop.currentMember = match;
    if (answer != ui::Answer::Yes) return 0;
    if (display) ShowMember(shop);
    return match.number;
  }
}

// --- investigate ------------------------------------------------------------------------

namespace {

// A time stamp with a blank between its time and its date.
std::string SpacedStamp(std::string_view stamp) {
  // "10:3005/03/2023" becomes "10:30 05/03/2023"; a text of five characters or fewer, such as
  // "NEW", is returned as it is.
  if (stamp.size() <= 5) return std::string(stamp);
  return std::string(stamp.substr(0, 5)) + " " + std::string(stamp.substr(5));
}

// Characters 5-14 of a stamp, when it is longer than 4 characters.
std::string StampDate(std::string_view stamp) {
  // substr throws when its start is past the end, which the length test rules out; a stamp of
  // exactly 5 characters gives an empty date.
  return stamp.size() > 4 ? std::string(stamp.substr(5, 10)) : std::string();
}

// A read-only list: the clerk opens it to read every line, but cannot change it.
ui::Field ChoiceList(std::string id, std::string label, std::string group,
                     std::vector<std::string> lines) {
  ui::Field f = ui::DisplayField(std::move(id), std::move(label), std::move(group));
  f.kind = ui::FieldKind::DropDown;
  f.width = 30;
  f.choices = std::move(lines);
  f.choice = f.choices.empty() ? -1 : 0;
  return f;
}

struct Investigation {
  std::vector<std::string> sameName, sameRoad, sameTelephone, sameJoinDate, previousRentals;
  // One index serves all three arrays: a row is one rental, with its item and title and its two
  // dates.
  std::string recent[4], rented[4], returned[4];
  std::vector<std::string> messages[2];  // text, caption
  // Fills both halves of `messages` together, so that the same index gives a text and its caption.
  // The messages wait here because the gatherers run under the lock.
  void Problem(std::string_view text, std::string_view caption) {
    messages[0].emplace_back(text);
    messages[1].emplace_back(caption);
  }
};

void GatherRecentRentals(const DataLock& lock, const store::Shop& shop, const MemberRecord& m,
                         Investigation& out) REQUIRES(shop.dataMutex) {
  bool reported = false;
  // Walks entries 9 to 6 downwards and puts entry 9 in row 3 and entry 6 in row 0. A 0 ends the
  // walk, and the rows not reached stay blank.
  for (int entry = 9; entry >= 6; --entry) {
    const store::ItemNumber item = m.lastItems[entry];
    if (item == 0) break;
    auto slot = store::FindFilmSlot(lock, shop, item);
    // An item no longer in the film index is passed over and its row stays blank.
    if (!slot) continue;
    store::FilmRecord film;
    if (!store::ReadFilmSlot(lock, shop, *slot, film)) {
      // The first failed read is reported and later ones are not, so one bad file gives one
      // message and not four.
      if (!reported) {
        if (store::FileExists(shop.files, shop.dataDir, store::kFilmFile))
          out.Problem("Film.dat", ui::kProblem);
        else
          out.Problem(store::kFilmNotPresent, ui::kFatalError);
      }
      reported = true;
      continue;
    }
    const std::size_t row = static_cast<std::size_t>(entry - 6);
    out.recent[row] = ui::Format("%lld %s", ui::AsLongLong(item), film.title.Str().c_str());
    out.rented[row] = StampDate(m.lastItemsRented[entry].View());
    out.returned[row] = StampDate(m.lastItemsReturned[entry].View());
  }
}

void GatherIdentical(const DataLock& lock, const store::Shop& shop, const MemberRecord& m,
                     Investigation& out) REQUIRES(shop.dataMutex) {
  auto reader = store::MemberSlotReader::Open(lock, shop);
  if (!reader) {
    out.Problem(store::kMemberNotPresent, ui::kFatalError);
    return;
  }
  const std::string_view tel = m.telephone1.View();
  const bool read = reader->ForEach(0, [&](std::int64_t, const MemberRecord& r) {
    // Deleted records and the member under investigation are passed over; without this the member
    // would appear in its own lists.
    if (r.number.Get() < 1 || r.number.Get() == m.number.Get()) return true;
    const auto number = ui::AsLongLong(r.number);
    const std::string last = r.lastName.Str();
    // The tests are independent, so one member can appear in several lists. Last name, road and
    // join date must be equal to the letter.
    if (r.lastName.View() == m.lastName.View())
      out.sameName.push_back(
          ui::Format("%lld, %s: %s", number, last.c_str(), r.road.Str().c_str()));
    if (r.road.View() == m.road.View())
      out.sameRoad.push_back(
          ui::Format("%lld, %s: %s", number, last.c_str(), r.road.Str().c_str()));
    // An empty telephone would match each record, hence the first test. The other number may be
    // longer: "5551" also finds "5551 ext 2".
    if (!tel.empty() && r.telephone1.View().starts_with(tel))
      out.sameTelephone.push_back(
          ui::Format("%lld, %s: %s", number, last.c_str(), r.telephone1.Str().c_str()));
    if (r.joinDate.View() == m.joinDate.View())
      out.sameJoinDate.push_back(
          ui::Format("%lld, %s: %s", number, last.c_str(), r.joinDate.Str().c_str()));
    return true;
  });
  // What was gathered before the failure is kept and shown.
  if (!read) out.Problem("Member.dat", ui::kProblem);
}

void GatherPreviousRentals(const DataLock& lock, const store::Shop& shop, const MemberRecord& m,
                           Investigation& out) REQUIRES(shop.dataMutex) {
  auto reader = store::FilmSlotReader::Open(lock, shop);
  if (!reader) {
    out.Problem(store::kFilmNotPresent, ui::kFatalError);
    return;
  }
  const bool read = reader->ForEach(0, [&](std::int64_t, const store::FilmRecord& f) {
    if (f.number.Get() < 1) return true;
    // Stops at the first hit, so a film this member rented more than once is listed once.
    for (const auto& renter : f.lastRenters)
      if (renter.Get() == m.number.Get()) {
        out.previousRentals.push_back(
            ui::Format("%lld, %s", ui::AsLongLong(f.number), f.title.Str().c_str()));
        break;
      }
    return true;
  });
  if (!read) out.Problem("Film.dat", ui::kProblem);
}

ui::Form InvestigationForm(const MemberRecord& m, const Investigation& inv) {
  ui::Form form;
  form.id = "INVESTIGATE";
  form.caption = "Investigate member";
  // The member on the left, the members who look alike on the right, the recent rentals as a
  // table under both.
  ui::Field& member = form.Add(ui::DisplayField("member", "Member"));
  member.text = ui::Format("%lld, %s", ui::AsLongLong(m.number), FullName(m).c_str());
  member.width = 32;
  ui::Field& road = form.Add(ui::DisplayField("road", "Road"));
  road.text = m.road.Str();
  road.width = 32;
  form.Add(ui::DisplayField("lastRented", "Last rented")).text =
      m.lastUsed.View() == "NEW" ? m.lastUsed.Str() : SpacedStamp(m.lastUsed.View());
  form.Add(ui::DisplayField("lastReturned", "Last returned")).text =
      SpacedStamp(m.lastReturned.View());
  form.Add(ui::DisplayField("balance", "Amount owed")).text = store::MoneyText(m.balance);
  form.Add(ChoiceList("sameName", "Last name", "Identical", inv.sameName)).place =
      ui::Place::NewColumn;
  form.Add(ChoiceList("sameRoad", "Road", "Identical", inv.sameRoad));
  form.Add(ChoiceList("sameTelephone", "Telephone", "Identical", inv.sameTelephone));
  form.Add(ChoiceList("sameJoinDate", "Join date", "Identical", inv.sameJoinDate));
  form.Add(ChoiceList("previousRentals", "Previous rentals", "", inv.previousRentals));
  // Each row is built from the item followed by its two dates placed beside it. The ids count from
  // 1, so row 0 has "recent1", "rented1" and "returned1".
  for (int row = 0; row < 4; ++row) {
    const std::string n = std::to_string(row + 1);
    ui::Field& recent = form.Add(ui::DisplayField("recent" + n, "Recent rentals"));
    recent.text = inv.recent[row];
    recent.column = "Recent rentals";
    recent.width = 30;
    if (row == 0) recent.place = ui::Place::BelowColumns;
    for (auto [id, label, text] : {std::tuple{"rented", "Rented", &inv.rented[row]},
                                   std::tuple{"returned", "Returned", &inv.returned[row]}}) {
      ui::Field& date = form.Add(ui::DisplayField(id + n, label));
      date.text = *text;
      date.column = label;
      date.width = 10;
      date.place = ui::Place::Beside;
    }
  }
  form.AddButton("ok", "OK", true);
  return form;
}

}  // namespace

void Investigate(store::Shop& shop) {
  if (AskMember(shop, "Investigate") == 0) return;
  // A copy, so the report describes one fixed record whatever becomes of the current member.
  const MemberRecord m = shop.currentMember;
  Investigation inv;
  {
    // One holding of the lock covers the three gatherers, so their lists agree with each other.
    DataLock lock(shop.dataMutex);
    GatherRecentRentals(lock, shop, m, inv);
    GatherIdentical(lock, shop, m, inv);
    GatherPreviousRentals(lock, shop, m, inv);
  }
  // Problems are shown first and do not stop the report: the form follows with whatever was
  // gathered.
  for (std::size_t i = 0; i < inv.messages[0].size(); ++i)
    shop.ui.Message(inv.messages[0][i], inv.messages[1][i]);
  ui::Form form = InvestigationForm(m, inv);
  shop.ui.Run(form);
}

}  // namespace kv::members
