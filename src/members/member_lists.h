// Screen lists of members over the MemberIndex, and the searches that show a clerk possible
// duplicates of a member being enrolled.
#pragma once

#include <string>

#include "lists/list_window.h"
#include "store/shop.h"

namespace kv::members {

// A list that walks the MemberIndex in number order from a start number and fills rows from
// the members its rule selects. "More" goes on from the number after the last one examined.
class MemberIndexList : public lists::ListKind {
 public:
  explicit MemberIndexList(store::MemberNumber start = 1) { cursor.next = start; }
  bool FillPage(store::Shop& shop, lists::ListGrid& grid) override;
  bool OpensRows() const override { return true; }
  void OpenRow(store::Shop& shop, const lists::ListRow& row) override;

  lists::ListCursor cursor;

 protected:
  // Before the record is read: whether the slot can hold a member of the list, by the member
  // index (read under the caller's holding of the lock).
  virtual bool SlotMayMatch(const store::RecordIndex&, std::int64_t /*slot*/) const { return true; }
  virtual bool Selects(const store::MemberRecord& member) const = 0;
  virtual lists::ListRow Row(const store::MemberRecord& member) const = 0;
};

// Members with the new member's last name: the first two characters by the index's name
// prefix, the rest compared exactly.
class SameNameList : public MemberIndexList {
 public:
  explicit SameNameList(std::string lastName) : lastName_(std::move(lastName)) {}
  bool OpensRows() const override { return false; }

 protected:
  bool SlotMayMatch(const store::RecordIndex& members, std::int64_t slot) const override;
  bool Selects(const store::MemberRecord& member) const override;
  lists::ListRow Row(const store::MemberRecord& member) const override;

 private:
  std::string lastName_;
};

// Members whose road begins with the text (case-sensitive).
class SameRoadList : public SameNameList {
 public:
  explicit SameRoadList(std::string road) : SameNameList(""), road_(std::move(road)) {}

 protected:
  bool SlotMayMatch(const store::RecordIndex&, std::int64_t) const override { return true; }
  bool Selects(const store::MemberRecord& member) const override;

 private:
  std::string road_;
};

// The searches enrolment shows before "Store record?": silent when nothing is found.
void NewMemberNameSearch(store::Shop& shop, const store::MemberRecord& newMember);
void NewMemberAddressSearch(store::Shop& shop, const store::MemberRecord& newMember);

// "By address" (Members menu, Ctrl+B): asks for the first line of the address.
void MembersByAddress(store::Shop& shop);
// The list for a first address line already asked for.
void MembersByAddress(store::Shop& shop, const std::string& road);

}  // namespace kv::members
