// Messages the member commands share.
#pragma once

#include <cstdint>
#include <string_view>

#include "ui/captions.h"
#include "ui/text.h"

namespace kv::members {

inline constexpr std::string_view kMemberNotPresent = "Data file: member.dat, not present.";
inline constexpr std::string_view kFilmNotPresent = "Data file: film.dat, not present.";
inline constexpr std::string_view kLogNotPresent = "Data file: bun4.dat, not present.";

// 64-bit numbers go into "%lld".
inline long long AsLongLong(std::int64_t n) {
  return static_cast<long long>(n);
}

}  // namespace kv::members
