// When the scheduled backups run. The program that holds the data directory calls Tick about
// once a minute (the counter program from a window timer, kavendo-server from its main loop);
// the time comes from the shop's Clock, so a test moves it on instead of waiting.
#pragma once

#include <cstdint>
#include <optional>

#include "store/backup_settings.h"
#include "store/scheduled_backup.h"

namespace kv::store {

class BackupSchedule {
 public:
  // Settings given to the program (kavendo-server's options) instead of backup.cfg.
  void Fix(const BackupSettings& settings) { fixed_ = settings; }

  // Takes a backup when one is due: the settings' hours after the newest dated copy in the
  // directory, or after the last attempt made here, whichever is later (a failed attempt is
  // tried again after the same interval, not every minute). The settings are read afresh each
  // time, so a change in the form takes effect at the next tick.
  std::optional<BackupReport> Tick(Shop& shop);

 private:
  std::optional<BackupSettings> fixed_;
  std::optional<std::int64_t> lastAttempt_;  // minutes, for lastDirectory_
  std::string lastDirectory_;
};

}  // namespace kv::store
