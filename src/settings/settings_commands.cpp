/*
 * Binds the settings command numbers to their operations: plain commands straight to functions
 * that take the Shop, menu ticks through a loop over kMenuToggles.
 */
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
  // The number of each tick comes from its rule in settings_forms.cpp, so a new entry in
  // kMenuToggles needs no line here.
  for (const MenuToggle toggle : kMenuToggles)
    t.Register(MenuToggleCommand(toggle), [toggle](store::Shop& shop) { Toggle(shop, toggle); });
  // "&File reset" is listed and changes nothing.
  t.Register(kFileReset, [](store::Shop&) {});
}

}  // namespace kv::settings
