// Repairing member accounts: a lost card stopped and the account moved to a new number, the
// balance set by hand, and the credit-card expiry of every member blanked.
#pragma once

#include "store/shop.h"

namespace kv::members {

// "&Lostcard" (Members menu).
void LostCard(store::Shop& shop);
// "&Amend credit" (Members menu).
void AmendCredit(store::Shop& shop);
// "Purge credit card expiry" (Options menu).
void PurgeCardExpiry(store::Shop& shop);

// The category of a card reported lost; the rental refuses it until the clerk reactivates it.
inline constexpr int kLostCardCategory = 1000;

enum class MoveResult {
  Moved,
  NotDurable,       // moved and the shop's, but not yet on disk: it goes out with the next save
  Gone,             // the member is no longer on file
  Active,           // items on loan: the account cannot move
  NotPresent,       // member.dat cannot be opened
  ReadFailed,       // the member could not be read
  WriteFailed,      // no free number, or the commit could not be written: nothing moved
  FilmsNotPresent,  // film.dat cannot be opened: nothing moved
  FilmsReadFailed,  // film.dat could not be read: nothing moved
};
// Moves the account of member `number` to the next free member number as one commit: the copy
// takes every field (category 1), the old record keeps its name and history but gives up its
// balance, prepaid rentals and loans, and the items that point at the old number (on loan to it,
// or rented by it lately) point at the new one. Checked and applied within the holding of the
// lock, which it lets go of only while the commit is synced (see store/commit.h). `copy` is the
// new record.
[[nodiscard]] MoveResult MoveAccount(store::DataLock& lock, store::Shop& shop,
                                     store::MemberNumber number, store::MemberRecord& copy);

}  // namespace kv::members
