// Whether a data directory opens as a shop, by the checks of start-up, with nothing written:
// how a backup copy is verified.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/file_system.h"
#include "ui/clock.h"

namespace kv::store {

// Opens the shop in `dir` as the program does at start (journal replay, file checks, indexes,
// configuration, day rollover) over an in-memory overlay, so the directory is left untouched.
// Nothing when it opens; otherwise what start-up would have said.
[[nodiscard]] std::optional<std::string> CheckShopCopy(const std::filesystem::path& dir,
                                                       ui::Clock& clock,
                                                       FileSystem& files = PosixFiles());

}  // namespace kv::store
