// A new, empty shop in a data directory: the files an installation supplies.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "store/config_record.h"

namespace kv::store {

// The first item, game and member numbers of an installation (its start settings hold one less).
inline constexpr std::int64_t kInstallationFirstFilm = 1;
inline constexpr std::int64_t kInstallationFirstGame = 50001;
inline constexpr std::int64_t kInstallationFirstMember = 1000;
// Category codes 1 to 18 of an installation.
inline constexpr std::array<std::string_view, 18> kInstallationCategoryCodes = {
    "ACT", "COM", "DRA", "HOR", "SCI", "THR", "FAM", "KID", "ROM",
    "DOC", "MUS", "ANI", "WAR", "WES", "CRI", "RPG", "SPT", "GAM"};

// The configuration an installation starts with: category codes, band prices and overdue
// rates, the day-return price, the return deadline, receipt footer, formats and start numbers.
// Never used yet.
ConfigRecord InstallationConfig();

enum class ExistingFiles { Keep, Replace };

// Writes film.dat, member.dat and mans.dat with one deleted slot each, kv.cfg with the
// installation's settings, ADDRESS.VT with the placeholder heading and resn.dat with empty
// books. Existing files are left alone unless `existing` says to replace them. False when a
// file cannot be written; `failedFile`, when given, then names the first such file.
[[nodiscard]] bool CreateNewShop(const std::filesystem::path& dir,
                                 ExistingFiles existing = ExistingFiles::Keep,
                                 std::string* failedFile = nullptr);

}  // namespace kv::store
