// The commit of a change that puts items on loan, takes them back or moves their due dates: every
// item slot, the member's slot and the figures, journaled together so that a crash at any write
// leaves the change wholly there or wholly absent. The counter's rental, the loan extension and
// the client-terminal transactions share it, so a loan commit lives in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/commit.h"
#include "store/config_record.h"
#include "store/film_record.h"
#include "store/member_record.h"
#include "store/shop.h"

namespace kv::counter {

// An item read under the lock and its image after the commit.
struct HeldItem {
  std::int64_t slot;
  store::FilmRecord after;
  int days;
};

// The member's slot and its image after the commit.
struct HeldMember {
  std::int64_t slot;
  store::MemberRecord after;
};

// Journals the items, the member (when there is one), the figures and the log entry (when there
// is one) as one commit. Call with the lock held; it returns with the lock held again but lets go
// of it while the journal is synced (see store/commit.h). When it answers NotWritten or
// LogNotWritten nothing has changed.
[[nodiscard]] store::CommitResult CommitLoans(store::DataLock& lock, store::Shop& shop,
                                              const std::vector<HeldItem>& items,
                                              const std::optional<HeldMember>& member,
                                              const store::ConfigRecord& figures,
                                              std::string logEntry = {}) REQUIRES(shop.dataMutex);

}  // namespace kv::counter
