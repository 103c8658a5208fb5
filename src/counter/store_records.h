// The shop's records in this PC's data files: the main PC's side of ShopRecords.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "counter/commit_writes.h"
#include "counter/shop_records.h"
#include "store/record_files.h"
#include "store/shop.h"

namespace kv::counter {

class StoreRecords final : public ShopRecords {
 public:
  explicit StoreRecords(store::Shop& shop) : shop_(shop) {}

  bool RefreshSettings() override { return true; }
  Records FindFilm(store::ItemNumber number, store::FilmRecord& film) override;
  Records NextFilmByTitle(std::string_view pattern, TitleCursor& cursor,
                          const std::function<bool(const store::FilmRecord&)>& accept,
                          store::FilmRecord& film) override;
  Records FindMember(store::MemberNumber number, store::MemberRecord& member) override;
  Records NextMemberByName(std::string_view lastPattern, std::string_view firstPattern,
                           store::MemberNumber after, store::MemberRecord& member) override;
  Records CheckRental(const RentalCommit& rental) override;
  Records CommitRental(RentalCommit& rental) override;
  Records CommitReturn(ReturnCommit& back) override;
  std::optional<store::MemberNumber> NextMemberNumber() override;
  MemberWrite AddMember(const store::MemberRecord& member) override;
  MemberWrite AmendMember(const store::MemberRecord& member) override;
  std::optional<std::filesystem::path> FetchPicture(std::string_view name) override;

 private:
  // The member's slot and the rental's new items as read for the commit.
  struct RentalFiles {
    std::int64_t memberSlot = 0;
    std::vector<HeldItem> items;
    std::vector<int> loanSlots;  // the member's slot of each item
  };
  // What the checks of a rental read the files for.
  struct RentalAsked {
    store::MemberNumber member = 0;
    std::array<std::int64_t, kLoanSlots> onLoan{};
    std::array<std::int64_t, kLoanSlots> snapshot{};
    std::array<bool, kLoanSlots> newSlot{};
    bool operator==(const RentalAsked&) const = default;
  };
  static RentalAsked AskedBy(const RentalTransaction& t, const store::MemberRecord& m);
  // What a rental's first look read, and from what: when the commit finds the files as they
  // were and the rental the same, it takes these instead of reading them all again.
  struct FirstLook {
    store::FilesState state;
    RentalAsked asked;
    RentalFiles files;
  };
  // The checks of a rental against the files (the member on file still holding what the rental
  // began with, each new item there and on no loan); reads the files unless the first look read
  // them and nothing has changed since.
  Records CheckNothingMoved(const store::DataLock& lock, const RentalTransaction& t,
                            const store::MemberRecord& m, RentalFiles& files)
      REQUIRES(shop_.dataMutex);

  store::Shop& shop_;
  std::optional<FirstLook> firstLook_;
};

// The records a counter operation works on: the ones given, or this PC's own in `local`.
inline ShopRecords& RecordsOr(ShopRecords* given, std::optional<StoreRecords>& local,
                              store::Shop& shop) {
  if (given) return *given;
  return local.emplace(shop);
}

// The answer of a member add or amend as a result.
MemberWrite MemberWriteFromCode(std::int32_t code, bool amend);

}  // namespace kv::counter
