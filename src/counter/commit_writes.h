// The writes of a commit that puts items on loan or takes them back: every item slot, then the
// member, all or nothing. A failed write puts back what was already written. The counter rental
// and the client-terminal transactions share these, so a commit's writes live in one place.
#pragma once

#include <cstdint>
#include <vector>

#include "store/data_file.h"
#include "store/film_record.h"
#include "store/member_record.h"

namespace kv::counter {

// An item read under the lock, with its image as read, so a failed write can be undone.
struct HeldItem {
  std::int64_t slot;
  store::FilmRecord before;
  store::FilmRecord after;
  int days;
};

// Writes the items; on a failure puts back those already written.
bool WriteItems(store::DataFile& films, const std::vector<HeldItem>& items);
// Puts back every item as it was read.
void RestoreItems(store::DataFile& films, const std::vector<HeldItem>& items);
enum class CommitWrite { Written, ItemsFailed, MemberFailed };
// Writes the items and then the member's slot; a failed write undoes the items already written.
CommitWrite WriteCommit(store::DataFile& films, const std::vector<HeldItem>& items,
                        store::DataFile& members, std::int64_t memberSlot,
                        const store::MemberRecord& member);

}  // namespace kv::counter
