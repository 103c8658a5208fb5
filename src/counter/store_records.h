// The shop's records in this PC's data files: the main PC's side of ShopRecords.
#pragma once

#include "counter/shop_records.h"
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
  store::Shop& shop_;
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
