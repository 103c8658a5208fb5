/*
 * Binds the command numbers for backup, configuration and the settings toggles to the store
 * functions that carry them out. Access is not checked here, because CommandTable::Run tests the
 * flag before it calls an operation.
 */
#include "commands/store_commands.h"

#include "store/backup.h"
#include "store/backup_form.h"
#include "store/settings_commands.h"

namespace kv::commands {

void RegisterStoreCommands(CommandTable& t) {
  using namespace cmd;
  t.Register(kBackup, store::Backup);
  t.Register(kScheduledBackups, store::ScheduledBackups);
  t.Register(kConfiguration, store::Configuration);
  t.Register(kChargeBandDays, store::ChargeBandDays);
  t.Register(kClosedDay, store::ClosedDay);
  t.Register(kStorePrintHeading, store::StorePrintHeading);
  t.Register(kFilmStart, store::FilmStart);
  t.Register(kGameStart, store::GameStart);
  t.Register(kMemberStart, store::MemberStart);
  t.Register(kIndentListings, store::IndentListings);
  t.Register(kInhibitFilmStart, store::InhibitFilmStart);
  t.Register(kInhibitMemberStart, store::InhibitMemberStart);
  t.Register(kNewSearches, store::NewSearches);
  t.Register(kNotifyOnReturn, store::NotifyOnReturn);
  t.Register(kHiResPicture, store::HiResPicture);
  t.Register(kPinRental, store::PinRental);
  t.Register(kDefaultDebtIsPaid, store::DefaultDebtIsPaid);
  t.Register(kDefaultOverdueIsPaid, store::DefaultOverdueIsPaid);
  t.Register(kServerService, store::ServerService);
  // "&File reset" is listed and changes nothing.
  t.Register(kFileReset, [](store::Shop&) {});
}

}  // namespace kv::commands
