// Enrolling and amending members, and writing the current member back to member.dat.
#pragma once

#include "store/shop.h"

namespace kv::members {

// "Add" (Members menu, new-member button, key 3): the NEW MEMBER form, again after "&Next".
void AddMember(store::Shop& shop);

// "Amend" (Members menu, amend-member button, key 4): asks for the member, then amends it.
void AmendMember(store::Shop& shop);
// F9: amends the current member; does nothing when there is none.
void AmendCurrentMember(store::Shop& shop);

enum class WriteResult { Written, NotWritten, Failed };
// Writes the current member to its slot. NotWritten (nothing shown) for a number of 0 or
// below, a number not in the index or member.dat not openable; Failed for a failed write.
[[nodiscard]] WriteResult WriteMemberRecord(const store::DataLock& lock, store::Shop& shop)
    REQUIRES(shop.dataMutex);
// The same under its own holding of the lock; a failed write shows "Member.dat".
[[nodiscard]] WriteResult WriteMemberRecord(store::Shop& shop);

enum class RefreshResult { Refreshed, NotFound, NotPresent, ReadFailed };
// Copies the loan and payment state of the stored record into the current member, so that a
// rental, return or payment committed elsewhere since it was read is not undone by a write.
[[nodiscard]] RefreshResult RefreshLoanFields(const store::DataLock& lock, store::Shop& shop)
    REQUIRES(shop.dataMutex);
// The same under its own holding of the lock; an absent member.dat is reported.
[[nodiscard]] RefreshResult RefreshLoanFields(store::Shop& shop);

// The fields that rentals, returns, payments and photos change and the member form does not.
void CopyLoanFields(const store::MemberRecord& from, store::MemberRecord& to);

}  // namespace kv::members
