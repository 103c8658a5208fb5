// Captions and messages the member commands share, and the printf-style formatting of texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace kv::members {

inline constexpr std::string_view kProblem = "Problem";
inline constexpr std::string_view kFatal = "Fatal error";
inline constexpr std::string_view kMemberNotPresent = "Data file: member.dat, not present.";
inline constexpr std::string_view kFilmNotPresent = "Data file: film.dat, not present.";
inline constexpr std::string_view kLogNotPresent = "Data file: bun4.dat, not present.";

// A text formed from a printf-style format; 64-bit numbers go in as long long ("%lld").
template <typename... Args>
std::string Printf(const char* format, Args... args) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

inline long long AsLongLong(std::int64_t n) { return static_cast<long long>(n); }

}  // namespace kv::members
