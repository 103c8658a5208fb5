/*
 * Puts each item's film image, the member's image when there is one, the figures and a non-empty
 * log entry into a single store::Commit, and passes on the answer of its Apply to the caller.
 */
#include "counter/commit_writes.h"

#include <utility>

namespace kv::counter {

store::CommitResult CommitLoans(store::DataLock& lock, store::Shop& shop,
                                const std::vector<HeldItem>& items,
                                const std::optional<HeldMember>& member,
                                const store::ConfigRecord& figures, std::string logEntry)
    REQUIRES(shop.dataMutex) {
  store::Commit commit(shop);
  for (const HeldItem& h : items) commit.Film(h.slot, h.after);
  if (member) commit.Member(member->slot, member->after);
  commit.Figures(figures);
  if (!logEntry.empty()) commit.Log(std::move(logEntry));
  return commit.Apply(lock);
}

}  // namespace kv::counter
