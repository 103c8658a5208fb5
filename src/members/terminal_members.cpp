#include "members/terminal_members.h"

#include <cmath>
#include <cstring>
#include <string>

#include "store/commit.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/record_files.h"
#include "ui/text.h"

namespace kv::members {

using store::DataLock;

namespace {

// A text field as a terminal sent it, its control characters made blanks, so that none reaches
// a log line later (a client rental's member line, a clerk's amendment).
template <std::size_t N>
store::FixedText<N> TerminalText(const store::FixedText<N>& sent) {
  store::FixedText<N> text = sent;
  const std::string clean = ui::WithoutControlCharacters(sent.View());
  std::memcpy(text.data, clean.data(), clean.size());
  return text;
}

// The fields a terminal may set in an added or amended member; loans, balance, histories and
// the photo flag stay the shop's.
void TakeTerminalFields(store::MemberRecord& m, const store::MemberRecord& request) {
  m.category = request.category.Get();
  m.discount = request.discount.Get();
  m.title = TerminalText(request.title);
  m.firstName = TerminalText(request.firstName);
  m.lastName = TerminalText(request.lastName);
  m.road = TerminalText(request.road);
  m.town = TerminalText(request.town);
  m.state = TerminalText(request.state);
  m.postCode = TerminalText(request.postCode);
  m.telephone1 = TerminalText(request.telephone1);
  m.telephone2 = TerminalText(request.telephone2);
  m.pin = TerminalText(request.pin);
  m.comment = TerminalText(request.comment);
  m.creditCard = TerminalText(request.creditCard);
  m.family1 = TerminalText(request.family1);
  m.family2 = TerminalText(request.family2);
  m.drivingLicence = TerminalText(request.drivingLicence);
  m.social = TerminalText(request.social);
  m.comment2 = TerminalText(request.comment2);
  m.ccExpiry = TerminalText(request.ccExpiry);
  m.email = TerminalText(request.email);
  m.dateOfBirth = TerminalText(request.dateOfBirth);
  m.joinDate = TerminalText(request.joinDate);
}

// The figures rentals change, which a new member takes from the terminal.
void TakeStartingFigures(store::MemberRecord& m, const store::MemberRecord& request) {
  m.totalRented = request.totalRented.Get();
  m.rentalCredits = request.rentalCredits.Get();
}

// Every amount of a member image must be a number: NaN or infinity would spread into sums.
bool FiniteMoney(const store::MemberRecord& m) {
  return std::isfinite(m.discount.Get()) && std::isfinite(m.balance.Get()) &&
         std::isfinite(m.transactionTotal.Get());
}

}  // namespace

std::int32_t AddMember(store::Shop& shop, const store::MemberRecord& request) {
  using namespace member_code;
  const store::MemberNumber number = request.number;
  if (number < 1 || number > store::kMaxClientNumber || !FiniteMoney(request)) return kOutOfRange;
  store::MemberRecord m = store::NewMemberRecord();
  m.number = number;
  TakeTerminalFields(m, request);
  TakeStartingFigures(m, request);

  DataLock lock(shop.dataMutex);
  if (store::FindMemberSlot(lock, shop, number)) return kInUseOrMissing;
  if (!store::FileExists(shop.files, shop.dataDir, store::kMemberFile)) return kFileError;
  // The record and the day's count of new members go to disk together.
  const store::PendingInsert entry =
      store::InsertMemberEntry(lock, shop, number, m.lastName.View());
  shop.members.CommitInsert(entry);
  store::ConfigRecord figures = shop.config;
  figures.NewMembersToday() += 1;
  store::Commit commit(shop);
  commit.Member(entry.slot, m);
  commit.Figures(figures);
  switch (commit.Apply(lock)) {
    case store::CommitResult::Committed:
      return kDone;
    case store::CommitResult::NotDurable:
      return kFileError;
    case store::CommitResult::NotWritten:
    case store::CommitResult::LogNotWritten:
      break;
  }
  shop.members.RevertInsert(entry);
  return kFileError;
}

std::int32_t AmendMember(store::Shop& shop, const store::MemberRecord& request) {
  using namespace member_code;
  const store::MemberNumber number = request.number;
  if (number < 1 || number > store::kMaxClientNumber || !FiniteMoney(request)) return kOutOfRange;
  DataLock lock(shop.dataMutex);
  auto slot = store::FindMemberSlot(lock, shop, number);
  if (!slot) return kInUseOrMissing;
  // Read and written back within one holding of the lock: the rentals counted meanwhile, the
  // credits, the money and the loans all stay as they are on file.
  store::MemberRecord m;
  if (!store::FileExists(shop.files, shop.dataDir, store::kMemberFile) ||
      !store::ReadMemberSlot(lock, shop, *slot, m))
    return kFileError;
  TakeTerminalFields(m, request);
  // Through the journal, so the terminal is answered once the amendment is on disk, sharing
  // the sync of concurrent commits.
  store::Commit commit(shop);
  commit.Member(*slot, m);
  switch (commit.Apply(lock)) {
    case store::CommitResult::Committed:
      break;
    case store::CommitResult::NotDurable:
    case store::CommitResult::NotWritten:
    case store::CommitResult::LogNotWritten:
      return kWriteFailed;
  }
  // The lock was let go for the sync: the member may have been deleted meanwhile.
  if (store::FindMemberSlot(lock, shop, number) == slot)
    store::SetMemberPrefix(lock, shop, *slot, m.lastName.View());
  return kDone;
}

}  // namespace kv::members
