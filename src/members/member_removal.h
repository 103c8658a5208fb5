// Members leaving the file: one deleted on request, or those who have not rented for six months
// pruned after a question each.
#pragma once

#include <string_view>

#include "store/shop.h"

namespace kv::members {

// "&Delete" (Members menu).
void DeleteMember(store::Shop& shop);
// "&Prune" (Members menu).
void PruneMembers(store::Shop& shop);

enum class MemberRemoval { Removed, Gone, Active, NotPresent, ReadFailed, WriteFailed };
// Reads the member again and, unless it is active (or gone), marks its slot deleted (number -1,
// the first two characters of the last name zero) and takes the number out of the index.
// `removed` is the record as it was. Nothing changes unless the result is Removed.
[[nodiscard]] MemberRemoval RemoveMember(const store::DataLock& lock, store::Shop& shop,
                                         store::MemberNumber number, store::MemberRecord& removed)
    REQUIRES(shop.dataMutex);

// Whether the prune offers a member: not active, and either never used (the month or year of
// `lastUsed` is not a number above 0, as "NEW") or last used in or before the cut-off month and,
// when owing members are left out, owing nothing.
struct PruneRule {
  int cutoffYear = 0;
  int cutoffMonth = 0;
  bool omitOwing = false;
};
// The month six months before the current one.
PruneRule PruneCutoff(int year, int month, bool omitOwing);
bool PruneOffers(const PruneRule& rule, std::int64_t transactionOpen, std::string_view lastUsed,
                 float balance);

}  // namespace kv::members
