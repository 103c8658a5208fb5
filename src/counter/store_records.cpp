/*
 * Answers the counter's look-ups and commits from the data files on this PC. A look-up of a film
 * or member holds the data mutex while it finds the slot and reads the record there. A rental
 * passes through CheckNothingMoved twice, first for CheckRental and then for CommitRental, and
 * firstLook_ carries what the first pass read to the second. Both commits change copies of the
 * settings, the member and the items, and hand them to CommitLoans as one write. The caller's
 * member is replaced only when that write succeeds. Adding and amending members is passed on, with
 * only the answer translated.
 */
#include "counter/store_records.h"

#include <sys/stat.h>

#include "counter/commit_writes.h"
#include "counter/loan_records.h"
#include "counter/pricing.h"
#include "members/terminal_members.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "store/time_stamp.h"
#include "ui/text.h"

namespace kv::counter {

using store::DataLock;
using store::FilmRecord;
using store::MemberRecord;
using ui::AsLongLong;

namespace {

// The "Rental" entry of the log, up to and including the item lines.
std::string RentalEntryHead(const ui::LocalTime& now, std::int64_t rentalNumber,
                            const MemberRecord& m) {
  return store::LogHead(now) + ui::Format("  Rental: %lld", AsLongLong(rentalNumber)) +
         ui::Format("\r\nMember %lld %s", AsLongLong(m.number), m.lastName.Str().c_str());
}

// `m` is the member with the rental already entered and `t` still holds the figures from before
// it, so the two together give the before and after amounts.
std::string RentalEntryTail(const DataLock& lock, const store::Shop& shop,
                            const RentalTransaction& t, const MemberRecord& m, double takingsToday)
    REQUIRES(shop.dataMutex) {
  std::string e;
  const double after = store::AsDouble(m.balance);
  // The line appears when either amount is not zero, the payment line below only when something
  // was owed before. Owing 5.00 and paying it all gives both lines; owing nothing before and 3.00
  // after gives this one alone.
  if (t.balanceBefore != 0 || after != 0)
    e += ui::Format("\r\nOwed before: %.2f, After: %.2f", static_cast<double>(t.balanceBefore),
                    after);
  if (t.balanceBefore != 0)
    e += ui::Format("\r\n%s Paid: %.2f", t.arrearsText.c_str(), static_cast<double>(t.arrearsPaid));
  // A reason that starts with a blank is left out, while an empty one still gets its line. The
  // empty() test must come first, since front() may not be called on an empty string.
  if (t.reasonText.empty() || t.reasonText.front() != ' ') e += "\r\nReason: " + t.reasonText;
  // The member's total includes the earlier rentals of the same transaction, so this rental's cost
  // is the difference: a total of 7.50 with 3.00 before it is logged as 3.00 and 4.50.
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

}  // namespace

Records StoreRecords::FindFilm(store::ItemNumber number, FilmRecord& film) {
  DataLock lock(shop_.dataMutex);
  auto slot = store::FindFilmSlot(lock, shop_, number);
  // The slot is looked for before the file is, so a number that is not on file answers Absent even
  // when film.dat cannot be opened.
  if (!slot) return Records::Absent;
  if (!store::DataFilePresent(lock, shop_, store::kFilmFile)) return Records::FilmNotPresent;
  return store::ReadFilmSlot(lock, shop_, *slot, film) ? Records::Done : Records::ReadFailed;
}

// Tries the candidates from cursor.slot onwards and stops at the first that passes every test.
// `accept` is called with the data mutex held, so it must not wait for the clerk. On any answer
// but Done, `cursor` and `found` stay as they were.
Records StoreRecords::NextFilmByTitle(std::string_view pattern, TitleCursor& cursor,
                                      const std::function<bool(const FilmRecord&)>& accept,
                                      FilmRecord& found) {
  DataLock lock(shop_.dataMutex);
  auto reader = store::FilmSlotReader::Open(lock, shop_);
  if (!reader) return Records::FilmNotPresent;
  FilmRecord r;
  for (auto next = store::NextTitleCandidate(lock, shop_, pattern, cursor.slot); next;
       next = store::NextTitleCandidate(lock, shop_, pattern, *next + 1)) {
    const std::int64_t s = *next;
    // The callback can only answer true or false, so a failed read is noted here as well. Without
    // the note an unreadable record would look like a title that does not match.
    bool failed = false;
    const bool read =
        store::MatchTitleRule(shop_, pattern, s, r, [&](std::int64_t at, FilmRecord& rec) {
          if (reader->Read(at, rec)) return true;
          failed = true;
          return false;
        });
    if (failed) return Records::ReadFailed;
    if (read && r.number > 0 && r.onLoanTo == 0 && accept(r)) {
      // An item found in slot 12 leaves the cursor at 13, so the next call does not find it again.
      cursor.slot = s + 1;
      cursor.after = r.number;
      found = r;
      return Records::Done;
    }
  }
  return Records::Absent;
}

Records StoreRecords::FindMember(store::MemberNumber number, MemberRecord& member) {
  DataLock lock(shop_.dataMutex);
  auto slot = store::FindMemberSlot(lock, shop_, number);
  if (!slot) return Records::Absent;
  if (!store::DataFilePresent(lock, shop_, store::kMemberFile)) return Records::MemberNotPresent;
  return store::ReadMemberSlot(lock, shop_, *slot, member) ? Records::Done : Records::ReadFailed;
}

Records StoreRecords::NextMemberByName(std::string_view lastPattern, std::string_view firstPattern,
                                       store::MemberNumber after, MemberRecord& member) {
  DataLock lock(shop_.dataMutex);
  auto reader = store::MemberSlotReader::Open(lock, shop_);
  if (!reader) return Records::MemberNotPresent;
  // The search starts at slot 0 when `after` is 0 or that member is no longer on file. A member
  // found in slot 7 makes it go on from slot 8.
  std::int64_t from = 0;
  if (after > 0) {
    auto slot = store::FindMemberSlot(lock, shop_, after);
    if (slot) from = *slot + 1;
  }
  for (auto slot = store::NextNameCandidate(lock, shop_, lastPattern, from); slot;
       slot = store::NextNameCandidate(lock, shop_, lastPattern, *slot + 1)) {
    // An unreadable record ends the search with ReadFailed, because the member in it might have
    // been a match. `member` is handed to every attempt, so its contents count only when the
    // answer is Done.
    bool readFailed = false;
    if (store::MatchNamePattern(lock, shop_, lastPattern, firstPattern, *slot, *reader, member,
                                readFailed) &&
        member.number > 0)
      return Records::Done;
    if (readFailed) return Records::ReadFailed;
  }
  return Records::Absent;
}

// Gathers what decides which records the check reads, in plain arrays that compare with ==. A
// difference in one slot is enough to make the files be read again.
StoreRecords::RentalAsked StoreRecords::AskedBy(const RentalTransaction& t, const MemberRecord& m) {
  RentalAsked asked;
  asked.member = m.number;
  for (int s = 0; s < kLoanSlots; ++s)
    asked.onLoan[static_cast<std::size_t>(s)] = m.onLoan[s].Get();
  asked.snapshot = t.loanSnapshot;
  asked.newSlot = t.newSlot;
  return asked;
}

// The answer holds only while the caller keeps the lock, and `files` may be used only after Done.
Records StoreRecords::CheckNothingMoved(const DataLock& lock, const RentalTransaction& t,
                                        const MemberRecord& m, RentalFiles& files) {
  auto slot = store::FindMemberSlot(lock, shop_, m.number);
  if (!slot) return Records::Moved;
  files.memberSlot = *slot;
  if (!store::DataFilePresent(lock, shop_, store::kMemberFile)) return Records::MemberNotPresent;
  // Nothing written since the first look, and the same rental: what it read still holds.
  const RentalAsked asked = AskedBy(t, m);
  // The film.dat test is made here too, because this path returns before the one further down is
  // reached.
  if (firstLook_ && store::DataFilePresent(lock, shop_, store::kFilmFile) &&
      firstLook_->state == store::CurrentFilesState(lock, shop_) && firstLook_->asked == asked &&
      firstLook_->files.memberSlot == *slot) {
    files = firstLook_->files;
    return Records::Done;
  }
  // Dropped before the reading starts, so an early return below leaves no old look behind. It is
  // set again only when every check has passed.
  firstLook_.reset();

  MemberRecord stored;
  if (!store::ReadMemberSlot(lock, shop_, *slot, stored)) return Records::ReadFailed;
  // Empty slots are compared as well, so a loan added elsewhere shows just as a returned one does.
  for (int s = 0; s < kLoanSlots; ++s)
    if (stored.onLoan[s] != t.loanSnapshot[static_cast<std::size_t>(s)]) return Records::Moved;
  if (!store::DataFilePresent(lock, shop_, store::kFilmFile)) return Records::FilmNotPresent;
  files.items.clear();
  files.loanSlots.clear();
  // Only slots marked new are looked up; the loans the member already had were compared above. New
  // items in slots 1 and 3 give two entries in `items`, with 1 and 3 at the same places in
  // `loanSlots`.
  for (int s = 0; s < kLoanSlots; ++s) {
    if (!t.newSlot[static_cast<std::size_t>(s)]) continue;
    auto filmSlot = store::FindFilmSlot(lock, shop_, m.onLoan[s]);
    if (!filmSlot) return Records::Moved;  // deleted meanwhile
    FilmRecord film;
    if (!store::ReadFilmSlot(lock, shop_, *filmSlot, film)) return Records::ReadFailed;
    // Any holder stops the rental, even this same member.
    if (film.onLoanTo != 0) return Records::Moved;
    files.items.push_back(HeldItem{*filmSlot, film, 0});
    files.loanSlots.push_back(s);
  }
  firstLook_ = FirstLook{store::CurrentFilesState(lock, shop_), asked, files};
  return Records::Done;
}

// The lock is let go on return, so the answer may be out of date by the time the clerk has settled
// the money, and CommitRental has to check again. `files` is thrown away here; the copy in
// firstLook_ is what the commit can use.
Records StoreRecords::CheckRental(const RentalCommit& rental) {
  DataLock lock(shop_.dataMutex);
  RentalFiles files;
  return CheckNothingMoved(lock, rental.t, rental.member, files);
}

Records StoreRecords::CommitRental(RentalCommit& rental) {
  const RentalTransaction& t = rental.t;
  MemberRecord& m = rental.member;
  const ui::LocalTime& now = rental.now;
  // One holding of the lock from the last check to the last write, so no terminal's commit
  // can slip in between.
  DataLock lock(shop_.dataMutex);
  RentalFiles files;
  const Records check = CheckNothingMoved(lock, t, m, files);
  firstLook_.reset();  // the commit writes, or found something moved: no later commit may use it
  if (check != Records::Done) return check;
  store::ConfigRecord config = shop_.config;
  // With rentalsLog[0] at 41 this rental is logged as number 42. The figure is read under the same
  // lock as the write, so two commits cannot both start from 41.
  const std::int64_t rentalNumber = config.rentalsLog[0] + 1;
  config.transactionNumber += 1;
  std::string entry = RentalEntryHead(now, rentalNumber, m);
  MemberRecord updated = m;
  for (std::size_t i = 0; i < files.items.size(); ++i) {
    HeldItem& h = files.items[i];
    // `items` and `loanSlots` run in step, so this is the member's slot that item i goes into.
    const auto s = static_cast<std::size_t>(files.loanSlots[i]);
    ItemRental item;
    // The dates are taken from the member's slot, so the item is recorded with the same ones the
    // member carries.
    item.rented = std::string(m.onLoanRented[s].View());
    item.due = std::string(m.onLoanDue[s].View());
    item.dayReturn = t.rate == RateType::DayReturn;
    item.offer = OfferNumber(t.rate);
    // Prices are whole hundredths, so 250 becomes 2.50 below. A day return has one price whatever
    // the item's charge band, and a slot marked free brings the item no revenue.
    const std::int64_t price =
        item.dayReturn ? config.dayReturnPrice.Get() : config.BandPrice(h.after.chargeBand);
    item.revenue = t.freeSlot[s] ? 0.0f : static_cast<float>(static_cast<double>(price) * 0.01);
    RecordItemRental(config, updated, h.after, item, now);
    entry += ui::Format("\r\n%lld  %s", AsLongLong(h.after.number), h.after.title.Str().c_str());
  }
  // Added before the end of the log entry is built, since that prints the day's takings with this
  // rental in them: 100.00 and a rental of 7.50 give 107.50.
  config.takingsToday += static_cast<float>(t.takings);
  entry += RentalEntryTail(lock, shop_, t, updated, store::AsDouble(config.takingsToday));
  // The items, the member, the figures and the log entry reach the disk together. A commit
  // whose sync failed is the shop's all the same and goes out with the next SaveConfig.
  const store::CommitResult result = CommitLoans(
      lock, shop_, files.items, HeldMember{files.memberSlot, updated}, config, std::move(entry));
  if (result == store::CommitResult::NotWritten) return Records::WriteFailed;
  // Nothing was written either: a rental is not made without its log entry.
  if (result == store::CommitResult::LogNotWritten) return Records::LogFailed;
  m = updated;
  return Records::Done;
}

// Checks the member on file against the loans shown, then takes the ticked items back: every
// item record, the member and the figures in one holding of the lock and one journaled commit,
// so a terminal's commit for the same member cannot slip in between and a crash leaves the
// return wholly there or wholly absent.
Records StoreRecords::CommitReturn(ReturnCommit& back) {
  const ui::LocalTime& now = back.now;
  // Made once, so all items of the return carry the same time.
  const std::string stamp = store::MakeTimeStamp(now);
  DataLock lock(shop_.dataMutex);
  auto memberSlot = store::FindMemberSlot(lock, shop_, back.memberNumber);
  if (!memberSlot) return Records::Moved;  // deleted meanwhile
  if (!store::DataFilePresent(lock, shop_, store::kMemberFile)) return Records::MemberNotPresent;
  MemberRecord updated;
  if (!store::ReadMemberSlot(lock, shop_, *memberSlot, updated)) return Records::ReadFailed;
  for (int s = 0; s < kLoanSlots; ++s)
    if (updated.onLoan[s] != back.snapshot[static_cast<std::size_t>(s)]) return Records::Moved;

  if (!store::DataFilePresent(lock, shop_, store::kFilmFile)) return Records::FilmNotPresent;
  store::ConfigRecord config = shop_.config;
  std::vector<HeldItem> items;
  for (const store::ItemNumber number : back.ticked) {
    // Starts out zeroed, so a ticked item that is no longer on file takes the mismatch branch and
    // passes a blank last rental to RecordItemReturn.
    FilmRecord film{};
    auto filmSlot = store::FindFilmSlot(lock, shop_, number);
    if (filmSlot && !store::ReadFilmSlot(lock, shop_, *filmSlot, film)) return Records::WriteFailed;
    if (filmSlot && film.onLoanTo == updated.number) {
      FilmRecord after = film;
      back.titles.push_back(film.title.Str());
      // A late item's charge goes to its own revenue and to the return's total: charges of 1.50
      // and 2.00 leave `overdue` at 3.50 and two entries in `late`. When LateCharge gives nothing,
      // neither changes.
      if (auto late = LateCharge(config, film, now)) {
        after.totalRevenue += late->charge;
        back.overdue += static_cast<double>(late->charge);
        back.late.push_back(*late);
      }
      after.onLoanTo = 0;
      after.dueBack.Clear();
      items.push_back(HeldItem{*filmSlot, after, 0});
    } else {
      // The record names someone else, or nobody: the member's slot is cleared all the same,
      // so member and item agree afterwards.
      ++back.mismatches;
    }
    RecordItemReturn(config, updated, number, film.lastRental.View(), stamp);
  }
  // The transaction stays open while the member still holds even one item.
  if (!HoldsItems(updated)) updated.transactionOpen = 0;

  // A commit whose sync failed is the shop's all the same and reaches the disk with the next
  // checkpoint.
  const store::CommitResult result =
      CommitLoans(lock, shop_, items, HeldMember{*memberSlot, updated}, config);
  // The titles, late items and totals in `back` may be partly filled by now, so they count only
  // after Done. They are added to and not reset, so each attempt needs a fresh ReturnCommit.
  if (result == store::CommitResult::NotWritten || result == store::CommitResult::LogNotWritten)
    return Records::WriteFailed;
  back.member = updated;
  return Records::Done;
}

// The number is not reserved: the lock is let go on return, and an AddMember that comes later can
// still answer InUse.
std::optional<store::MemberNumber> StoreRecords::NextMemberNumber() {
  DataLock lock(shop_.dataMutex);
  return store::NextFreeMemberNumber(lock, shop_);
}

MemberWrite MemberWriteFromCode(std::int32_t code, bool amend) {
  using namespace members::member_code;
  // One code serves two cases, and `amend` tells them apart: the number is taken when adding and
  // missing when amending. Codes not listed count as a file error.
  switch (code) {
    case kDone:
      return MemberWrite::Written;
    case kOutOfRange:
      return MemberWrite::OutOfRange;
    case kInUseOrMissing:
      return amend ? MemberWrite::NotFound : MemberWrite::InUse;
    default:
      return MemberWrite::FileError;
  }
}

MemberWrite StoreRecords::AddMember(const MemberRecord& member) {
  return MemberWriteFromCode(members::AddMember(shop_, member), false);
}

MemberWrite StoreRecords::AmendMember(const MemberRecord& member) {
  return MemberWriteFromCode(members::AmendMember(shop_, member), true);
}

std::optional<std::filesystem::path> StoreRecords::FetchPicture(std::string_view name) {
  // Only a plain name is taken, so the path stays directly inside the data directory: "m12.bmp" is
  // looked for there, while "a/m12.bmp" and ".." give nothing.
  if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos || name == "." ||
      name == "..")
    return std::nullopt;
  const std::filesystem::path path = shop_.dataDir / std::string(name);
  std::error_code ec;
  // With the error code passed in, a file system error does not throw and counts as no picture.
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

}  // namespace kv::counter
