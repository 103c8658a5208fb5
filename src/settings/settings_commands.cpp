#include "settings/settings_commands.h"

#include "settings/backup_form.h"
#include "settings/settings_forms.h"
#include "store/backup.h"

namespace kv::settings {

void RegisterSettingsCommands(commands::CommandTable& t) {
  using namespace cmd;
  t.Register(kBackup, store::Backup);
  t.Register(kScheduledBackups, ScheduledBackups);
  t.Register(kConfiguration, Configuration);
  t.Register(kChargeBandDays, ChargeBandDays);
  t.Register(kClosedDay, ClosedDay);
  t.Register(kStorePrintHeading, StorePrintHeading);
  t.Register(kFilmStart, FilmStart);
  t.Register(kGameStart, GameStart);
  t.Register(kMemberStart, MemberStart);
  t.Register(kIndentListings, IndentListings);
  t.Register(kInhibitFilmStart, InhibitFilmStart);
  t.Register(kInhibitMemberStart, InhibitMemberStart);
  t.Register(kNewSearches, NewSearches);
  t.Register(kNotifyOnReturn, NotifyOnReturn);
  t.Register(kHiResPicture, HiResPicture);
  t.Register(kPinRental, PinRental);
  t.Register(kDefaultDebtIsPaid, DefaultDebtIsPaid);
  t.Register(kDefaultOverdueIsPaid, DefaultOverdueIsPaid);
  t.Register(kServerService, ServerService);
  // "&File reset" is listed and changes nothing.
  t.Register(kFileReset, [](store::Shop&) {});
}

}  // namespace kv::settings
