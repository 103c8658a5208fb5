// The scheduled backups' settings: a small text file of their own in the data directory, so
// kv.cfg keeps its fixed layout and the counter program and kavendo-server read the same ones.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "store/file_system.h"

namespace kv::store {

inline constexpr std::string_view kBackupSettingsFile = "backup.cfg";
inline constexpr int kMaxBackupHours = 720;
inline constexpr int kMaxBackupKeep = 999;

struct BackupSettings {
  std::string directory;  // where the dated copies go; relative names under the data directory
  int hours = 0;          // between two copies; 0: no scheduled backups
  int keep = 24;          // verified copies kept

  bool On() const { return hours > 0 && !directory.empty(); }
  bool operator==(const BackupSettings&) const = default;
};

// backup.cfg as it stands; the defaults (off) when it is missing. A value that does not read
// as a number in range keeps its default.
BackupSettings LoadBackupSettings(FileSystem& files, const std::filesystem::path& dataDir);
// Writes backup.cfg whole (temporary file and rename); false when it cannot be written.
[[nodiscard]] bool SaveBackupSettings(FileSystem& files, const std::filesystem::path& dataDir,
                                      const BackupSettings& settings);
// The directory the copies go to: a relative one lies under the data directory.
std::filesystem::path BackupRoot(const std::filesystem::path& dataDir,
                                 const BackupSettings& settings);

}  // namespace kv::store
