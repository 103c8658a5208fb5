/*
 * Submits the scheduled backups form on a shop whose settings file holds "old", 4 and 10, then
 * reads the file back: the directory keeps its capitals, hours becomes 1, and 5000 is out of
 * range, so the stored 10 stays.
 */
#include "settings/backup_form.h"

#include <gtest/gtest.h>

#include "store/backup_settings.h"
#include "store/file_system.h"
#include "support/temp_shop.h"

namespace kv::settings {
namespace {

using store::BackupSettings;
using store::LoadBackupSettings;
using store::PosixFiles;
using store::SaveBackupSettings;
using test::TempShop;

TEST(BackupSettingsFile, FormKeepsThePathAsTypedAndAnOldValueForANumberOutOfRange) {
  TempShop t;
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(SaveBackupSettings(PosixFiles(), t.dir(), {"old", 4, 10}));
  t.ui.ExpectForm("Scheduled backups").Answer([](ui::Form& f) {
    f.Type("directory", "/mnt/Backup/Shop");
    f.Type("hours", "1");
    f.Type("keep", "5000");
    return std::string("ok");
  });
  ScheduledBackups(t.shop());
  EXPECT_EQ(LoadBackupSettings(PosixFiles(), t.dir()), (BackupSettings{"/mnt/Backup/Shop", 1, 10}));
}

}  // namespace
}  // namespace kv::settings
