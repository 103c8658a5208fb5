#include "members/member_accounts.h"

#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "catalogue/film_search.h"
#include "members/member_search.h"
#include "members/stored_member.h"
#include "store/commit.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/journal.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "store/tax.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_amount.h"
#include "ui/typed_numbers.h"

namespace kv::members {

using store::DataLock;
using store::FilmRecord;
using store::MemberNumber;
using store::MemberRecord;

namespace {

constexpr std::string_view kCardStopped = "Card stopped. Record may still be listed.";
// Digits an amended balance may have: more would not keep its pence as a Money amount.
constexpr std::size_t kBalanceDigits = 8;

// The old record gives up what must not be counted twice.
void ClearMovedFields(MemberRecord& m) {
  m.balance = 0.0f;
  m.transactionTotal = 0.0f;
  m.transactionOpen = 0;
  m.rentalCredits = 0;
  for (int i = 0; i < 10; ++i) {
    m.onLoan[i] = 0;
    m.onLoanRented[i] = "";
    m.onLoanDue[i] = "";
  }
}

// The items whose loan or recent renters name the member, with those numbers changed.
enum class FilmScan { Done, NotPresent, ReadFailed };
FilmScan ItemsFollowing(const DataLock& lock, const store::Shop& shop, MemberNumber from,
                        MemberNumber to, std::vector<std::pair<std::int64_t, FilmRecord>>& items)
    REQUIRES(shop.dataMutex) {
  auto reader = store::FilmSlotReader::Open(lock, shop);
  if (!reader) return FilmScan::NotPresent;
  constexpr std::size_t kLoan = offsetof(FilmRecord, onLoanTo);
  constexpr std::size_t kRenters = offsetof(FilmRecord, lastRenters);
  for (std::int64_t slot = 0; slot < shop.films.slotCount; ++slot) {
    const char* bytes = reader->Slot(slot);
    if (!bytes) return FilmScan::ReadFailed;
    std::int64_t numbers[4];
    std::memcpy(&numbers[0], bytes + kLoan, sizeof(std::int64_t));
    std::memcpy(&numbers[1], bytes + kRenters, 3 * sizeof(std::int64_t));
    bool names = false;
    for (std::int64_t n : numbers) names = names || n == from;
    if (!names) continue;
    FilmRecord f;
    std::memcpy(&f, bytes, sizeof f);
    if (f.number <= 0) continue;
    if (f.onLoanTo == from) f.onLoanTo = to;
    for (auto& renter : f.lastRenters)
      if (renter == from) renter = to;
    items.emplace_back(slot, f);
  }
  return FilmScan::Done;
}

void ShowMoveProblem(store::Shop& shop, MoveResult result) {
  switch (result) {
    case MoveResult::Moved:
      break;
    case MoveResult::NotDurable:
      // The account has moved, but the disk did not take it yet.
      shop.ui.Message("Member.dat", ui::kProblem);
      break;
    case MoveResult::Gone:
      shop.ui.Message("Member does not exist", ui::kProblem);
      break;
    case MoveResult::Active:
      shop.ui.Message("File cannot be copied", "Member is active");
      break;
    case MoveResult::NotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      break;
    case MoveResult::ReadFailed:
      shop.ui.Message("Not able to read member.dat", ui::kProblem);
      break;
    case MoveResult::WriteFailed:
      shop.ui.Message("Not able to write to member.dat", ui::kProblem);
      break;
    case MoveResult::FilmsNotPresent:
      shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
      break;
    case MoveResult::FilmsReadFailed:
      shop.ui.Message("Not able to read film.dat", ui::kProblem);
      break;
  }
}

}  // namespace

MoveResult MoveAccount(DataLock& lock, store::Shop& shop, MemberNumber number, MemberRecord& copy)
    REQUIRES(shop.dataMutex) {
  // Every check first: nothing is written until all of them have passed.
  const auto slot = store::FindMemberSlot(lock, shop, number);
  if (!slot) return MoveResult::Gone;
  if (!store::FileExists(shop.files, shop.dataDir, store::kMemberFile))
    return MoveResult::NotPresent;
  MemberRecord old;
  if (!store::ReadMemberSlot(lock, shop, *slot, old)) return MoveResult::ReadFailed;
  if (old.transactionOpen != 0) return MoveResult::Active;
  const MemberNumber newNumber = store::NextFreeMemberNumber(lock, shop);
  if (newNumber < 1 || newNumber > store::kMaxRecordNumber ||
      store::FindMemberSlot(lock, shop, newNumber))
    return MoveResult::WriteFailed;
  std::vector<std::pair<std::int64_t, FilmRecord>> items;
  switch (ItemsFollowing(lock, shop, number, newNumber, items)) {
    case FilmScan::Done:
      break;
    case FilmScan::NotPresent:
      return MoveResult::FilmsNotPresent;
    case FilmScan::ReadFailed:
      return MoveResult::FilmsReadFailed;
  }

  MemberRecord moved = old;
  moved.number = newNumber;
  moved.category = 1;
  MemberRecord stopped = old;
  ClearMovedFields(stopped);

  // The new record, the old one without its money and loans, and every item that follows go to
  // disk as one commit: the money is never counted twice nor an item left naming the old card.
  // The new number is in the index before the commit lets go of the lock for its sync, so no
  // one else takes it meanwhile.
  const store::PendingInsert entry =
      store::InsertMemberEntry(lock, shop, newNumber, moved.lastName.View());
  shop.members.CommitInsert(entry);
  store::Commit commit(shop);
  commit.Member(entry.slot, moved);
  commit.Member(*slot, stopped);
  for (const auto& [filmSlot, film] : items) commit.Film(filmSlot, film);
  const store::CommitResult result = commit.Apply(lock);
  if (result == store::CommitResult::NotWritten || result == store::CommitResult::LogNotWritten) {
    // Nothing reached the disk and the lock was held throughout.
    shop.members.RevertInsert(entry);
    return MoveResult::WriteFailed;
  }
  copy = moved;
  shop.currentMember = moved;
  return result == store::CommitResult::Committed ? MoveResult::Moved : MoveResult::NotDurable;
}

void LostCard(store::Shop& shop) {
  auto entry = shop.ui.Prompt("Enter the member number (Enter to find):", "1");
  if (!entry) return;
  const MemberNumber typed = ui::LeadingNumber(*entry);
  const MemberNumber number =
      typed >= 1 ? FindMember(shop, MemberNumber{typed}, false) : FindMember(shop, {}, false);
  if (number == 0) return;
  const ui::Answer answer =
      shop.ui.Ask("Press Yes to copy to a new number.",
                  "Card stopped. The record may still be listed.", ui::Buttons::YesNoCancel);
  if (answer == ui::Answer::Cancel) return;

  StoredUpdate stopped;
  {
    DataLock lock(shop.dataMutex);
    stopped = UpdateStoredMember(lock, shop, number, [](MemberRecord& m) {
      m.category = kLostCardCategory;
      return true;
    });
  }
  if (stopped != StoredUpdate::Updated) return ShowStoredUpdateProblem(shop, stopped);
  if (answer != ui::Answer::Yes) return;

  MemberRecord copy;
  MoveResult moved;
  std::string counts;
  {
    DataLock lock(shop.dataMutex);
    moved = MoveAccount(lock, shop, number, copy);
    counts =
        ui::Format("Member records: %lld (%lld deleted)", ui::AsLongLong(shop.members.slotCount),
                   ui::AsLongLong(shop.members.deletedCount));
  }
  ShowMoveProblem(shop, moved);
  if (moved != MoveResult::Moved && moved != MoveResult::NotDurable) return;
  shop.ui.Message(ui::Format("New number: %lld\r\nName: %s %s %s", ui::AsLongLong(copy.number),
                             copy.title.Str().c_str(), copy.firstName.Str().c_str(),
                             copy.lastName.Str().c_str()),
                  kCardStopped);
  shop.ui.Panel(ui::Format("New member: %lld %s %s", ui::AsLongLong(copy.number),
                           copy.title.Str().c_str(), copy.lastName.Str().c_str()));
  shop.ui.Panel("  ");
  shop.ui.Panel(counts);
  shop.ui.Panel("  ");
}

void AmendCredit(store::Shop& shop) {
  const MemberNumber number = AskMember(shop, "Amend credit");
  if (number == 0) return;
  const MemberRecord found = shop.currentMember;
  const float noted = found.balance;
  auto entry = shop.ui.Prompt(
      ui::Format("%lld %s, owed:", ui::AsLongLong(number), found.lastName.Str().c_str()),
      store::MoneyText(noted));
  if (!entry) return;
  // Text, "nan" or a figure too large to keep its pence leaves the balance alone.
  const auto amount = ui::ReadTypedAmount(*entry, kBalanceDigits);
  if (!amount) return shop.ui.Message("Invalid amount", ui::kProblem);
  const auto after = static_cast<store::Money>(*amount);

  StoredUpdate result;
  bool logged = false;
  {
    DataLock lock(shop.dataMutex);
    result = UpdateStoredMember(lock, shop, number, [&](MemberRecord& m) {
      if (m.balance != noted) return false;  // a client terminal changed it meanwhile
      m.balance = after;
      return true;
    });
    if (result == StoredUpdate::Updated)
      logged =
          store::AppendLog(lock, shop,
                           store::LogHead(shop.clock.Now()) + "  Credit amendment" +
                               ui::Format("\r\nMember: %lld %s\r\n", ui::AsLongLong(number),
                                          found.lastName.Str().c_str()) +
                               ui::Format("Before: %.2f, After: %.2f\r\n",
                                          static_cast<double>(noted), static_cast<double>(after)));
  }
  if (result == StoredUpdate::Refused) return shop.ui.Message("Updated by client.", ui::kProblem);
  if (result != StoredUpdate::Updated) return ShowStoredUpdateProblem(shop, result);
  if (!logged) return shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
  shop.ui.Panel(ui::Format("Credit amended, member: %lld", ui::AsLongLong(number)));
  shop.ui.Panel(ui::Format("Before: %.2f, after: %.2f", static_cast<double>(noted),
                           static_cast<double>(after)));
  shop.ui.Panel("  ");
}

void PurgeCardExpiry(store::Shop& shop) {
  if (shop.ui.Ask("Confirm", "Purge all customer expiry detail?", ui::Buttons::OkCancel) !=
      ui::Answer::Ok)
    return;
  enum class Purge { Complete, NotPresent, ReadFailed, WriteFailed } purge = Purge::Complete;
  bool logged = true;
  {
    DataLock lock(shop.dataMutex);
    // The blanks are written past the journal: the commits since its last checkpoint go to the
    // file first, or their older images (expiry and all) would be put back over the purge by
    // the next checkpoint or by a replay after a crash.
    const bool checkpointed = shop.journal->Checkpoint(lock, shop);
    auto reader = store::SlotReader::Open(lock, shop, store::kMemberFile, sizeof(MemberRecord));
    auto file = store::DataFile::Open(shop.files, shop.dataDir, store::kMemberFile,
                                      store::DataFile::Mode::ReadWrite);
    if (!reader || !file) {
      purge = Purge::NotPresent;
    } else if (!checkpointed) {
      purge = Purge::WriteFailed;
    } else {
      constexpr std::size_t kExpiry = offsetof(MemberRecord, ccExpiry);
      constexpr std::size_t kExpiryBytes = sizeof(MemberRecord::ccExpiry);
      const char blank[kExpiryBytes] = {};
      for (std::int64_t slot = 0;; ++slot) {
        const char* bytes = reader->Slot(slot);
        if (!bytes) {
          if (reader->Failed()) purge = Purge::ReadFailed;
          break;
        }
        std::int64_t number;
        std::memcpy(&number, bytes, sizeof number);
        // A record whose expiry is blank already is left as it is.
        if (number <= 0 || std::memcmp(bytes + kExpiry, blank, kExpiryBytes) == 0) continue;
        MemberRecord m;
        std::memcpy(&m, bytes, sizeof m);
        m.ccExpiry = "";
        if (!file->WriteSlot(slot, &m, sizeof m)) {
          purge = Purge::WriteFailed;
          break;
        }
      }
      // The member in hand must not bring an expiry back when it is written.
      if (purge == Purge::Complete) shop.currentMember.ccExpiry = "";
      logged =
          store::AppendLog(lock, shop,
                           store::LogHead(shop.clock.Now()) + "  Purge credit card expiry\r\n" +
                               store::OperatorLine(lock, shop));
    }
  }
  switch (purge) {
    case Purge::NotPresent:
      return shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
    case Purge::ReadFailed:
      shop.ui.Message("Member.dat", ui::kProblem);
      break;
    case Purge::WriteFailed:
      shop.ui.Message("Not able to write member.dat", ui::kProblem);
      break;
    case Purge::Complete:
      break;
  }
  if (!logged) shop.ui.Message(store::kLogNotPresent, ui::kFatalError);
  if (purge != Purge::Complete) return;
  shop.ui.Message("Complete", "Purge");
}

}  // namespace kv::members
