/*
 * Shows the scheduled backups' settings in a form and writes them back when it is answered with
 * "ok". The settings read at the start serve twice: they fill the fields, and they stand in for a
 * number that fails its range check.
 */
#include "settings/backup_form.h"

#include <string>

#include "store/backup_settings.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/typed_numbers.h"

namespace kv::settings {

using store::BackupSettings;
using store::kMaxBackupHours;
using store::kMaxBackupKeep;
using store::LoadBackupSettings;
using store::SaveBackupSettings;
using store::Shop;

void ScheduledBackups(Shop& shop) {
  const BackupSettings old = LoadBackupSettings(shop.files, shop.dataDir);
  ui::Form form;
  form.id = "Scheduled backups";
  form.caption = "Scheduled backups";
  // A path keeps its case as typed.
  form.Add(ui::EntryField("directory", "Backup directory", old.directory, 0)).systemName = true;
  form.Add(ui::EntryField("hours", "Every (hours, 0 = off)", std::to_string(old.hours), 0,
                          ui::FieldKind::Number));
  form.Add(ui::EntryField("keep", "Copies kept (1-999)", std::to_string(old.keep), 0,
                          ui::FieldKind::Number));
  form.Add(ui::NoteField("note",
                         "Each copy goes into a dated folder in the backup directory and is "
                         "checked by opening it as a shop; the oldest copies beyond the number "
                         "kept are removed only once a new one has passed. Results are shown "
                         "in the message panel and written to the log. A directory on another "
                         "disk keeps the copies safe when this one fails."));
  form.AddOkCancel();
  if (shop.ui.Run(form) != "ok") return;

  // A number out of range keeps the old value, as the other settings forms do.
  BackupSettings settings = old;
  settings.directory = form["directory"].text;
  // Zero is in range here and means off, while the number of copies below starts at 1, so typing 0
  // there keeps the old number.
  if (auto v = ui::ReadNumberInRange(form["hours"].text, 0, kMaxBackupHours))
    settings.hours = static_cast<int>(*v);
  if (auto v = ui::ReadNumberInRange(form["keep"].text, 1, kMaxBackupKeep))
    settings.keep = static_cast<int>(*v);
  // The form is local to this call, so after a failed write the clerk gets the message and has to
  // type the changes again.
  if (!SaveBackupSettings(shop.files, shop.dataDir, settings))
    shop.ui.Message("Unable to write backup.cfg", ui::kProblem);
}

}  // namespace kv::settings
