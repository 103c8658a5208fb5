/*
 * Enrols new members and amends existing ones, and offers the refresh and write steps for the
 * current member. Enrolment runs a form, checks the entry, shows possible duplicates and then
 * stores record, figures and log together. An amendment edits a copy of the current member, puts
 * it back in shop.currentMember, overlays the loan state from the file and writes the result, in
 * that order and with the last two steps under one lock. Forms and messages run with no data lock
 * held here, so whatever was checked before them is looked up again when the data is stored.
 */
#include "members/member_maintenance.h"

#include <cstdio>
#include <string>

#include "members/member_form.h"
#include "members/member_lists.h"
#include "members/member_search.h"
#include "store/commit.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "ui/captions.h"
#include "ui/text.h"

namespace kv::members {

using store::DataLock;
using store::MemberNumber;
using store::MemberRecord;

namespace {

// The outcomes of StoreNewMember. Each one except Stored leaves the member index without the new
// entry.
enum class Store { Stored, InUse, NotPresent, WriteFailed, LogFailed };

// The record, the fee in today's takings with its log entry, and the day's count of new members
// go to disk as one commit. The number is in the index before the commit lets go of the lock for
// its sync, so no one else takes it meanwhile.
Store StoreNewMember(DataLock& lock, store::Shop& shop, const MemberRecord& m, float fee)
    REQUIRES(shop.dataMutex) {
  // Looked up again although AddOneMember has already done so, because the lock was free while the
  // clerk saw the searches and the question, and another client could have taken the number.
  if (store::FindMemberSlot(lock, shop, m.number)) return Store::InUse;
  if (!store::FileExists(shop.files, shop.dataDir, store::kMemberFile)) return Store::NotPresent;
  const store::PendingInsert entry =
      store::InsertMemberEntry(lock, shop, m.number, m.lastName.View());
  shop.members.CommitInsert(entry);
  // The count and takings are changed in a copy, so the early steps leave shop.config as it was if
  // the commit fails.
  store::ConfigRecord figures = shop.config;
  figures.NewMembersToday() += 1;
  store::Commit commit(shop);
  commit.Member(entry.slot, m);
  // With no fee there is neither a takings change nor a log entry, but the count of new members
  // still goes up. A fee of 5 adds 5 to the takings and logs "Fee paid: 5.00".
  if (fee != 0) {
    figures.takingsToday += fee;
    commit.Log(store::LogHead(shop.clock.Now()) +
               ui::Format("  New member %lld", ui::AsLongLong(m.number)) +
               ui::Format("\r\nFee paid: %.2f\r\n", static_cast<double>(fee)));
  }
  commit.Figures(figures);
  switch (commit.Apply(lock)) {
    case store::CommitResult::Committed:
    // NotDurable is treated as stored: the index entry stays, and the clerk is told of the new
    // member as usual.
    case store::CommitResult::NotDurable:
      return Store::Stored;
    case store::CommitResult::NotWritten:
      // The entry went into the index before the commit, so it has to come out again, or the index
      // would list a member whose record was not written.
      shop.members.RevertInsert(entry);
      return Store::WriteFailed;
    case store::CommitResult::LogNotWritten:
      break;
  }
  shop.members.RevertInsert(entry);
  return Store::LogFailed;
}

// One NEW MEMBER form to its end; true when "&Next" asks for another after a successful save.
bool AddOneMember(store::Shop& shop) {
  MemberNumber proposed;
  {
    DataLock lock(shop.dataMutex);
    // Just a proposal for the form. The number is not reserved, which is why it is checked twice
    // more before the record is stored.
    proposed = store::NextFreeMemberNumber(lock, shop);
  }
  ui::Form form = MemberForm(shop, store::NewMemberRecord(), MemberFormMode::New, proposed);
  std::string button = shop.ui.Run(form);
  if (button != "ok" && button != "next") return false;
  // Taken from the first run of the form, before the loop below can change it with ReshowAsAmend.
  const float fee = MembershipFee(form);

  // Read into a new-member record, so the loan and payment state starts afresh.
  MemberRecord m;
  for (;;) {
    // Started afresh on each pass, so nothing from a rejected entry is carried into the next
    // reading.
    m = store::NewMemberRecord();
    ReadMemberForm(form, m);
    auto problem = CheckMemberEntry(m);
    if (!problem) break;
    shop.ui.Beep();
    shop.ui.Message(*problem, ui::kProblem);
    ReshowAsAmend(form);
    button = shop.ui.Run(form);
    // A corrected entry goes on with "ok" alone, so after a failed check the function cannot
    // return true and the run of new members ends with this one.
    if (button != "ok") return false;
  }

  // Zero passes, as enrolment without a fee is allowed; a negative value stops before anything is
  // stored.
  if (fee < 0) {
    shop.ui.Message("Invalid membership fee", ui::kProblem);
    return false;
  }
  bool inUse, newSearches;
  {
    DataLock lock(shop.dataMutex);
    inUse = store::FindMemberSlot(lock, shop, m.number).has_value();
    newSearches = shop.config.NewSearches();
  }
  if (inUse) {
    shop.ui.Message("Number in use.", ui::kProblem);
    return false;
  }
  if (newSearches) {
    members::NewMemberNameSearch(shop, m);
    members::NewMemberAddressSearch(shop, m);
  }
  if (shop.ui.Ask("Store record?", "New member", ui::Buttons::OkCancel) != ui::Answer::Ok)
    return false;

  Store stored;
  std::string countLine;
  {
    DataLock lock(shop.dataMutex);
    stored = StoreNewMember(lock, shop, m, fee);
    // Made under the same lock as the store, so the count belongs to that moment and not to a
    // later change by another client. It is shown only when the record was stored.
    countLine = store::RecordCountLine(lock, "Member", shop.members);
  }
  switch (stored) {
    case Store::InUse:
      shop.ui.Message("Number in use.", ui::kProblem);
      return false;
    case Store::NotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      return false;
    case Store::WriteFailed:
      shop.ui.Message("Not able to write to member.dat", ui::kProblem);
      return false;
    case Store::LogFailed:
      shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
      return false;
    case Store::Stored:
      break;
  }
  shop.ui.Panel(ui::Format("New member: %lld %s %s", ui::AsLongLong(m.number),
                           m.title.Str().c_str(), m.lastName.Str().c_str()));
  shop.ui.Panel("  ");
  shop.ui.Panel(countLine);
  shop.ui.Panel("  ");
  return button == "next";
}

// The details an amendment logs before and after.
std::string AmendBlock(const MemberRecord& m, const char* head) {
  return ui::Format("%s%s %s %s", head, m.title.Str().c_str(), m.firstName.Str().c_str(),
                    m.lastName.Str().c_str()) +
         ui::Format("\r\n%s, %s", m.road.Str().c_str(), m.town.Str().c_str()) +
         ui::Format("\r\n%s, %s", m.state.Str().c_str(), m.postCode.Str().c_str()) +
         ui::Format("\r\nTel: %s, Category: %d", m.telephone1.Str().c_str(), m.category.Get()) +
         ui::Format("\r\nComment: %s", m.comment.Str().c_str()) +
         ui::Format("\r\nCredit card: %s, Films rented: %d", m.creditCard.Str().c_str(),
                    m.totalRented.Get());
}

// Uses the number from the earlier record; Amend has already refused any change of number, so it
// holds for both blocks.
std::string AmendLogEntry(const ui::LocalTime& now, const MemberRecord& before,
                          const MemberRecord& after) {
  return store::LogHead(now) + ui::Format("  Member %lld amended:", ui::AsLongLong(before.number)) +
         AmendBlock(before, "\r\nBefore: ") +
         ui::Format("\r\nRental credits: %d\r\n", before.rentalCredits.Get()) +
         AmendBlock(after, "\r\n\r\nAfter: ") + "\r\n";
}

// With `current` false the clerk is asked for a member first; with true, shop.currentMember is
// taken as it stands.
void Amend(store::Shop& shop, bool current) {
  if (!current && AskMember(shop, "Amend member") == 0) return;
  const MemberRecord before = shop.currentMember;
  ui::Form form = MemberForm(shop, before, MemberFormMode::Amend);
  if (shop.ui.Run(form) != "ok") return;
  // Starts as a copy of the earlier record, so fields that the form does not fill keep their
  // values.
  MemberRecord edited = before;
  ReadMemberForm(form, edited);
  // The number is the key by which the slot is found below. A changed one would lead to another
  // member's slot or to none.
  if (edited.number.Get() != before.number.Get()) {
    shop.ui.Message("Number cannot be changed", ui::kProblem);
    return;
  }
  if (auto problem = CheckMemberEntry(edited)) {
    shop.ui.Message(*problem, ui::kProblem);
    return;
  }

  // Has to come before the refresh, which overlays the loan fields on shop.currentMember, and
  // before the write, which takes its record from there.
  shop.currentMember = edited;
  RefreshResult refreshed;
  // Stays NotWritten when the refresh fails, so neither the index nor the log is touched for a
  // record that was not saved.
  WriteResult written = WriteResult::NotWritten;
  bool logged = false;
  {
    // The loan and payment state is taken from the file and the record written in one holding
    // of the lock, so a client's rental or return since the form opened survives.
    DataLock lock(shop.dataMutex);
    refreshed = RefreshLoanFields(lock, shop);
    if (refreshed == RefreshResult::Refreshed) written = WriteMemberRecord(lock, shop);
    if (written == WriteResult::Written) {
      // The last name may have changed, and SameNameList relies on the prefix: after "Smith"
      // becomes "Jones", an old "Sm" would keep the member out of a search for "Jones".
      if (auto slot = store::FindMemberSlot(lock, shop, edited.number))
        store::SetMemberPrefix(lock, shop, *slot, edited.lastName.View());
      logged =
          store::AppendLog(lock, shop, AmendLogEntry(shop.clock.Now(), before, shop.currentMember));
    }
  }
  // Whatever stops the write is said: the clerk's changes are not stored.
  switch (refreshed) {
    case RefreshResult::NotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      return;
    case RefreshResult::NotFound:
      shop.ui.Message(
          ui::Format("Member %lld not found. Not amended.", ui::AsLongLong(edited.number)),
          ui::kProblem);
      return;
    case RefreshResult::ReadFailed:
      shop.ui.Message("Not able to read member.dat", ui::kProblem);
      return;
    case RefreshResult::Refreshed:
      break;
  }
  if (written != WriteResult::Written) {
    shop.ui.Message("Member.dat", ui::kProblem);
    return;
  }
  // The record is already on file at this point; the message concerns the log entry alone.
  if (!logged) {
    shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
    return;
  }
  shop.ui.Panel(ui::Format("Member %lld %s %s amended", ui::AsLongLong(edited.number),
                           edited.title.Str().c_str(), edited.lastName.Str().c_str()));
  shop.ui.Panel("  ");
}

}  // namespace

void AddMember(store::Shop& shop) {
  // Goes round again only after a member was stored with "next"; a cancel, a refusal or a failed
  // store ends the loop.
  while (AddOneMember(shop)) {
  }
}

void AmendMember(store::Shop& shop) {
  Amend(shop, false);
}

void AmendCurrentMember(store::Shop& shop) {
  if (shop.currentMember.number.Get() < 1) return;  // no member has been used yet
  Amend(shop, true);
}

// Copies the fields that rentals and returns may change while a form is open. Fields not named
// here keep the values in `to`, which is how the clerk's edits survive the refresh.
void CopyLoanFields(const MemberRecord& from, MemberRecord& to) {
  to.lastUsed = from.lastUsed;
  to.lastReturned = from.lastReturned;
  // `lastItems` keeps the value read when the amendment began.
  for (int i = 0; i < store::kHistoryItems; ++i) {
    to.lastItemsRented[i] = from.lastItemsRented[i];
    to.lastItemsReturned[i] = from.lastItemsReturned[i];
    to.previousItems[i] = from.previousItems[i];
  }
  for (int i = 0; i < store::kLoanSlots; ++i) {
    to.onLoan[i] = from.onLoan[i];
    to.onLoanRented[i] = from.onLoanRented[i];
    to.onLoanDue[i] = from.onLoanDue[i];
  }
  to.balance = from.balance;
  to.transactionTotal = from.transactionTotal;
  to.transactionOpen = from.transactionOpen;
  to.hasPhoto = from.hasPhoto;
}

RefreshResult RefreshLoanFields(const DataLock& lock, store::Shop& shop) REQUIRES(shop.dataMutex) {
  if (shop.currentMember.number.Get() < 1) return RefreshResult::NotFound;
  auto slot = store::FindMemberSlot(lock, shop, shop.currentMember.number);
  if (!slot) return RefreshResult::NotFound;
  auto reader = store::MemberSlotReader::Open(lock, shop);
  if (!reader) return RefreshResult::NotPresent;
  // Read into a separate record, so a failed read leaves shop.currentMember unchanged.
  MemberRecord stored;
  if (!reader->Read(*slot, stored)) return RefreshResult::ReadFailed;
  CopyLoanFields(stored, shop.currentMember);
  return RefreshResult::Refreshed;
}

// Takes the lock itself, so it must not be called with the lock already held. Just the missing
// file is reported here; the caller has to act on the other results.
RefreshResult RefreshLoanFields(store::Shop& shop) {
  RefreshResult r;
  {
    DataLock lock(shop.dataMutex);
    r = RefreshLoanFields(lock, shop);
  }
  if (r == RefreshResult::NotPresent) shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
  return r;
}

// NotWritten means that no write was tried, for want of a valid number, a slot or the file. Failed
// means that the write itself did not succeed.
WriteResult WriteMemberRecord(const DataLock& lock, store::Shop& shop) REQUIRES(shop.dataMutex) {
  const MemberRecord& m = shop.currentMember;
  if (m.number.Get() < 1) return WriteResult::NotWritten;
  auto slot = store::FindMemberSlot(lock, shop, m.number);
  if (!slot) return WriteResult::NotWritten;
  if (!store::FileExists(shop.files, shop.dataDir, store::kMemberFile))
    return WriteResult::NotWritten;
  return store::WriteMemberSlot(lock, shop, *slot, m) ? WriteResult::Written : WriteResult::Failed;
}

WriteResult WriteMemberRecord(store::Shop& shop) {
  WriteResult r;
  {
    DataLock lock(shop.dataMutex);
    r = WriteMemberRecord(lock, shop);
  }
  // NotWritten brings no message, so a caller that needs the record saved has to check the result.
  if (r == WriteResult::Failed) shop.ui.Message("Member.dat", ui::kProblem);
  return r;
}

}  // namespace kv::members
