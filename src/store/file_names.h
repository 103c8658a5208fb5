// The data files' plain names in the data directory, and what the clerk is told when one of
// them cannot be opened.
#pragma once

#include <string>
#include <string_view>

namespace kv::store {

inline constexpr std::string_view kFilmFile = "film.dat";
inline constexpr std::string_view kMemberFile = "member.dat";
inline constexpr std::string_view kStockFile = "mans.dat";
inline constexpr std::string_view kConfigFile = "kv.cfg";
inline constexpr std::string_view kHeadingFile = "ADDRESS.VT";
inline constexpr std::string_view kReservationFile = "resn.dat";
inline constexpr std::string_view kLogFile = "bun4.dat";
inline constexpr std::string_view kOldLogFile = "bun2.dat";

// "Data file: film.dat, not present." and its kin (caption "Fatal error").
inline std::string NotPresentText(std::string_view file) {
  return "Data file: " + std::string(file) + ", not present.";
}
inline constexpr std::string_view kFilmNotPresent = "Data file: film.dat, not present.";
inline constexpr std::string_view kMemberNotPresent = "Data file: member.dat, not present.";
inline constexpr std::string_view kStockNotPresent = "Data file: mans.dat, not present.";
inline constexpr std::string_view kLogNotPresent = "Data file: bun4.dat, not present.";

}  // namespace kv::store
