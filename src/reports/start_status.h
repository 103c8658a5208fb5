// The figures the message panel shows at start: items out, items late and members with items.
#pragma once

#include <optional>

#include "store/shop.h"

namespace kv::reports {

struct StartStatus {
  long long activeMembers = 0;  // members with an open transaction
  long long activeFilms = 0;    // items on loan
  long long overdue = 0;        // items on loan past their due time
};

// One scan each of film.dat and member.dat; nothing when either cannot be opened or read to
// its end.
[[nodiscard]] std::optional<StartStatus> ComputeStartStatus(store::Shop& shop);

}  // namespace kv::reports
