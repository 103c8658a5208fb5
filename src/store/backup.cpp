#include "store/backup.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "store/config.h"
#include "store/data_file.h"
#include "store/journal.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "ui/captions.h"
#include "ui/text.h"

namespace kv::store {

std::string ProposedBackupDirectory() {
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/KVS2";
}

std::filesystem::path BackupDirectory(const Shop& shop, const std::string& typed) {
  std::string text = typed;
  std::replace(text.begin(), text.end(), '\\', '/');
  std::filesystem::path dir(text);
  return dir.is_absolute() ? dir : shop.dataDir / dir;
}

std::optional<std::string_view> CopyShopFiles(const DataLock& lock, Shop& shop,
                                              const std::filesystem::path& dir) {
  // Whatever the journal still holds after the checkpoint is copied with the files, so the
  // copies replay to the same shop; a journal the checkpoint cleared is copied as an empty one
  // (its zeros are only room for entries).
  const bool cleared = shop.journal->Checkpoint(lock, shop);
  for (std::string_view name :
       {kConfigFile, kFilmFile, kMemberFile, kStockFile, kReservationFile, kLogFile}) {
    if (!CopyFileInto(shop.files, shop.dataDir, name, dir)) return name;
  }
  // An older journal left in the directory must never be replayed over these copies.
  const bool journalCopied = !cleared && FileExists(shop.files, shop.dataDir, kJournalFile)
                                 ? CopyFileInto(shop.files, shop.dataDir, kJournalFile, dir)
                                 : WriteWholeFile(shop.files, dir, kJournalFile, "", 0);
  if (!journalCopied) return kJournalFile;
  return std::nullopt;
}

namespace {

// The log entry and the copies, under the caller's holding; the problem to show, if any.
std::optional<std::string_view> CopyDataFiles(const DataLock& lock, Shop& shop,
                                              const std::filesystem::path& dir,
                                              const ui::LocalTime& now) REQUIRES(shop.dataMutex) {
  const std::string entry = ui::Format("\r\n%d:%d %d/%d/%d  File backup\r\n", now.hour, now.minute,
                                       now.day, now.month, now.year);
  if (!AppendLog(lock, shop, entry)) return "Data file: bun4.dat.";

  // The directory must take a file; create it when it does not.
  if (!DataFile::Open(shop.files, dir, kLogFile, DataFile::Mode::Create)) {
    if (!shop.files.CreateDirectories(dir)) return "Unable to create folder.";
    if (!DataFile::Open(shop.files, dir, kLogFile, DataFile::Mode::Create))
      return "Unable to open file.";
  }
  // Commits made while the clerk typed the directory are written out first.
  if (CopyShopFiles(lock, shop, dir)) return "Unable to open file";
  return std::nullopt;
}

}  // namespace

void Backup(Shop& shop) {
  const ui::LocalTime now = shop.clock.Now();
  {
    DataLock lock(shop.dataMutex);
    ConfigRecord& c = shop.config;
    c.SetClockCounters(counters::kBackupMinute, now);
    if (!SaveConfig(lock, shop)) {
      lock.Release();
      shop.ui.Message("KV.CFG", ui::kProblem);
      return;
    }
  }
  // The directory is a path: its case and length stay as typed.
  auto typed = shop.ui.Prompt("Backup: enter the directory", ProposedBackupDirectory(),
                              ui::PromptKind::AsTyped);
  if (!typed) return;
  const std::filesystem::path dir = BackupDirectory(shop, *typed);

  shop.ui.Busy(true);
  std::optional<std::string_view> problem;
  {
    DataLock lock(shop.dataMutex);
    problem = CopyDataFiles(lock, shop, dir, now);
  }
  shop.ui.Busy(false);
  if (problem)
    shop.ui.Message(*problem, ui::kProblem);
  else
    shop.ui.Message("Complete", "File backup");
}

}  // namespace kv::store
