// Changing a member as it is stored: read, changed and written back within one holding of the
// lock, so a rental, return or payment committed meanwhile by a client terminal is kept.
#pragma once

#include "store/data_file.h"
#include "store/record_files.h"
#include "store/shop.h"

namespace kv::members {

enum class StoredUpdate { Updated, Gone, NotPresent, ReadFailed, WriteFailed, Refused };

// Reads the stored member, lets `change` alter it (false refuses and writes nothing) and writes
// it back; the current member becomes the record written.
template <typename Change>
StoredUpdate UpdateStoredMember(const store::DataLock& lock, store::Shop& shop,
                                store::MemberNumber number, Change change)
    REQUIRES(shop.dataMutex) {
  const auto slot = store::FindMemberSlot(lock, shop, number);
  if (!slot) return StoredUpdate::Gone;
  if (!store::FileExists(shop.dataDir, store::kMemberFile)) return StoredUpdate::NotPresent;
  store::MemberRecord m;
  if (!store::ReadMemberSlot(lock, shop, *slot, m)) return StoredUpdate::ReadFailed;
  if (!change(m)) return StoredUpdate::Refused;
  if (!store::WriteMemberSlot(lock, shop, *slot, m)) return StoredUpdate::WriteFailed;
  shop.currentMember = m;
  return StoredUpdate::Updated;
}

// The messages of an update that did not happen (a refusal is the caller's to explain).
void ShowStoredUpdateProblem(store::Shop& shop, StoredUpdate result);

}  // namespace kv::members
