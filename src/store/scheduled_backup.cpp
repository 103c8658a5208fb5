#include "store/scheduled_backup.h"

#include <algorithm>
#include <cstdio>

#include "store/backup.h"
#include "store/data_file.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/shop_check.h"
#include "ui/text.h"

namespace kv::store {

namespace {

constexpr std::string_view kPrefix = "kavendo-";
constexpr std::string_view kPartial = ".partial";
constexpr std::string_view kFailed = ".failed";

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Days from 1 January 1970 of a civil date.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The panel line and the log entry of an outcome. The log keeps it whatever happens: when
// bun4.dat cannot take it, it goes to standard error.
BackupReport Tell(Shop& shop, const ui::LocalTime& now, BackupOutcome outcome,
                  std::filesystem::path copy, std::string line) {
  {
    DataLock lock(shop.dataMutex);
    LogFailure(lock, shop, now, line);
  }
  shop.ui.Panel(line);
  return BackupReport{outcome, std::move(copy), std::move(line)};
}

// Removes every copy of a kind ("<name>.partial", "<name>.failed") left in the directory.
void RemoveLeftovers(FileSystem& files, const std::filesystem::path& dir, std::string_view end) {
  for (const std::string& name : files.List(dir).value_or(std::vector<std::string>{}))
    if (name.starts_with(kPrefix) && EndsWith(name, end)) (void)files.RemoveTree(dir / name);
}

}  // namespace

std::string DatedCopyName(const ui::LocalTime& t) {
  return ui::Format("kavendo-%04d%02d%02d-%02d%02d", t.year, t.month, t.day, t.hour, t.minute);
}

std::int64_t MinuteOf(const ui::LocalTime& t) {
  return (DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute;
}

std::optional<std::int64_t> DatedCopyMinute(std::string_view name) {
  // kavendo-YYYYMMDD-HHMM
  if (name.size() != kPrefix.size() + 13 || !name.starts_with(kPrefix)) return std::nullopt;
  const std::string_view d = name.substr(kPrefix.size());
  for (std::size_t i = 0; i < d.size(); ++i)
    if (i == 8 ? d[i] != '-' : (d[i] < '0' || d[i] > '9')) return std::nullopt;
  auto num = [&](std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (d[i] - '0');
    return v;
  };
  ui::LocalTime t;
  t.year = num(0, 4);
  t.month = num(4, 2);
  t.day = num(6, 2);
  t.hour = num(9, 2);
  t.minute = num(11, 2);
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59)
    return std::nullopt;
  return MinuteOf(t);
}

std::vector<std::string> DatedCopies(FileSystem& files, const std::filesystem::path& dir) {
  std::vector<std::string> copies;
  for (std::string& name : files.List(dir).value_or(std::vector<std::string>{}))
    if (DatedCopyMinute(name) && files.Kind(dir / name) == FileKind::Directory)
      copies.push_back(std::move(name));
  // The fixed-width date sorts as text.
  std::sort(copies.begin(), copies.end());
  return copies;
}

BackupReport TakeScheduledBackup(Shop& shop, const BackupSettings& settings) {
  const ui::LocalTime now = shop.clock.Now();
  FileSystem& files = shop.files;
  const std::filesystem::path root = BackupRoot(shop.dataDir, settings);
  const std::string name = DatedCopyName(now);
  const std::filesystem::path copy = root / name;
  const std::filesystem::path partial = root / (name + std::string(kPartial));
  auto copyFailed = [&](const std::string& why) {
    (void)files.RemoveTree(partial);
    return Tell(shop, now, BackupOutcome::CopyFailed, copy,
                "Backup to " + root.string() + " failed: " + why);
  };

  if (files.Kind(copy) != FileKind::Missing) return copyFailed(name + " already exists");
  // A copy cut short by a crash or a full disk is never taken for a whole one.
  RemoveLeftovers(files, root, kPartial);
  if (!files.CreateDirectories(partial)) return copyFailed("unable to create " + partial.string());
  std::optional<std::string_view> failedFile;
  {
    DataLock lock(shop.dataMutex);
    failedFile = CopyShopFiles(lock, shop, partial);
    if (!failedFile && FileExists(files, shop.dataDir, kHeadingFile) &&
        !CopyFileInto(files, shop.dataDir, kHeadingFile, partial))
      failedFile = kHeadingFile;
  }
  if (failedFile)
    return copyFailed("unable to write " + std::string(*failedFile) +
                      " (the disk may be full or not writable)");

  // Checked as start-up would open it, outside the lock: the counter goes on meanwhile.
  if (std::optional<std::string> problem = CheckShopCopy(partial, shop.clock, files)) {
    RemoveLeftovers(files, root, kFailed);
    const std::filesystem::path failed = root / (name + std::string(kFailed));
    if (!files.Rename(partial, failed)) (void)files.RemoveTree(partial);
    return Tell(shop, now, BackupOutcome::VerifyFailed, copy,
                "Backup " + copy.string() + " failed verification: " + *problem);
  }
  if (!files.Rename(partial, copy) || !files.SyncDirectory(root))
    return copyFailed("unable to rename " + partial.string());
  RemoveLeftovers(files, root, kFailed);

  // Only now that a new copy stands are the oldest beyond the count removed.
  BackupReport report =
      Tell(shop, now, BackupOutcome::Verified, copy, "Backup " + copy.string() + " verified");
  // The new copy itself is never one of them, even when a clock set back dates it older.
  std::vector<std::string> older = DatedCopies(files, root);
  std::erase(older, name);
  const std::size_t keep = static_cast<std::size_t>(std::max(settings.keep, 1)) - 1;
  for (std::size_t i = 0; i + keep < older.size(); ++i) {
    if (!files.RemoveTree(root / older[i]))
      (void)Tell(shop, now, BackupOutcome::Verified, copy,
                 "Backup " + (root / older[i]).string() + " could not be removed");
  }
  return report;
}

}  // namespace kv::store
