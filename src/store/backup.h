#pragma once

#include <filesystem>
#include <string>

#include "store/shop.h"

namespace kv::store {

// The "&Backup" command: copies the data files into a directory the clerk names.
void Backup(Shop& shop);

// Where a typed backup directory points: backslashes read as separators, relative names under
// the data directory.
std::filesystem::path BackupDirectory(const Shop& shop, const std::string& typed);
// The proposed backup directory.
std::string ProposedBackupDirectory();

}  // namespace kv::store
