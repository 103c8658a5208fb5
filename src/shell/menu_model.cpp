/*
 * Builds the main window's menus, buttons and keys as constant tables and answers questions about
 * them. Each table is a function-local static, built on first use and then shared by reference, so
 * nothing here changes while the program runs. What does change, ticks and enabling, is worked out
 * per call from the shop: EntryTicked runs the entry's stored function on the settings, and
 * EntryEnabled asks the command table. Command numbers link it all: menu entries, toolbar, big
 * buttons and keys each lead to one, and 0 stands for no command.
 */
#include "shell/menu_model.h"

#include <utility>

#include "settings/settings_forms.h"

namespace kv::shell {

namespace {

namespace setting = store::setting;
namespace option = store::option;
using settings::MenuToggle;
using store::ConfigRecord;
using Tick = std::function<bool(const ConfigRecord&)>;

// An entry from its text as the menus hold it: the key name follows a '\b'.
MenuEntry E(int command, std::string_view text, Tick tick = {}) {
  MenuEntry e;
  e.command = command;
  // "New film\bF5" splits into the text "New film" and the key "F5".
  const auto split = text.find('\b');
  e.text = std::string(text.substr(0, split));
  // Without a '\b' the text is kept whole and the key stays empty. The test is needed because npos
  // + 1 wraps to 0, which would copy the whole text into the key.
  if (split != std::string_view::npos) e.key = std::string(text.substr(split + 1));
  e.ticked = std::move(tick);
  // The access flag is looked up by command number, so the menu tables below don't state it.
  e.flag = commands::FlagOf(command);
  // These three commands are marked here by number; a further one has to be added to this test, as
  // E has no parameter for it.
  e.unrestrictedOnly =
      command == cmd::kImport || command == cmd::kOperatorSetup || command == cmd::kPasswordControl;
  return e;
}

// Leaves the command at 0, and the `separator` flag tells the code below to pass over it.
MenuEntry Separator() {
  MenuEntry e;
  e.separator = true;
  return e;
}

// The tick entries share the settings commands' own reading of each toggle.
Tick Toggled(MenuToggle toggle) {
  // Keeps only the toggle and reads the settings anew at each call, so a tick follows a changed
  // setting without the menus being built again. The caller has to hold the data lock, as
  // EntryTicked does.
  return [toggle](const ConfigRecord& c) { return settings::IsTicked(c, toggle); };
}

// Runs once, from MenuBar. The order of the push_back calls is the order of the menus on the bar.
// A key name after '\b' is only display text: the key itself works through KeyTable, so moving a
// key means changing both places.
std::vector<Menu> BuildMenus() {
  using namespace cmd;
  std::vector<Menu> m;
  // Indent listings has its own tick function because it shows a number as a yes or no: an indent
  // other than 0 is ticked. The Exit entry holds its key name in the text itself, after spaces and
  // without a '\b', so its `key` stays empty.
  m.push_back({"&File",
               {E(kReceipts, "Receipts"), E(kTillConfiguration, "Till configuration"),
                E(kListFontSize, "List font size"),
                E(kIndentListings, "Indent listings",
                  [](const ConfigRecord& c) { return c.Setting(setting::kListIndent) != 0; }),
                E(kNewSearches, "New searches", Toggled(MenuToggle::NewSearches)),
                E(kEmailSetup, "Email setup"), E(kEmailReport, "Email report"), Separator(),
                E(kExitPrintStatus, "Exit - print status"), E(kExitPrintLog, "Exit - print log"),
                E(kExitPrintStatusAndLog, "Exit - print status + log"), Separator(),
                E(kExit, "E&xit                      Alt+X")}});
  // These entries carry no tick function, so EntryTicked answers false for them without taking the
  // lock.
  m.push_back({"F&ilms",
               {E(kNewFilm, "New film\bF5"),
                E(kNewGame, "New game\bF3"),
                E(kAmendFilm, "&Amend\b^A"),
                E(kDeleteFilm, "&Delete"),
                E(kSellFilm, "&Sell"),
                E(kExtendLoan, "Extend loan"),
                Separator(),
                E(kFindFilm, "&Find\bF2"),
                E(kFilmListFrom, "List from\b^F"),
                E(kFilmListAlphabetically, "A&lphabetically"),
                E(kFilmListByCategory, "By &Category"),
                E(kFilmListByFormat, "By For&mat"),
                E(kFilmListByChargeBand, "By charge band"),
                E(kFilmListByActor, "By Act&or"),
                E(kFilmListByDirector, "By D&irector"),
                E(kFindFilmByTitle, "Find by title\b^N"),
                E(kFindFilmThatContain, "Find that contain"),
                Separator(),
                E(kFilmListActive, "Acti&ve"),
                E(kFilmListOverdue, "&Overdue"),
                E(kOverdueVerbose, "Overdue verbose"),
                E(kFilmListOverdueByDays, "Overdue by days"),
                E(kJustRented, "&Just rented"),
                E(kJustReturned, "Just returned\bF6"),
                E(kFilmListRentedToday, "&Rented today"),
                E(kFilmListRentedOnDay, "Re&nted on a &set day")}});
  // The print commands for films form a menu of their own, next to Films on the bar; those for
  // members follow the Members menu in the same way.
  m.push_back(
      {"Pri&nt",
       {E(kPrintFilmsFrom, "&From number .."), E(kPrintFilmsAlphabetically, "&Alphabetically"),
        Separator(), E(kPrintFilmsActive, "Ac&tive"), E(kPrintFilmsCategory, "&Category"),
        E(kPrintFilmsChargeBand, "Charge band"),
        E(kPrintFilmsNotRentedSince, "Not &rented since .."), Separator(),
        E(kPrintFilmsDueOnDay, "Due on a set day"), E(kPrintFilmsJustReturned, "Just returned"),
        E(kPrintFilmsOverdue, "&Overdue\b^J"), E(kPrintFilmsOverdueByDays, "Overdue by days"),
        E(kPrintFilmsRentedToday, "R&ented today"),
        E(kPrintFilmsRentedOnDay, "Rented on a &set day")}});
  m.push_back({"&Members",
               {E(kAddMember, "Add"),
                E(kAmendMember, "Amend"),
                E(kDeleteMember, "&Delete"),
                E(kPruneMembership, "&Prune"),
                E(kLostCard, "&Lostcard"),
                E(kAmendCredit, "&Amend credit"),
                Separator(),
                E(kFindMember, "&Find\bF4"),
                E(kMemberListFrom, "List from\b^M"),
                E(kMemberListAlphabetically, "Alp&habetically"),
                E(kMembersByAddress, "By address"),
                Separator(),
                E(kReturnThenRent, "Return then rent\bF8"),
                E(kMembersOweMoney, "&Owe money"),
                E(kMembersActive, "A&ctive"),
                E(kMembersNotCategory1, "Not ca&tegory 1"),
                E(kFindByTelephone, "Find by telephone\b^E"),
                E(kRentByTelephone, "Rent by telephone\b^H"),
                E(kTransactionData, "Transaction data"),
                E(kInvestigate, "Investigate"),
                E(kAddOrUpdatePhoto, "Add or update photo")}});
  m.push_back(
      {"&Print",
       {E(kPrintMembersFrom, "F&rom number .."), E(kPrintMembersAlphabetically, "&Alphabetically"),
        Separator(), E(kPrintMembersActive, "A&ctive"), E(kPrintMembersOweMoney, "&Owe money"),
        E(kPrintMembersNotCategory1, "&Not category 1"),
        E(kPrintMembersNotRentedSince, "No&t rented since .."), Separator(),
        E(kPhotoIdCardConfiguration, "PhotoID card configuration"),
        E(kPhotoIdCard, "Photo ID card\b^D"), E(kCreditCardExpired, "Credit card expired"),
        E(kMemberDetails, "Member details"),
        E(kRentedBySpecificMember, "Rented by specific member")}});
  // Only the last entry has a tick. It is passed as the third argument of E, which is empty by
  // default.
  m.push_back({"R&eservations",
               {E(kAddReservation, "Add"), E(kAddReservationToday, "Add today\b^R"),
                E(kListReservations, "&List"), E(kPrintReservations, "&Print\b^T"),
                E(kAmendReservation, "A&mend"), E(kDeleteReservation, "&Delete"),
                E(kNotifyOnReturn, "&Notify on return", Toggled(MenuToggle::NotifyOnReturn))}});
  m.push_back(
      {"Retail",
       {E(kStockSale, "Sale\b^S"), E(kNewStockLine, "&New line"), E(kAmendStockLine, "&Amend"),
        E(kDeleteStockLine, "&Delete"), E(kListStock, "&List"), E(kPrintStock, "&Print")}});
  m.push_back(
      {"&Reports",
       {E(kDailyOverview, "&Daily overview\bF12"), E(kRentalsByCategory, "&Rentals by category"),
        E(kRentalsByChargeBand, "Rentals by charge &band"), E(kTakings, "&Takings\bF11"),
        E(kDisplayAverages, "Display averages"), E(kHighestHistoric, "&Highest historic"),
        E(kMulticopyAnalysis, "Multicopy analysis"), Separator(), E(kDisplayLog, "Display log"),
        E(kPrintLogForToday, "&Print log for today"),
        E(kPrintLogFromDay, "Pr&int log from a specific day"),
        E(kPrintLogFile, "Pri&nt the log file"), E(kPrintOldLogFile, "Print o&ld log file"),
        E(kPrintTakings, "Print takings"), E(kPurgeTakings, "Purge takings"),
        E(kPurgeLogFiles, "P&urge log files")}});
  // Entries with Toggled switch a setting and show its state; the others have no state to show. To
  // give an entry a tick, add a MenuToggle that settings::IsTicked understands rather than reading
  // the setting here.
  m.push_back(
      {"Op&tions",
       {E(kBackup, "&Backup"),
        E(kScheduledBackups, "Scheduled backups"),
        E(kHiResPicture, "Hi res picture", Toggled(MenuToggle::HiResPicture)),
        Separator(),
        E(kLogFileCapacity, "Log file capacity"),
        E(kPinRental, "PIN rental", Toggled(MenuToggle::PinRental)),
        E(kDefaultDebtIsPaid, "Default debt is paid", Toggled(MenuToggle::DefaultDebtIsPaid)),
        E(kDefaultOverdueIsPaid, "Default overdue is paid",
          Toggled(MenuToggle::DefaultOverdueIsPaid)),
        Separator(),
        E(kPurgeCreditCardExpiry, "Purge credit card expiry"),
        E(kMailmerge, "Mailmerge"),
        E(kCustomReceipt, "Custom receipt"),
        E(kMembershipForm, "Membership form"),
        Separator(),
        E(kOverdueLetter1, "&Overdue letter 1\b^L"),
        E(kOverdueLetter2, "O&verdue letter 2"),
        E(kSpecialOffers, "Special offers"),
        E(kAllFilmsOnePrice, "All films one &price"),
        E(kAnyTwoFilmsOnePrice, "A&ny two films one price"),
        E(kAnyThreeFilmsOnePrice, "Any three films one price")}});
  // Import, Operator setup and Password control look like their neighbours here, but E marks them
  // as unrestrictedOnly.
  m.push_back(
      {"&Utilities",
       {E(kConfiguration, "&Configuration\b^C"),
        E(kServerService, "Server service", Toggled(MenuToggle::ServerService)),
        E(kReconnectClients, "Reconnect clients"),
        E(kFileReset, "&File reset"),
        Separator(),
        E(kTakingsAmendment, "&Takings amendment"),
        E(kClosedDay, "Closed day"),
        E(kChargeBandDays, "Charge band days"),
        E(kTaxConfiguration, "Tax configuration"),
        E(kStorePrintHeading, "Store print heading"),
        E(kPrintBarcodes, "Print Barcodes"),
        Separator(),
        E(kFilmStart, "Film start"),
        E(kGameStart, "Game start"),
        E(kMemberStart, "Member start"),
        E(kInhibitFilmStart, "Inhibit film start", Toggled(MenuToggle::InhibitFilmStart)),
        E(kInhibitMemberStart, "Inhibit member start", Toggled(MenuToggle::InhibitMemberStart)),
        Separator(),
        E(kExport, "&Export"),
        E(kImport, "&Import"),
        E(kClockDisplay, "Clock display"),
        Separator(),
        E(kOperatorSetup, "&Operator setup"),
        E(kPasswordControl, "P&assword control\b^P"),
        E(kLogOff, "Log off\bF11")}});
  m.push_back(
      {"&Help",
       {E(kHelpContents, "&Contents"), E(kUsingHelp, "&Using help"), Separator(),
        E(kTipOfTheDay, "&Tip of the day ..."), E(kCalendar, "Calendar"), E(kAbout, "A&bout")}});
  return m;
}

}  // namespace

// The vector is never changed after it is built, so references and pointers to its entries, such
// as those FindMenuEntry returns, stay valid until the program ends.
const std::vector<Menu>& MenuBar() {
  static const std::vector<Menu> menus = BuildMenus();
  return menus;
}

// A separator counts as enabled and is answered first, so its command 0 never reaches MenuEnabled.
// For other entries the answer comes from the command number alone.
bool EntryEnabled(const store::Shop& shop, const MenuEntry& entry) {
  return entry.separator || commands::MenuEnabled(shop, entry.command);
}

bool EntryTicked(const store::Shop& shop, const MenuEntry& entry) {
  // Calling an empty std::function throws, so entries without a tick have to leave here. They also
  // avoid the lock that way.
  if (!entry.ticked) return false;
  store::DataLock lock(shop.dataMutex);
  // The tick function reads the settings directly, so the lock has to last until it has returned.
  return entry.ticked(shop.config);
}

// Searches the menus in bar order and returns the first match. Separators are skipped, or a search
// for 0 would find one; as it is, 0 gives nullptr, and so does a command that no menu holds.
const MenuEntry* FindMenuEntry(int command) {
  for (const Menu& menu : MenuBar())
    for (const MenuEntry& e : menu.entries)
      if (!e.separator && e.command == command) return &e;
  return nullptr;
}

const std::array<ToolButton, 20>& Toolbar() {
  using namespace cmd;
  // A button's position also picks its picture from the strip, so inserting or moving a row
  // without changing the strip shifts the pictures. The array's size is fixed at 20: a missing row
  // would compile and leave a last button with command 0 and no name.
  static const std::array<ToolButton, 20> buttons = {{
      {kNewFilm, "New film", "Add new inventory item"},
      {kOverdueVerbose, "Overdue verbose", "Display overdue items (extended)"},
      {kPrintOverdueItems, "Print overdue by member", "Print overdue items"},
      {kAddOrUpdatePhoto, "Add or update photo", "Add image to member"},
      {kSpecialOffers, "Special offers", "Set special offers"},
      {kFilmListByActor, "List films by actor", "Find by actor"},
      {kFilmListByDirector, "List films by director", "Find by director"},
      {kMembershipForm, "Membership form", "Print membership form"},
      {kFindFilm, "Find film", "Find film"},
      {kDeleteFilm, "Delete film", "Delete film"},
      {kFindMember, "Find member", "Find member"},
      {kDeleteMember, "Delete member", "Delete member"},
      {kAddReservation, "Add reservation", "Add reservation"},
      {kDeleteReservation, "Delete reservation", "Delete reservation"},
      {kPrintReservations, "Print reservations", "Print reservations"},
      {kListReservations, "List reservations", "Display reservations"},
      {kOverdueLetter1, "Overdue letter 1", "Print overdue letter"},
      {kSellFilm, "Sell film", "Sell film"},
      {kLogOff, "Log off", "Log off (F11)"},
      {kBackup, "Backup", "Backup"},
  }};
  return buttons;
}

// The order is fixed by arithmetic elsewhere: in the index, bit 0 is the column and bit 1 the row.
// MoveFocus flips these bits and FocusCommand uses the index as it is, so swapping two rows here
// changes what the focused button runs.
const std::array<BigButton, 4>& BigButtons() {
  static const std::array<BigButton, 4> buttons = {{
      {cmd::kRent, "Rent"},
      {cmd::kReturn, "Return"},
      {cmd::kNewMember, "New member"},
      {cmd::kAmendMemberButton, "Amend member"},
  }};
  return buttons;
}

int MoveFocus(int focus, FocusKey key) {
  // Brings any number into 0 to 3 first. C++ keeps the sign of a remainder, so -1 % 4 is -1;
  // adding 4 and taking the remainder again gives 3. Likewise 5 becomes 1.
  focus = ((focus % 4) + 4) % 4;
  switch (key) {
    case FocusKey::Tab:
      // Goes through the buttons in index order and from 3 back to 0.
      return (focus + 1) % 4;
    case FocusKey::Left:
    case FocusKey::Right:
      // Flips bit 0: 2 becomes 3 and 3 becomes 2. With two columns, Left and Right do the same,
      // and moving past an edge comes round to the other side.
      return focus ^ 1;  // the other button of the row
    case FocusKey::Up:
    case FocusKey::Down:
      // Flips bit 1: 0 becomes 2 and 3 becomes 1.
      return focus ^ 2;  // the other button of the column
  }
  // Reached only by a value outside the named keys; the focus stays put, already brought into
  // range.
  return focus;
}

// Wraps the focus as MoveFocus does, so that no number can index past the four buttons: -1 runs
// the command of button 3.
int FocusCommand(int focus) {
  return BigButtons()[((focus % 4) + 4) % 4].command;
}

// Holds what the keys really do, including digits and "+", which reach commands without going
// through a menu. Names have to be spelled exactly as the front end reports them. Should a name
// stand here twice, the later row would never be found.
const std::vector<KeyBinding>& KeyTable() {
  using namespace cmd;
  static const std::vector<KeyBinding> keys = {
      {"1", kRent},
      {"2", kReturn},
      {"3", kNewMember},
      {"4", kAmendMemberButton},
      {"5", kShowCurrentFilm},
      {"6", kShowCurrentMember},
      {"7", kOfferRental1},
      {"8", kOfferRental2},
      {"9", kOfferRental3},
      {"0", kOfferRental4},
      {"+", kOpenTill},
      {"F1", kHelpContents},
      {"F2", kFindFilm},
      {"F3", kNewGame},
      {"F4", kFindMember},
      {"F5", kNewFilm},
      {"F6", kJustReturned},
      {"F7", kDayReturnRental},
      {"F8", kReturnThenRent},
      {"F9", kAmendCurrentMember},
      {"F11", kLogOff},
      {"F12", kDailyOverview},
      {"Ctrl+A", kAmendFilm},
      {"Ctrl+B", kMembersByAddress},
      {"Ctrl+C", kConfiguration},
      {"Ctrl+D", kPhotoIdCard},
      {"Ctrl+E", kFindByTelephone},
      {"Ctrl+F", kFilmListFrom},
      {"Ctrl+H", kRentByTelephone},
      {"Ctrl+J", kPrintFilmsOverdue},
      {"Ctrl+L", kOverdueLetter1},
      {"Ctrl+M", kMemberListFrom},
      {"Ctrl+N", kFindFilmByTitle},
      {"Ctrl+O", kOverdueVerbose},
      {"Ctrl+P", kPasswordControl},
      {"Ctrl+R", kAddReservationToday},
      {"Ctrl+S", kStockSale},
      {"Ctrl+T", kPrintReservations},
      {"Alt+X", kExit},
  };
  return keys;
}

// Compares whole names, case included: "Ctrl+A" finds its command while "ctrl+a" gives 0. No
// binding may therefore use 0 as its command.
int CommandForKey(const std::string& key) {
  for (const KeyBinding& k : KeyTable())
    if (k.key == key) return k.command;
  return 0;
}

MainLayout LayoutFor(int freeTop, int freeHeight) {
  MainLayout l;
  // The base line is 246 for a band 364 high and moves by two thirds of the difference: at 394 it
  // is 60 / 3 + 246 = 266. Integer division drops the remainder.
  const int b = freeHeight == 364 ? 246 : (2 * freeHeight - 728) / 3 + 246;
  l.bigButtonY[0] = b + 12;
  // The rows are 74 apart, like the columns at 60 and 134, which leaves 10 pixels between buttons
  // of 64.
  l.bigButtonY[1] = b + 86;
  // A third of the spare height goes above the logo and the rest below. With freeTop 40 and
  // freeHeight 364, (364 - 162) / 3 is 67, so the logo starts at 107.
  l.logoY = freeTop + (freeHeight - l.logoSize) / 3;
  return l;
}

}  // namespace kv::shell
