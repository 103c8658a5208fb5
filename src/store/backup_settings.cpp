/*
 * Converts between backup.cfg, a text file of key=value lines, and a BackupSettings. Loading
 * starts from the defaults and replaces a field when a line gives a usable value, so a missing,
 * empty, oversized or unreadable file leaves the defaults standing. Saving writes the same three
 * keys that loading looks for. The directory stays plain text in the settings, and BackupRoot
 * turns it into a path.
 */
#include "store/backup_settings.h"

#include <charconv>
#include <vector>

#include "store/data_file.h"

namespace kv::store {

namespace {

// Leaves out untouched unless the whole text is one number from low to high. For keep, "24" is
// taken, "24h" stops short of the end and "1000" exceeds 999.
void ReadNumber(std::string_view text, int low, int high, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc() && end == text.data() + text.size() && v >= low && v <= high) out = v;
}

}  // namespace

BackupSettings LoadBackupSettings(FileSystem& files, const std::filesystem::path& dataDir) {
  BackupSettings settings;
  auto file = DataFile::Open(files, dataDir, kBackupSettingsFile, DataFile::Mode::Read);
  if (!file) return settings;
  const std::int64_t size = file->Size();
  if (size <= 0 || size > 64 * 1024) return settings;
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!file->ReadAt(0, text.data(), text.size())) return settings;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    // The last line may lack a newline; without the npos case eol + 1 would wrap to 0 and the loop
    // would never end.
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Splits at the first '=', so a directory name may itself contain one.
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "directory")
      settings.directory = value;
    else if (key == "hours")
      ReadNumber(value, 0, kMaxBackupHours, settings.hours);
    else if (key == "keep")
      ReadNumber(value, 1, kMaxBackupKeep, settings.keep);
  }
  return settings;
}

bool SaveBackupSettings(FileSystem& files, const std::filesystem::path& dataDir,
                        const BackupSettings& settings) {
  std::string directory = settings.directory;
  // One line per setting: a line break in the directory would start another.
  std::erase_if(directory, [](char ch) { return ch == '\r' || ch == '\n'; });
  const std::string text = "directory=" + directory +
                           "\r\nhours=" + std::to_string(settings.hours) +
                           "\r\nkeep=" + std::to_string(settings.keep) + "\r\n";
  return WriteWholeFile(files, dataDir, kBackupSettingsFile, text.data(), text.size());
}

std::filesystem::path BackupRoot(const std::filesystem::path& dataDir,
                                 const BackupSettings& settings) {
  const std::filesystem::path dir(settings.directory);
  return dir.is_absolute() ? dir : dataDir / dir;
}

}  // namespace kv::store
