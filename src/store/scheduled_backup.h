// One scheduled backup: a dated copy of the shop, verified by opening it as a shop, and the
// rotation of the older copies.
//
// The copy is written into "<name>.partial" beside the others, under the DataMutex after a
// journal checkpoint; it is verified without the lock, and only a verified copy is renamed to
// its dated name "kavendo-YYYYMMDD-HHMM". Only then are the oldest dated copies beyond the
// count removed, so a bad copy never costs a good one. A copy that fails its check is kept as
// "<name>.failed" for a look (the one before it is removed). Every outcome goes to the panel
// and the operations log; nothing here stops the counter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/backup_settings.h"
#include "store/shop.h"

namespace kv::store {

enum class BackupOutcome { Verified, CopyFailed, VerifyFailed };

struct BackupReport {
  BackupOutcome outcome;
  std::filesystem::path copy;  // the dated copy (or where it would have gone)
  std::string line;            // what the panel and the log were told
};

// Takes, verifies and rotates one copy into the settings' directory.
BackupReport TakeScheduledBackup(Shop& shop, const BackupSettings& settings);

// "kavendo-YYYYMMDD-HHMM" for a time.
std::string DatedCopyName(const ui::LocalTime& time);
// Minutes since 1 January 1970 of a dated copy's name; nothing for any other name.
std::optional<std::int64_t> DatedCopyMinute(std::string_view name);
// Minutes since 1 January 1970 of a local time.
std::int64_t MinuteOf(const ui::LocalTime& time);
// The dated copies in a directory, oldest first (empty when it cannot be read).
std::vector<std::string> DatedCopies(FileSystem& files, const std::filesystem::path& dir);

}  // namespace kv::store
