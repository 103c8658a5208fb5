// Where every subsystem's operations are wired to their command numbers. The front end does
// not change when a command is wired; it only sends numbers.
#include "catalogue/film_display.h"
#include "catalogue/film_maintenance.h"
#include "catalogue/film_search.h"
#include "counter/tax_settings.h"
#include "lists/list_window.h"
#include "lists/member_lists.h"
#include "members/member_display.h"
#include "members/member_maintenance.h"
#include "members/member_search.h"
#include "shell/command_table.h"
#include "shell/log_commands.h"
#include "shell/menu_model.h"
#include "store/backup.h"
#include "store/settings_commands.h"

namespace kv::shell {

namespace {

void WireStoreCommands(CommandTable& t) {
  using namespace cmd;
  t.Register(kBackup, store::Backup);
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
}

void WireLogCommands(CommandTable& t) {
  using namespace cmd;
  t.Register(kDisplayLog, DisplayLog);
  t.Register(kPrintLogForToday, PrintLogForToday);
  t.Register(kPrintLogFromDay, PrintLogFromDay);
  t.Register(kPrintLogFile, PrintLogFile);
  t.Register(kPrintOldLogFile, PrintOldLogFile);
  t.Register(kPurgeLogFiles, PurgeLogFiles);
  t.Register(kLogFileCapacity, LogFileCapacity);
}

void WireCounterCommands(CommandTable& t) {
  using namespace cmd;
  t.Register(kTaxConfiguration, counter::TaxSettings);
  t.Register(kCustomReceipt, counter::CustomReceiptSettings);
}

void WireCatalogueCommands(CommandTable& t) {
  using namespace cmd;
  t.Register(kNewFilm, catalogue::NewFilm);
  t.Register(kNewGame, catalogue::NewGame);
  t.Register(kAmendFilm, catalogue::AmendFilm);
  t.Register(kFindFilm, catalogue::FindFilmCommand);
  t.Register(kFindFilmByTitle, catalogue::FindByTitle);
  t.Register(kFindFilmThatContain, [](store::Shop& shop) { catalogue::FindThatContain(shop); });
  t.Register(kMulticopyAnalysis, catalogue::MulticopyAnalysis);
  t.Register(kShowCurrentFilm, catalogue::ShowCurrentFilm);
  // A list row naming an item opens the FILM display.
  lists::SetRecordDisplay(lists::RecordKind::Film, &catalogue::ShowFilm);
}

void WireMemberCommands(CommandTable& t) {
  using namespace cmd;
  t.Register(kAddMember, members::AddMember);
  t.Register(kNewMember, members::AddMember);
  t.Register(kAmendMember, members::AmendMember);
  t.Register(kAmendMemberButton, members::AmendMember);
  t.Register(kAmendCurrentMember, members::AmendCurrentMember);
  t.Register(kShowCurrentMember, members::ShowMember);
  t.Register(kFindMember, members::FindMemberCommand);
  t.Register(kFindByTelephone, [](store::Shop& shop) { members::FindByTelephone(shop); });
  t.Register(kInvestigate, members::Investigate);
  t.Register(kMembersByAddress, [](store::Shop& shop) { lists::MembersByAddress(shop); });
}

}  // namespace

void WireCommands(CommandTable& table) {
  // Every number the menus, toolbar, buttons and keys can send is listed, so an entry whose
  // operation is not built yet is known and does nothing.
  for (const Menu& menu : MenuBar())
    for (const MenuEntry& entry : menu.entries)
      if (!entry.separator) table.List(entry.command);
  for (const ToolButton& b : Toolbar()) table.List(b.command);
  for (const BigButton& b : BigButtons()) table.List(b.command);
  for (const KeyBinding& k : KeyTable()) table.List(k.command);
  table.List(cmd::kPrintStatusReport);

  RegisterShellCommands(table);
  WireStoreCommands(table);
  WireLogCommands(table);
  WireCounterCommands(table);
  WireCatalogueCommands(table);
  WireMemberCommands(table);
}

}  // namespace kv::shell
