/*
 * Walks the member index a page at a time and turns the records that pass a subclass's tests into
 * rows. FillPage holds the data lock and drives the walk; a subclass can turn a slot down from the
 * index alone, which saves reading the record, and then judges the record itself. The search
 * functions build such a list and run it.
 */
#include "members/member_lists.h"

#include <algorithm>

#include "members/member_display.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "store/tax.h"
#include "ui/captions.h"

namespace kv::members {

using store::MemberRecord;

void MemberIndexList::OpenRow(store::Shop& shop, const lists::ListRow& row) {
  ShowMemberNumber(shop, lists::RowNumber(row));
}

bool MemberIndexList::FillPage(store::Shop& shop, lists::ListGrid& grid) {
  if (cursor.exhausted) return true;
  bool present = true;
  {
    store::DataLock lock(shop.dataMutex);
    auto reader = store::MemberSlotReader::Open(lock, shop);
    present = reader.has_value();
    // The position is looked up again for each page from a member number, because the index may
    // have changed while the lock was free between pages.
    std::size_t pos = store::FindMemberPosition(lock, shop, std::max<std::int64_t>(cursor.next, 1));
    MemberRecord member;
    while (present && !grid.Full()) {
      if (pos >= shop.members.Size()) {
        cursor.exhausted = true;
        break;
      }
      const store::IndexEntry entry = shop.members.At(pos++);
      if (entry.number < 1) continue;
      // Moved on before the tests below, so a member that is turned down or cannot be read is not
      // examined again on the next page. After member 57 the next page starts at 58.
      cursor.next = entry.number + 1;
      if (!SlotMayMatch(shop.members, entry.slot)) continue;
      if (!reader->Read(entry.slot, member)) break;  // the page ends with what it has
      if (member.number.Get() >= 1 && Selects(member)) grid.Add(Row(member));
    }
  }
  if (!present) shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
  return present;
}

// Compares the first two characters, 'S' and 'm' for "Smith". A one-letter name needs a zero
// second character, and an empty name matches no slot.
bool SameNameList::SlotMayMatch(const store::RecordIndex& members, std::int64_t slot) const {
  const store::Prefix prefix = members.PrefixOf(slot);
  const char first = lastName_.empty() ? '\0' : lastName_[0];
  const char second = lastName_.size() > 1 ? lastName_[1] : '\0';
  return prefix[0] != 0 && prefix[0] == first && prefix[1] == second;
}

bool SameNameList::Selects(const MemberRecord& member) const {
  const std::string_view name = member.lastName.View();
  const std::string_view wanted = lastName_;
  // Only the rest is compared, "ith" for "Smith", since SlotMayMatch has settled the start. The
  // min keeps substr from throwing on names shorter than two characters.
  return name.substr(std::min<std::size_t>(2, name.size())) ==
         wanted.substr(std::min<std::size_t>(2, wanted.size()));
}

lists::ListRow SameNameList::Row(const MemberRecord& m) const {
  return lists::ListRow{std::to_string(m.number.Get()), m.lastName.Str() + " " + m.firstName.Str(),
                        m.road.Str(), store::MoneyText(m.balance)};
}

bool SameRoadList::Selects(const MemberRecord& member) const {
  // An empty text is the start of every road, so it selects all members read.
  return member.road.View().starts_with(road_);
}

void NewMemberNameSearch(store::Shop& shop, const MemberRecord& newMember) {
  SameNameList list(newMember.lastName.Str());
  lists::RunList(shop, list, "New member search: name", false);
}

void NewMemberAddressSearch(store::Shop& shop, const MemberRecord& newMember) {
  SameRoadList list(newMember.road.Str());
  lists::RunList(shop, list, "New member search: address", false);
}

void MembersByAddress(store::Shop& shop) {
  auto road = shop.ui.Prompt("Enter first line of address", "");
  if (!road) return;
  if (road->size() >= 30) {
    shop.ui.Message("Limit 28 characters", ui::kProblem);
    return;
  }
  MembersByAddress(shop, *road);
}

void MembersByAddress(store::Shop& shop, const std::string& road) {
  {
    store::DataLock lock(shop.dataMutex);
    if (store::FindMemberPosition(lock, shop, 1) >= shop.members.Size()) return;
  }
  SameRoadList list(road);
  lists::RunList(shop, list, "New member search: address", true);
}

}  // namespace kv::members
