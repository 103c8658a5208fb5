// A new, empty shop in a data directory: the files an installation supplies.
#pragma once

#include <filesystem>

#include "ui/clock.h"

namespace kv::store {

// Writes film.dat, member.dat and mans.dat with one deleted slot each, kv.cfg with the
// installation's settings, ADDRESS.VT with the placeholder heading and resn.dat with empty
// books. Existing files are left alone. False when a file cannot be written.
bool CreateNewShop(const std::filesystem::path& dir);

}  // namespace kv::store
