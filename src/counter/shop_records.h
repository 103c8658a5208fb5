// What the counter needs of the shop's records, wherever they are kept: the data files of this
// PC (StoreRecords), or the main PC's reached through the client-terminal service at a terminal.
// The rental, the return, the prices, the payments and the receipts run unchanged over either.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "counter/payments.h"
#include "counter/rental_state.h"
#include "store/film_record.h"
#include "store/member_record.h"
#include "ui/clock.h"

namespace kv::counter {

// How a look-up or a commit ended.
enum class Records {
  Done,              // found, or committed
  Absent,            // not on file
  Moved,             // the member or an item changed since the form opened: "Update by client"
  FilmNotPresent,    // film.dat cannot be opened
  MemberNotPresent,  // member.dat cannot be opened
  ReadFailed,        // a record could not be read
  WriteFailed,       // nothing was written
  LogFailed,         // nothing was written: the log entry could not be
  Unreachable,       // the records could not be reached, and the clerk stopped trying
};

// Where a title search goes on from: the slot at the main PC, the last item found at a terminal.
struct TitleCursor {
  std::int64_t slot = 0;
  store::ItemNumber after = 0;
};

// A rental ready to commit: the member as the rental leaves it (counts, money, stamps and the
// new items in their slots) with the transaction's marks and figures.
struct RentalCommit {
  const RentalTransaction& t;
  store::MemberRecord& member;  // the committed image on success
  ui::LocalTime now;
};

// A return ready to commit: the ticked items of a member whose loans were `snapshot` when the
// form opened. On success `member` is the member as written, with what the steps after the
// writes need.
struct ReturnCommit {
  store::MemberNumber memberNumber = 0;
  std::array<std::int64_t, kLoanSlots> snapshot{};
  std::vector<store::ItemNumber> ticked;
  ui::LocalTime now;

  store::MemberRecord member{};     // as written
  std::vector<LateItem> late;       // the late items with their charges
  double overdue = 0;               // their total
  std::vector<std::string> titles;  // of the items taken back
  int mismatches = 0;               // ticked items whose record named another holder

  // Where the money must go with the return (a terminal's, in one operation), `settle` is
  // called once `member`, `late` and `overdue` are known and before anything is sent, when
  // there is something to settle: it sets the balance the settlement began from and ended at,
  // and the cash taken. Where the return is written first and its money settled after (this
  // PC's files) it is not called.
  std::function<void(ReturnCommit&)> settle;
  float balanceBefore = 0;
  float balanceAfter = 0;
  double takings = 0;
};

// The answer of a member add or amend.
enum class MemberWrite { Written, OutOfRange, InUse, NotFound, FileError, Unreachable };

class ShopRecords {
 public:
  virtual ~ShopRecords() = default;

  // True where the records are another PC's: the commits are logged there, in its own words,
  // and what has no operation of its own (a correction, a payment apart from a rental or a
  // return) is left to that PC.
  virtual bool Remote() const { return false; }

  // Brings the shop's settings (shop.config and the heading) up to date: a terminal reads the
  // main PC's; the main PC holds its own already. False when they could not be read.
  virtual bool RefreshSettings() = 0;

  virtual Records FindFilm(store::ItemNumber number, store::FilmRecord& film) = 0;
  // The next item in file order after `cursor` whose title matches `pattern` ("?" any
  // character), that is not on loan and that `accept` takes; `cursor` moves on to it.
  virtual Records NextFilmByTitle(std::string_view pattern, TitleCursor& cursor,
                                  const std::function<bool(const store::FilmRecord&)>& accept,
                                  store::FilmRecord& film) = 0;
  virtual Records FindMember(store::MemberNumber number, store::MemberRecord& member) = 0;
  // The next member in file order after member `after` (0: from the start) whose names match.
  virtual Records NextMemberByName(std::string_view lastPattern, std::string_view firstPattern,
                                   store::MemberNumber after, store::MemberRecord& member) = 0;

  // The look before a rental's credit settlement asks anything: the member's loans as the
  // rental began and every new item still in stock.
  virtual Records CheckRental(const RentalCommit& rental) = 0;
  // The rental's writes, checked again in the same step: all of it or nothing.
  virtual Records CommitRental(RentalCommit& rental) = 0;
  // The return's writes: all of it or nothing.
  virtual Records CommitReturn(ReturnCommit& back) = 0;

  virtual std::optional<store::MemberNumber> NextMemberNumber() = 0;
  virtual MemberWrite AddMember(const store::MemberRecord& member) = 0;
  // The personal fields of the member on file; loans, money and photo flag stay as they are.
  virtual MemberWrite AmendMember(const store::MemberRecord& member) = 0;
  // A picture of the data directory by its plain name ("m12.bmp"), as a file this program can
  // open; nothing when there is none.
  virtual std::optional<std::filesystem::path> FetchPicture(std::string_view name) = 0;
};

}  // namespace kv::counter
