#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/shop.h"

namespace kv::store {

// The "&Backup" command: copies the data files into a directory the clerk names.
void Backup(Shop& shop);

// After a journal checkpoint, copies kv.cfg, film.dat, member.dat, mans.dat, resn.dat, bun4.dat
// and journal.dat into `dir`, each through a synced temporary file. The name of the first file
// that could not be copied, or nothing.
[[nodiscard]] std::optional<std::string_view> CopyShopFiles(const DataLock& lock, Shop& shop,
                                                            const std::filesystem::path& dir)
    REQUIRES(shop.dataMutex);

// Where a typed backup directory points: backslashes read as separators, relative names under
// the data directory.
std::filesystem::path BackupDirectory(const Shop& shop, const std::string& typed);
// The proposed backup directory.
std::string ProposedBackupDirectory();

}  // namespace kv::store
