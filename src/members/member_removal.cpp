/*
 * Takes members out of the file, either one named by the clerk or, in a walk by number, those long
 * unused. Both commands end in RemoveMember, which reads the record again under the lock, since a
 * rental may have been stored while the clerk was answering. The prune alternates a short locked
 * search in NextOffered with a question asked without the lock, and carries just a member number
 * from one round to the next. Outcomes are kept as enum values and reported once the lock is
 * released.
 */
#include "members/member_removal.h"

#include <cstddef>
#include <cstring>

#include "catalogue/film_search.h"
#include "members/member_search.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::members {

using store::DataLock;
using store::MemberNumber;
using store::MemberRecord;

namespace {

constexpr std::string_view kUnableToDelete = "Unable to delete";
constexpr std::string_view kMemberActive = "Member is active";

// The message of a removal that did not happen.
void ShowRefusal(store::Shop& shop, MemberRemoval result) {
  switch (result) {
    case MemberRemoval::Removed:
      break;
    case MemberRemoval::Gone:
      shop.ui.Message(kUnableToDelete, "Member does not exist");
      break;
    case MemberRemoval::Active:
      shop.ui.Message(kUnableToDelete, kMemberActive);
      break;
    case MemberRemoval::NotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      break;
    case MemberRemoval::ReadFailed:
      shop.ui.Message("Not able to read member.dat", ui::kProblem);
      break;
    case MemberRemoval::WriteFailed:
      shop.ui.Message("Not able to write member.dat", ui::kProblem);
      break;
  }
}

// A number of the time stamp's text from `at` for `width` characters; 0 when it is none.
int StampNumber(std::string_view stamp, std::size_t at, std::size_t width) {
  if (stamp.size() < at + width) return 0;
  int n = 0;
  for (char c : stamp.substr(at, width)) {
    // Stops at the first character that is not a digit and keeps what came before, so "7/" gives 7
    // and "NE" gives 0.
    if (c < '0' || c > '9') return n;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "DD/MM/YYYY" of "hh:mmDD/MM/YYYY".
std::string_view DatePart(std::string_view stamp) {
  return stamp.size() > 5 ? stamp.substr(5) : std::string_view();
}

// The fields the prune looks at, straight from a slot's bytes: most members are passed over,
// so only the offered ones are copied whole.
struct PruneFields {
  std::int64_t number;
  std::int64_t transactionOpen;
  float balance;
  std::string_view lastUsed;
};
// The numbers are copied with memcpy because a slot's bytes need not be aligned for them.
// `lastUsed` is a view into `bytes`, so the result must not outlive that buffer.
PruneFields FieldsOf(const char* bytes) {
  PruneFields f;
  std::memcpy(&f.number, bytes + offsetof(MemberRecord, number), sizeof f.number);
  std::memcpy(&f.transactionOpen, bytes + offsetof(MemberRecord, transactionOpen),
              sizeof f.transactionOpen);
  std::memcpy(&f.balance, bytes + offsetof(MemberRecord, balance), sizeof f.balance);
  const char* stamp = bytes + offsetof(MemberRecord, lastUsed);
  // strnlen stops at the end of the field, so a stamp that fills it without a closing zero is not
  // read past.
  f.lastUsed = std::string_view(stamp, strnlen(stamp, sizeof(MemberRecord::lastUsed)));
  return f;
}

enum class Walk { Offer, End, NotPresent, ReadFailed };

// The next member from index position `pos` on that the prune offers; `pos` is left on it.
Walk NextOffered(const DataLock& lock, const store::Shop& shop, const PruneRule& rule,
                 std::size_t& pos, MemberRecord& offered) REQUIRES(shop.dataMutex) {
  auto reader = store::MemberSlotReader::Open(lock, shop);
  if (!reader) return Walk::NotPresent;
  for (; pos < shop.members.Size(); ++pos) {
    const store::IndexEntry e = shop.members.At(pos);
    if (e.number < 1) continue;
    const char* bytes = reader->Slot(e.slot);
    if (!bytes) return Walk::ReadFailed;
    const PruneFields f = FieldsOf(bytes);
    // The number in the slot is tested as well as the one in the index, because a deleted slot
    // holds -1.
    if (f.number < 1 || !PruneOffers(rule, f.transactionOpen, f.lastUsed, f.balance)) continue;
    std::memcpy(&offered, bytes, sizeof offered);
    return Walk::Offer;
  }
  return Walk::End;
}

}  // namespace

MemberRemoval RemoveMember(const DataLock& lock, store::Shop& shop, MemberNumber number,
                           MemberRecord& removed) REQUIRES(shop.dataMutex) {
  // The slot is looked up here under the caller's lock, so a slot number from before a question is
  // not relied on.
  const auto slot = store::FindMemberSlot(lock, shop, number);
  if (!slot) return MemberRemoval::Gone;
  if (!store::FileExists(shop.files, shop.dataDir, store::kMemberFile))
    return MemberRemoval::NotPresent;
  if (!store::ReadMemberSlot(lock, shop, *slot, removed)) return MemberRemoval::ReadFailed;
  // Judged on the record just read, before anything is written. `removed` is already filled at
  // this point.
  if (removed.transactionOpen != 0) return MemberRemoval::Active;
  MemberRecord deleted = removed;
  deleted.number = -1;
  deleted.lastName.data[0] = deleted.lastName.data[1] = 0;
  // The file is written before the index is changed, so after a failed write the number can still
  // be found.
  if (!store::WriteMemberSlot(lock, shop, *slot, deleted)) return MemberRemoval::WriteFailed;
  store::RemoveMemberEntry(lock, shop, number);
  // The current member takes the deleted state too, so the copy in memory no longer carries the
  // removed number.
  if (shop.currentMember.number == number) shop.currentMember = deleted;
  return MemberRemoval::Removed;
}

PruneRule PruneCutoff(int year, int month, bool omitOwing) {
  // March 2024 gives 3 - 6 = -3, so month 9 of 2023; June gives 0, so December of the year before;
  // July stays in its own year as month 1.
  month -= 6;
  if (month < 1) {
    month += 12;
    year -= 1;
  }
  return PruneRule{year, month, omitOwing};
}

bool PruneOffers(const PruneRule& rule, std::int64_t transactionOpen, std::string_view lastUsed,
                 float balance) {
  if (transactionOpen != 0) return false;
  // Counted in "hh:mmDD/MM/YYYY", the month starts at 8 and the year at 11: "10:3005/03/2023"
  // gives 3 and 2023.
  const int month = StampNumber(lastUsed, 8, 2);
  const int year = StampNumber(lastUsed, 11, 4);
  // Returned before the balance is looked at, so leaving out those who owe does not hold back a
  // member never used.
  if (month <= 0 || year <= 0) return true;
  // The cut-off month itself counts: with 9/2023, September 2023 is old and October 2023 is not.
  const bool old = year < rule.cutoffYear || (year == rule.cutoffYear && month <= rule.cutoffMonth);
  return old && (!rule.omitOwing || balance == 0);
}

void DeleteMember(store::Shop& shop) {
  auto answer = shop.ui.NamePrompt("Delete member", "Number / name");
  if (!answer) return;
  const MemberRequest request = ReadMemberEntry(*answer);
  // A member chosen from the name matches is shown before the question.
  const MemberNumber number =
      FindMember(shop, request, std::holds_alternative<NameRequest>(request));
  if (number == 0) return;
  // Tested on the copy FindMember just read, to spare the clerk a pointless question; RemoveMember
  // decides again on the stored record.
  if (shop.currentMember.transactionOpen != 0) {
    shop.ui.Message(kUnableToDelete, kMemberActive);
    return;
  }
  if (shop.ui.Ask("Are you sure?",
                  ui::Format("%lld Name: %s", ui::AsLongLong(number),
                             shop.currentMember.lastName.Str().c_str()),
                  ui::Buttons::OkCancel) != ui::Answer::Ok)
    return;

  MemberRecord removed;
  MemberRemoval result;
  bool logged = false;
  std::string counts;
  {
    DataLock lock(shop.dataMutex);
    result = RemoveMember(lock, shop, number, removed);
    if (result == MemberRemoval::Removed) {
      const ui::LocalTime now = shop.clock.Now();
      // Logged under the same holding of the lock as the removal, from `removed`, which still has
      // the last name that the slot has lost.
      logged = store::AppendLog(lock, shop,
                                ui::Format("\r\n%02d:%02d %d/%d/%d Member %lld, %s deleted.\r\n",
                                           now.hour, now.minute, now.day, now.month, now.year,
                                           ui::AsLongLong(number), removed.lastName.Str().c_str()));
      counts =
          ui::Format("Member records: %lld (%lld deleted)", ui::AsLongLong(shop.members.slotCount),
                     ui::AsLongLong(shop.members.deletedCount));
    }
  }
  if (result != MemberRemoval::Removed) return ShowRefusal(shop, result);
  if (!logged) return shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
  shop.ui.Panel(ui::Format("Member deleted: %lld %s", ui::AsLongLong(number),
                           removed.lastName.Str().c_str()));
  shop.ui.Panel("  ");
  shop.ui.Panel(counts);
  shop.ui.Panel("  ");
}

void PruneMembers(store::Shop& shop) {
  auto entry = shop.ui.Prompt("Enter the start number:", "1");
  if (!entry) return;
  const MemberNumber start = ui::LeadingNumber(*entry);
  if (start <= 0) return;
  const ui::LocalTime now = shop.clock.Now();
  const bool omitOwing = shop.ui.Ask("Omit those that owe money?", "Prune members",
                                     ui::Buttons::YesNo) == ui::Answer::Yes;
  // Worked out once, so the cut-off stays the same however long the questions take.
  const PruneRule rule = PruneCutoff(now.year, now.month, omitOwing);

  // The walk goes on by number, so members added or removed by client terminals while the
  // clerk answers cannot make it skip or repeat one.
  MemberNumber from = start;
  for (;;) {
    MemberRecord offered;
    Walk walk;
    {
      DataLock lock(shop.dataMutex);
      std::size_t pos = store::FindMemberPosition(lock, shop, from);
      walk = NextOffered(lock, shop, rule, pos, offered);
    }
    if (walk == Walk::End) return;
    if (walk == Walk::NotPresent) return shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
    if (walk == Walk::ReadFailed) return shop.ui.Message("Member.dat", ui::kProblem);

    const MemberNumber number = offered.number;
    const ui::Answer answer = shop.ui.Ask(
        ui::Format("Last used: %s Owed: %.2f",
                   std::string(DatePart(offered.lastUsed.View())).c_str(),
                   static_cast<double>(offered.balance)),
        ui::Format("%lld Name: %s %s %s", ui::AsLongLong(number), offered.title.Str().c_str(),
                   offered.firstName.Str().c_str(), offered.lastName.Str().c_str()),
        ui::Buttons::YesNoCancel);
    if (answer == ui::Answer::Cancel) return;
    if (answer == ui::Answer::Yes) {
      MemberRecord removed;
      MemberRemoval result;
      {
        DataLock lock(shop.dataMutex);
        result = RemoveMember(lock, shop, number, removed);
      }
      // A member who rented meanwhile, or went, is simply passed over.
      if (result != MemberRemoval::Removed && result != MemberRemoval::Active &&
          result != MemberRemoval::Gone)
        return ShowRefusal(shop, result);
    }
    // Stops at the highest number, so that `number + 1` does not go beyond it.
    if (number == store::kMaxRecordNumber) return;
    // Goes past this member whatever the answer was, so one that is kept is not offered again in
    // this run.
    from = number + 1;
  }
}

}  // namespace kv::members
