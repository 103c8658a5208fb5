#include "counter/commit_writes.h"

namespace kv::counter {

bool WriteItems(store::DataFile& films, const std::vector<HeldItem>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!films.WriteSlot(items[i].slot, &items[i].after, sizeof(store::FilmRecord))) {
      for (std::size_t k = 0; k < i; ++k)
        (void)films.WriteSlot(items[k].slot, &items[k].before, sizeof(store::FilmRecord));
      return false;
    }
  }
  return true;
}

void RestoreItems(store::DataFile& films, const std::vector<HeldItem>& items) {
  for (const HeldItem& h : items)
    (void)films.WriteSlot(h.slot, &h.before, sizeof(store::FilmRecord));
}

CommitWrite WriteCommit(store::DataFile& films, const std::vector<HeldItem>& items,
                        store::DataFile& members, std::int64_t memberSlot,
                        const store::MemberRecord& member) {
  if (!WriteItems(films, items)) return CommitWrite::ItemsFailed;
  if (!members.WriteSlot(memberSlot, &member, sizeof member)) {
    RestoreItems(films, items);
    return CommitWrite::MemberFailed;
  }
  return CommitWrite::Written;
}

}  // namespace kv::counter
