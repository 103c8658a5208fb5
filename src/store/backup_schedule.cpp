#include "store/backup_schedule.h"

namespace kv::store {

std::optional<BackupReport> BackupSchedule::Tick(Shop& shop) {
  const BackupSettings settings = fixed_ ? *fixed_ : LoadBackupSettings(shop.files, shop.dataDir);
  if (!settings.On()) return std::nullopt;
  const std::int64_t now = MinuteOf(shop.clock.Now());
  if (settings.directory != lastDirectory_) {
    lastDirectory_ = settings.directory;
    lastAttempt_.reset();
  }
  // Times after now (a clock set back) are left out, or they would hold the backups off until
  // the clock caught up.
  std::optional<std::int64_t> last;
  if (lastAttempt_ && *lastAttempt_ <= now) last = lastAttempt_;
  for (const std::string& name : DatedCopies(shop.files, BackupRoot(shop.dataDir, settings))) {
    const std::int64_t made = *DatedCopyMinute(name);
    if (made <= now && (!last || made > *last)) last = made;
  }
  if (last && now - *last < settings.hours * 60) return std::nullopt;
  lastAttempt_ = now;
  return TakeScheduledBackup(shop, settings);
}

}  // namespace kv::store
