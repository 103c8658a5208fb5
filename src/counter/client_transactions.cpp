#include "counter/client_transactions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

#include "counter/commit_writes.h"
#include "counter/pricing.h"
#include "counter/rental_state.h"
#include "store/commit.h"
#include "store/data_file.h"
#include "store/dates.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/time_stamp.h"
#include "ui/text.h"

namespace kv::counter {

using store::DataLock;
using store::FilmRecord;
using store::MemberRecord;

namespace {

std::string_view BoundedText(const char* text, std::size_t size) {
  const void* z = std::memchr(text, 0, size);
  return std::string_view(text,
                          z ? static_cast<std::size_t>(static_cast<const char*>(z) - text) : size);
}

// The member of a client commit, read under the lock.
struct CommitMember {
  std::int64_t slot = 0;
  MemberRecord record;
};

// Finds and reads the member; on failure `code` says why (`missingFile` when member.dat
// cannot be read).
std::optional<CommitMember> ReadCommitMember(const DataLock& lock, store::Shop& shop,
                                             store::MemberNumber number, std::int32_t missingFile,
                                             std::int32_t& code) REQUIRES(shop.dataMutex) {
  CommitMember m;
  auto slot = store::FindMemberSlot(lock, shop, number);
  if (!slot) {
    code = client_code::kNotFound;
    return std::nullopt;
  }
  m.slot = *slot;
  if (!store::DataFilePresent(lock, shop, store::kMemberFile) ||
      !store::ReadMemberSlot(lock, shop, m.slot, m.record)) {
    code = missingFile;
    return std::nullopt;
  }
  return m;
}

// The "Client:" line of both log entries; the terminal's text cannot break the line.
std::string ClientLine(const char (&clientText)[512]) {
  return "\r\nClient: " + ui::WithoutControlCharacters(BoundedText(clientText, 512)) + "\r\n";
}

// A member's last name for a log line.
std::string LogName(const MemberRecord& member) {
  return ui::WithoutControlCharacters(member.lastName.View());
}

// Journals the items, the member, the figures and the log entry as one commit; the terminal
// hears 0 only once it is on disk.
std::int32_t WriteCommit(DataLock& lock, store::Shop& shop, const std::vector<HeldItem>& items,
                         const CommitMember& member, const MemberRecord& updated,
                         const store::ConfigRecord& figures, std::string entry)
    REQUIRES(shop.dataMutex) {
  const store::CommitResult result =
      CommitLoans(lock, shop, items, HeldMember{member.slot, updated}, figures, std::move(entry));
  return result == store::CommitResult::Committed ? client_code::kCommitted
                                                  : client_code::kFileError;
}

// Money a terminal sends stays within what a clerk may type (1,000,000 either way): NaN or
// infinity would spread into every sum, and a huge finite amount turns the day's figures to
// infinity in a few commits.
bool WithinMoneyLimit(float amount) {
  return std::isfinite(amount) && std::fabs(static_cast<double>(amount)) <= kMaxMoneyEntry;
}
bool MoneyWithinLimit(std::initializer_list<float> amounts) {
  for (float a : amounts)
    if (!WithinMoneyLimit(a)) return false;
  return true;
}

// A rental period a terminal may ask for: 0 (a day return) up to a year. The settings allow at
// most 60 days, and a closed day adds a few; a year leaves room for a terminal priced under other
// settings while keeping every due date near.
inline constexpr int kMaxClientRentalDays = 365;
bool DaysWithinLimit(const store::I32 (&days)[store::kLoanSlots],
                     const store::I64 (&items)[store::kLoanSlots]) {
  for (int i = 0; i < store::kLoanSlots; ++i)
    if (items[i] != 0 && (days[i] < 0 || days[i] > kMaxClientRentalDays)) return false;
  return true;
}

// Item numbers are positive; a negative one would find a deleted slot (0 is an empty place).
bool AnyNegative(const store::I64 (&items)[store::kLoanSlots]) {
  for (const store::I64& item : items)
    if (item < 0) return true;
  return false;
}

bool Repeated(const store::I64 (&items)[store::kLoanSlots], int i) {
  for (int k = 0; k < i; ++k)
    if (items[k] == items[i]) return true;
  return false;
}

}  // namespace

float ClientBalance(float onFile, float before, float after) {
  return onFile != before ? onFile + (after - before) : after;
}

std::int32_t ClientRental(store::Shop& shop, const ClientRentalRequest& request) {
  using namespace client_code;
  const store::MemberNumber number = request.member;
  if (number < 1 || number > store::kMaxClientNumber) return kOutOfRange;
  if (!MoneyWithinLimit(
          {request.balanceBefore, request.balanceAfter, request.rentalValue, request.takings}) ||
      !DaysWithinLimit(request.days, request.items))
    return kOutOfRange;
  if (AnyNegative(request.items)) return kNotFound;

  DataLock lock(shop.dataMutex);
  std::int32_t code = kCommitted;
  auto commit = ReadCommitMember(lock, shop, number, kOutOfRange, code);
  if (!commit) return code;
  const MemberRecord& member = commit->record;

  int held = 0, requested = 0;
  for (int i = 0; i < store::kLoanSlots; ++i) {
    if (member.onLoan[i] != 0) ++held;
    if (request.items[i] != 0) ++requested;
  }
  if (held + requested > store::kLoanSlots) return kLimit;
  const float previous = held > 0 ? member.transactionTotal.Get() : 0.0f;

  if (!store::DataFilePresent(lock, shop, store::kFilmFile)) return kFileError;
  std::vector<HeldItem> items;
  for (int i = 0; i < store::kLoanSlots; ++i) {
    const store::ItemNumber item = request.items[i];
    if (item == 0) continue;
    auto slot = store::FindFilmSlot(lock, shop, item);
    if (!slot) return kNotFound;
    FilmRecord film;
    if (!store::ReadFilmSlot(lock, shop, *slot, film)) return kFileError;
    // The same item twice in one request would be lent twice.
    if (film.onLoanTo != 0 || Repeated(request.items, i)) return kLoanState;
    items.push_back(HeldItem{*slot, film, request.days[i]});
  }

  const ui::LocalTime now = shop.clock.Now();
  const std::string stamp = store::MakeTimeStamp(now);
  store::ConfigRecord config = shop.config;
  MemberRecord updated = member;
  for (HeldItem& h : items) {
    ItemRental rental;
    rental.rented = stamp;
    rental.due = h.days == 0 ? stamp : DueStampAfter(h.days, now);
    rental.revenue = static_cast<float>(config.BandPrice(h.after.chargeBand)) * 0.01f;
    rental.dayReturn = h.days == 0;
    rental.offer = request.offer;
    RecordItemRental(config, updated, h.after, rental, now);
  }

  updated.lastUsed = stamp;
  updated.totalRented += requested;
  updated.transactionOpen = held == 0 && requested == 0 ? 0 : 2;
  updated.balance = ClientBalance(member.balance, request.balanceBefore, request.balanceAfter);
  // A difference applied to a balance changed meanwhile must land within the limit too.
  if (!WithinMoneyLimit(updated.balance)) return kOutOfRange;
  updated.transactionTotal = request.rentalValue + previous;
  updated.rentalCredits = request.rentalCredits.Get();
  config.transactionNumber += 1;
  config.takingsToday += request.takings;

  std::string entry =
      ui::Format("\r\n%02d:%02d %02d/%02d/%d Client rental: %d", now.hour, now.minute, now.day,
                 now.month, now.year, static_cast<int>(config.rentalsLog[0].Get()));
  entry += ClientLine(request.clientText);
  entry += ui::Format("Member %lld %s, %d items\r\n", static_cast<long long>(number),
                      LogName(updated).c_str(), requested);
  entry += ui::Format("Takings: %.2f\r\n", static_cast<double>(config.takingsToday.Get()));
  return WriteCommit(lock, shop, items, *commit, updated, config, std::move(entry));
}

std::int32_t ClientReturn(store::Shop& shop, const ClientReturnRequest& request) {
  using namespace client_code;
  const store::MemberNumber number = request.member;
  if (number < 1 || number > store::kMaxClientNumber) return kOutOfRange;
  if (!MoneyWithinLimit({request.balanceBefore, request.balanceAfter, request.takings}))
    return kOutOfRange;
  if (AnyNegative(request.items)) return kNotFound;

  DataLock lock(shop.dataMutex);
  std::int32_t code = kCommitted;
  auto commit = ReadCommitMember(lock, shop, number, kFileError, code);
  if (!commit) return code;
  const MemberRecord& member = commit->record;
  if (member.transactionOpen == 0) return kLimit;

  for (int i = 0; i < store::kLoanSlots; ++i) {
    const store::ItemNumber item = request.items[i];
    if (item == 0) continue;
    bool held = false;
    for (int s = 0; s < store::kLoanSlots; ++s)
      if (member.onLoan[s] == item) held = true;
    if (!held || Repeated(request.items, i)) return kLoanState;
  }

  if (!store::DataFilePresent(lock, shop, store::kFilmFile)) return kFileError;
  std::vector<HeldItem> items;
  for (int i = 0; i < store::kLoanSlots; ++i) {
    const store::ItemNumber item = request.items[i];
    if (item == 0) continue;
    auto slot = store::FindFilmSlot(lock, shop, item);
    if (!slot) return kNotFound;
    FilmRecord film;
    if (!store::ReadFilmSlot(lock, shop, *slot, film)) return kFileError;
    if (film.onLoanTo != number) return kLoanState;
    items.push_back(HeldItem{*slot, film, 0});
  }

  const ui::LocalTime now = shop.clock.Now();
  const std::string stamp = store::MakeTimeStamp(now);
  store::ConfigRecord config = shop.config;
  MemberRecord updated = member;
  for (HeldItem& h : items) {
    FilmRecord& film = h.after;
    film.onLoanTo = 0;
    film.dueBack = std::string(15, ' ');
    film.totalRevenue += static_cast<float>(config.BandOverdue(film.chargeBand)) * 0.01f;
    RecordItemReturn(config, updated, film.number, film.lastRental.View(), stamp);
  }
  if (!HoldsItems(updated)) updated.transactionOpen = 0;
  updated.balance = ClientBalance(member.balance, request.balanceBefore, request.balanceAfter);
  // A difference applied to a balance changed meanwhile must land within the limit too.
  if (!WithinMoneyLimit(updated.balance)) return kOutOfRange;
  config.takingsToday += request.takings;

  std::string entry = ui::Format("\r\n%02d:%02d %02d/%02d/%d Client return", now.hour, now.minute,
                                 now.day, now.month, now.year);
  entry += ClientLine(request.clientText);
  entry +=
      ui::Format("Member %lld %s\r\n", static_cast<long long>(number), LogName(updated).c_str());
  entry += ui::Format("Takings: %.2f\r\n", static_cast<double>(config.takingsToday.Get()));
  return WriteCommit(lock, shop, items, *commit, updated, config, std::move(entry));
}

}  // namespace kv::counter
