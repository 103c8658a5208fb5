/*
 * Runs the dialogs that change the shop's settings and writes the answers into shop.config and
 * shop.heading in memory. The forms are filled from a copy of the current values, run with no lock
 * held, and stored under the DataMutex once the clerk has answered. The two larger forms are split
 * into a function that builds the fields and one that reads them back, tied together by the field
 * ids, so a change to one usually needs the same change in the other. The start numbers and the
 * indent share one prompt, and the menu ticks share one table of rules.
 */
#include "settings/settings_forms.h"

#include <string>

#include "commands/command_numbers.h"
#include "store/settings_entry.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/typed_numbers.h"

namespace kv::settings {

namespace setting = store::setting;
namespace option = store::option;
using store::DataLock;
using store::kMaxClientNumber;
using store::kOkButton;
using store::NumberText;
using store::StoreHeading;

namespace {

using ui::CheckField;
using ui::EntryField;
using ui::NoteField;
using ui::ReadNumberInRange;

// Counts both the charge bands and the category codes. Both are numbered from 1, so the loops run
// from 1 to 18 and hand that number itself to the accessors.
constexpr int kBands = 18;
// Band 9 is the day return: it has a rental price but no overdue price and no period to type. The
// forms have no entry for those two, so the functions that store them must skip this band as well.
constexpr int kDayReturnRow = 9;
constexpr std::int64_t kMaxPrice = 20000;
constexpr std::int64_t kMaxPeriod = 60;
constexpr std::size_t kShortEntry = 9;
constexpr std::size_t kFormatChars = 4;
constexpr std::size_t kCurrencyChars = 3;
constexpr std::size_t kCategoryChars = 3;
constexpr std::size_t kHeadingChars = 40;
constexpr int kHeadingLines = 6;
constexpr std::int64_t kMaxIndent = 40;

// Makes the numbered ids that the building and storing functions both use: "rental" and 12 give
// "rental12". Labels are made the same way from a stem ending in a space, as in "Rental 12".
std::string Id(std::string_view stem, int n) {
  return std::string(stem) + std::to_string(n);
}

// --- Configuration ---------------------------------------------------------------------------

ui::Form ConfigurationForm(const ConfigRecord& c) {
  ui::Form form{.id = "Configuration", .caption = "Configuration"};
  // Left: the defaults and the category codes; right: the charge bands as a table; under both,
  // the behaviour options.
  form.Add(EntryField("defaultRentalDays", "Default rental period (days)",
                      NumberText(c.Setting(setting::kDefaultRentalDays)), kShortEntry,
                      ui::FieldKind::Number));
  form.Add(EntryField("returnDeadline", "Return deadline (24 hr format)", c.returnDeadline.Str(),
                      kShortEntry));
  form.Add(EntryField("filmFormat", "Default film format", c.filmFormat.Str(), kFormatChars))
      .upperCase = true;
  form.Add(EntryField("gameFormat", "Default game format", c.gameFormat.Str(), kFormatChars))
      .upperCase = true;
  form.Add(EntryField("currencySymbol", "Currency symbol", c.currencySymbol.Str(), kCurrencyChars));
  // The category codes three to a line.
  for (int k = 1; k <= kBands; ++k) {
    ui::Field& code = form.Add(EntryField(Id("category", k), std::to_string(k), c.CategoryCode(k),
                                          kCategoryChars, ui::FieldKind::Text, "Categories"));
    code.upperCase = true;
    // Codes 1, 4, 7, 10, 13 and 16 give a remainder of 0 and start a new line; the other codes go
    // beside the one before.
    if ((k - 1) % 3 != 0) code.place = ui::Place::Beside;
  }
  // Bands 1-9 on the left of the table, 10-18 on the right of the same rows.
  constexpr int kTableRows = kBands / 2;
  for (int row = 1; row <= kTableRows; ++row) {
    // Row 1 adds bands 1 and 10, row 2 bands 2 and 11, and so on to 9 and 18. The fields are
    // placed by the order in which they are added, so both halves of a row have to be added
    // together.
    for (int b : {row, row + kTableRows}) {
      const bool first = b == row;
      ui::Field band = NoteField(Id("bandRow", b), std::to_string(b));
      band.group = "Charge bands";
      band.column = "Band";
      band.place = first ? ui::Place::Below : ui::Place::Beside;
      // Band 1 alone opens the new column to the right of the categories; the left bands of the
      // later rows go below it.
      if (first && row == 1) band.place = ui::Place::NewColumn;
      form.Add(std::move(band));
      // The reference that Add returns is used only until the next field is added, so nothing here
      // depends on it staying valid after another Add.
      ui::Field& rental =
          form.Add(EntryField(Id("rental", b), Id("Rental ", b), NumberText(c.BandPrice(b)),
                              kShortEntry, ui::FieldKind::Number, "Charge bands"));
      rental.column = "Rental";
      rental.place = ui::Place::Beside;
      // Both kinds of field get the same id, group and column, so the table keeps its shape in row
      // 9, where the note fills the place of the entry.
      ui::Field overdue = b == kDayReturnRow ? NoteField(Id("overdue", b), "Day return")
                                             : EntryField(Id("overdue", b), Id("Overdue ", b),
                                                          NumberText(c.BandOverdue(b)), kShortEntry,
                                                          ui::FieldKind::Number);
      overdue.group = "Charge bands";
      overdue.column = "Overdue";
      overdue.place = ui::Place::Beside;
      form.Add(std::move(overdue));
    }
  }
  // This setting is stored the other way round: 0 means ticked. The same holds for chargeTimesDays
  // and autoOfferItem, but not for returnAllItems, where 0 means unticked. Each test here has to
  // match the value that StoreConfigurationForm writes for the same field.
  form.Add(CheckField("cashTenderedDialog",
                      "Display cash tendered dialog after each rental (necessary to print "
                      "receipts)",
                      c.Setting(setting::kCashTenderedDialog) == 0))
      .place = ui::Place::BelowColumns;
  form.Add(CheckField("memberListBox",
                      "On the member search display a list box of all matches rather than "
                      "individually",
                      c.MemberListBox()));
  form.Add(CheckField("chargeTimesDays",
                      "The rental charge is the product of the charge band and the number of "
                      "days",
                      c.Setting(setting::kChargeTimesDays) == 0));
  form.Add(CheckField("returnAllItems",
                      "The return dialog will default to check all items held by member for "
                      "return (as opposed to just the item originally entered).",
                      c.returnAllItems != 0));
  form.Add(CheckField("autoOfferItem", "Automatically offer item on rental",
                      c.Setting(setting::kAutoOfferItem) == 0));
  form.AddOkCancel();
  return form;
}

// An entry that fails its test leaves the old value, without a message.
void StoreConfigurationForm(const ui::Form& form, ConfigRecord& c) {
  if (auto days = ReadNumberInRange(form["defaultRentalDays"].text, 1, kMaxPeriod, kShortEntry))
    c.Setting(setting::kDefaultRentalDays) = *days;
  if (auto deadline = ReturnDeadlineEntry(form["returnDeadline"].text))
    c.returnDeadline = *deadline;
  // Unlike the numbers and the deadline, the formats are stored without a test, cut to four
  // characters. An empty text is accepted too, since substr from position 0 is valid on an empty
  // string.
  c.filmFormat = std::string_view(form["filmFormat"].text).substr(0, kFormatChars);
  c.gameFormat = std::string_view(form["gameFormat"].text).substr(0, kFormatChars);
  for (int b = 1; b <= kBands; ++b) {
    // The two prices of a band are tested apart, so a rental price that is refused does not stop
    // the overdue price from being stored. Zero is below the range and leaves the old price.
    if (auto price = ReadNumberInRange(form[Id("rental", b)].text, 1, kMaxPrice))
      c.SetBandPrice(b, *price);
    if (b == kDayReturnRow) continue;
    if (auto price = ReadNumberInRange(form[Id("overdue", b)].text, 1, kMaxPrice))
      c.SetBandOverdue(b, *price);
  }
  for (int k = 1; k <= kBands; ++k) {
    const std::string& code = form[Id("category", k)].text;
    // Only a code of exactly three characters is taken; a shorter or emptied entry leaves the old
    // code.
    if (code.size() == kCategoryChars) c.SetCategoryCode(k, code);
  }
  c.Setting(setting::kCashTenderedDialog) = form["cashTenderedDialog"].checked ? 0 : 1;
  c.Setting(setting::kMemberListBox) = form["memberListBox"].checked ? 1 : 0;
  c.Setting(setting::kChargeTimesDays) = form["chargeTimesDays"].checked ? 0 : 1;
  // Ticked is written as 2, though the form shows every non-zero value as ticked; a stored 1
  // therefore becomes 2 when the form is accepted.
  c.returnAllItems = form["returnAllItems"].checked ? 2 : 0;
  // Unticked is written as 2 here, against 1 for the other two inverted settings. The form tests
  // only for 0, so it shows both values as unticked.
  c.Setting(setting::kAutoOfferItem) = form["autoOfferItem"].checked ? 0 : 2;
  c.currencySymbol = std::string_view(form["currencySymbol"].text).substr(0, kCurrencyChars);
}

// --- Charge band days ------------------------------------------------------------------------

ui::Form ChargeBandDaysForm(const ConfigRecord& c) {
  ui::Form form{.id = "Charge band days", .caption = "Charge band days"};
  form.Add(CheckField("active", "Active", c.BandDaysActive()));
  // Bands 1-8 in one column, 10-18 in the next.
  for (int b = 1; b <= kBands; ++b) {
    if (b == kDayReturnRow) continue;
    // Periods are stored less one, so a stored 0 is shown as 1 day.
    ui::Field& days =
        form.Add(EntryField(Id("band", b), Id("Band ", b), NumberText(c.BandDays(b) + 1),
                            kShortEntry, ui::FieldKind::Number));
    if (b == kDayReturnRow + 1) days.place = ui::Place::NewColumn;
  }
  form.Add(NoteField("note1",
                     "The 'charge band days' facility allows the default rental period to be "
                     "specified for each charge band in addition to the rental charge specified "
                     "in the 'Configuration'."))
      .place = ui::Place::BelowColumns;
  form.Add(NoteField("note2",
                     "Typically, four bands may be used. Band 1 for new releases with a 1 day "
                     "rental. Band 2 for recent items rented for 2 days and bands 3 and 4 for "
                     "'back catalogue'."));
  form.Add(NoteField("note3",
                     "Please note that if active, the 'band days' will override any other "
                     "special offers."));
  form.AddOkCancel();
  return form;
}

void StoreChargeBandDaysForm(const ui::Form& form, ConfigRecord& c) {
  // Slot 0 holds the Active tick instead of a period. The periods below are stored whether it is
  // ticked or not, so they are kept while the facility is off.
  c.bandDays[0] = form["active"].checked ? 1 : 0;
  for (int b = 1; b <= kBands; ++b) {
    if (b == kDayReturnRow) continue;
    // Undoes the one added for display: typing 3 stores 2, which the form shows as 3 again. The
    // accepted 1 to 60 is thus stored as 0 to 59.
    if (auto days = ReadNumberInRange(form[Id("band", b)].text, 1, kMaxPeriod))
      c.SetBandDays(b, *days - 1);
  }
}

// --- start numbers ---------------------------------------------------------------------------

// A one-line prompt for one 64-bit setting: an answer from `low` to `high` is stored less
// `storedLess` and shown with `caption`; any other answer gets "Outside range".
void PromptForSetting(Shop& shop, int index, std::string_view question, std::string_view proposed,
                      std::int64_t low, std::int64_t high, std::int64_t storedLess,
                      std::string_view caption) {
  auto answer = shop.ui.Prompt(question, proposed);
  // A cancelled prompt ends here with the setting unchanged and no message, unlike an answer out
  // of range.
  if (!answer) return;
  auto number = ReadNumberInRange(*answer, low, high);
  if (!number) {
    shop.ui.Message("Outside range", ui::kProblem);
    return;
  }
  {
    // The block limits the lock to the write itself. Holding it during the prompt or the message
    // would keep other threads waiting for the settings until the clerk reacted.
    DataLock lock(shop.dataMutex);
    shop.config.Setting(index) = *number - storedLess;
  }
  shop.ui.Message(NumberText(*number), caption);
}

// The start numbers are stored less one and proposed as stored.
void StartNumber(Shop& shop, int index, std::string_view question, std::string_view caption) {
  // Declared outside the block so that the lock is released before PromptForSetting runs, which
  // takes the same mutex itself.
  std::int64_t proposed;
  {
    DataLock lock(shop.dataMutex);
    // Adds back the one that PromptForSetting takes off: a stored 99 is proposed as 100, and
    // accepting 100 stores 99 again.
    proposed = shop.config.Setting(index) + 1;
  }
  PromptForSetting(shop, index, question, NumberText(proposed), 1, kMaxClientNumber, 1, caption);
}

// --- menu toggles ----------------------------------------------------------------------------

struct ToggleRule {
  std::string_view text;
  int command;
  bool inOptions;  // an option word rather than a 64-bit setting
  int index;
  // What is written when the tick goes on. It may be 0, with a non-zero untickedValue, for a
  // setting that works the other way round. Exactly one of the two has to be 0, or Ticked could
  // not tell the states apart.
  std::int64_t tickedValue;
  std::int64_t untickedValue;
  std::string_view messageTicked;  // shown when switched to the ticked state; empty: none
  std::string_view messageUnticked;
  // Used only together with a message, so rules without messages leave it empty.
  std::string_view caption;
};

const ToggleRule& RuleOf(MenuToggle toggle) {
  using namespace cmd;
  static const ToggleRule kRules[] = {
      {"Inhibit film start",
       kInhibitFilmStart,
       false,
       setting::kInhibitFilmStart,
       1,
       0,
       {},
       {},
       {}},
      {"Inhibit member start",
       kInhibitMemberStart,
       false,
       setting::kInhibitMemberStart,
       1,
       0,
       {},
       {},
       {}},
      {"New searches", kNewSearches, false, setting::kNewSearches, 1, 0, {}, {}, {}},
      {"&Notify on return", kNotifyOnReturn, false, setting::kNotifyOnReturn, 2, 0, {}, {}, {}},
      {"Hi res picture", kHiResPicture, false, setting::kHiResPicture, 2, 0, {}, {}, {}},
      {"PIN rental", kPinRental, true, option::kPinRental, 2, 0, {}, {}, {}},
      {"Default debt is paid", kDefaultDebtIsPaid, false, setting::kDefaultDebtAllocation, 0, 2,
       "Total paid", "Pay another day", "Default debt allocation now set to"},
      {"Default overdue is paid", kDefaultOverdueIsPaid, false, setting::kDefaultOverdueAllocation,
       0, 2, "Paid", "Owe total", "Default overdue allocation now set to"},
      {"Server service", kServerService, true, option::kServerOff, 0, 2,
       "To apply, please restart Kavendo ", "To apply, please restart Kavendo ", "Server service"},
  };
  // The enum value is the index, so the rows must stand in the order of MenuToggle with one row
  // for each value: ServerService is 8 and picks the ninth row.
  return kRules[static_cast<int>(toggle)];
}

// Settings and option words are indexed separately, so rule.index has a meaning only together with
// inOptions.
std::int64_t ValueOf(const ConfigRecord& c, const ToggleRule& rule) {
  return rule.inOptions ? c.Option(rule.index) : c.Setting(rule.index);
}

// Compares only whether the two values are zero. For "New searches", ticked at 1, a stored 2 still
// counts as ticked; for "Server service", ticked at 0, a stored 2 counts as unticked.
bool Ticked(std::int64_t value, const ToggleRule& rule) {
  return (value != 0) == (rule.tickedValue != 0);
}

}  // namespace

// --- commands ----------------------------------------------------------------------------------

void Configuration(Shop& shop) {
  ui::Form form = ConfigurationForm(SettingsSnapshot(shop));
  if (shop.ui.Run(form) != kOkButton) return;
  // Held to the end of the function, so that the whole form goes in as one change for other
  // threads that take the mutex.
  DataLock lock(shop.dataMutex);
  StoreConfigurationForm(form, shop.config);
}

void ChargeBandDays(Shop& shop) {
  ui::Form form = ChargeBandDaysForm(SettingsSnapshot(shop));
  if (shop.ui.Run(form) != kOkButton) return;
  DataLock lock(shop.dataMutex);
  StoreChargeBandDaysForm(form, shop.config);
}

void ClosedDay(Shop& shop) {
  const std::int32_t current = SettingsSnapshot(shop).closedDay;
  auto answer =
      shop.ui.Prompt("Enter the day closed (0=Non,1=Sunday,2=Monday..)", NumberText(current));
  if (!answer) return;
  // The numbers are those by which ClosedDayName finds its names, from 0 for none to 7 for
  // Saturday. An answer outside them is dropped without a message.
  auto day = ReadNumberInRange(*answer, 0, 7);
  if (!day) return;
  {
    DataLock lock(shop.dataMutex);
    shop.config.closedDay = static_cast<std::int32_t>(*day);
  }
  shop.ui.Message(ClosedDayName(static_cast<int>(*day)), "Closed day set to:");
}

void StorePrintHeading(Shop& shop) {
  static constexpr std::string_view kLabels[kHeadingLines] = {
      "Site name", "Road", "Area", "State / County", "Zip / Postcode", "Telephone"};
  StoreHeading heading;
  {
    // The heading is copied whole under the lock, so the form can stay open without holding it.
    DataLock lock(shop.dataMutex);
    heading = shop.heading;
  }
  ui::Form form{.id = "Print heading", .caption = "Print heading"};
  for (int i = 0; i < kHeadingLines; ++i)
    form.Add(EntryField(Id("line", i + 1), std::string(kLabels[i]), heading.lines[i].Str(),
                        kHeadingChars));
  form.Add(NoteField("note", "Each line may contain 40 characters"));
  form.AddOkCancel();
  if (shop.ui.Run(form) != kOkButton) return;

  DataLock lock(shop.dataMutex);
  // The ids run from line1 to line6 while heading.lines counts from 0. All six lines are written
  // back, emptied ones included.
  for (int i = 0; i < kHeadingLines; ++i)
    shop.heading.lines[i] = std::string_view(form[Id("line", i + 1)].text).substr(0, kHeadingChars);
}

void FilmStart(Shop& shop) {
  StartNumber(shop, setting::kFilmStart, "Default film start number", "Film start default");
}
void GameStart(Shop& shop) {
  StartNumber(shop, setting::kGameStart, "Default game start number", "Game start default");
}
void MemberStart(Shop& shop) {
  StartNumber(shop, setting::kMemberStart, "Default member start number", "Member start default");
}

void IndentListings(Shop& shop) {
  {
    DataLock lock(shop.dataMutex);
    // An indent in force is cleared and the command ends; only from 0 does it go on to ask. The
    // block closes before the prompt because PromptForSetting locks the mutex itself.
    if (shop.config.Setting(setting::kListIndent) != 0) {
      shop.config.Setting(setting::kListIndent) = 0;
      return;
    }
  }
  // Nothing is taken off the answer here, so 10 is stored as 10. An answer of 0 is in range and
  // leaves the indent off.
  PromptForSetting(shop, setting::kListIndent, "Indent (in characters, 0-40)", "10", 0, kMaxIndent,
                   0, "Indent set to");
}

std::string_view MenuToggleText(MenuToggle toggle) {
  return RuleOf(toggle).text;
}

int MenuToggleCommand(MenuToggle toggle) {
  return RuleOf(toggle).command;
}

// Takes no lock, so a caller that passes shop.config itself rather than a copy has to hold the
// DataMutex, as Toggle does for the same test.
bool IsTicked(const ConfigRecord& config, MenuToggle toggle) {
  const ToggleRule& rule = RuleOf(toggle);
  return Ticked(ValueOf(config, rule), rule);
}

void Toggle(Shop& shop, MenuToggle toggle) {
  const ToggleRule& rule = RuleOf(toggle);
  bool nowTicked;
  {
    DataLock lock(shop.dataMutex);
    // The test and the write share one lock, so two toggles at the same time cannot both start
    // from the same state. With "Default debt is paid" stored as 2, the entry is unticked; the
    // flip writes 0 and the message is "Total paid".
    nowTicked = !Ticked(ValueOf(shop.config, rule), rule);
    const std::int64_t value = nowTicked ? rule.tickedValue : rule.untickedValue;
    if (rule.inOptions)
      shop.config.Option(rule.index) = static_cast<std::int32_t>(value);
    else
      shop.config.Setting(rule.index) = value;
  }
  std::string_view message = nowTicked ? rule.messageTicked : rule.messageUnticked;
  if (!message.empty()) shop.ui.Message(message, rule.caption);
}

std::optional<std::string> ReturnDeadlineEntry(std::string_view text) {
  std::string entry(text.substr(0, kShortEntry));
  // A one-digit hour has its colon at index 1. The added zero moves it to index 2, where the test
  // below expects it.
  if (entry.size() >= 2 && entry[1] == ':') entry = ("0" + entry).substr(0, 5);
  auto digit = [&](std::size_t i) { return entry[i] >= '0' && entry[i] <= '9'; };
  // The length is tested first: the tests after it then index only within the five characters, as
  // || stops at the first one that holds.
  if (entry.size() != 5 || entry[2] != ':' || !digit(0) || !digit(1) || !digit(3) || !digit(4))
    return std::nullopt;
  const int hour = (entry[0] - '0') * 10 + (entry[1] - '0');
  const int minute = (entry[3] - '0') * 10 + (entry[4] - '0');
  // The latest time accepted is 23:59; "24:00" is refused.
  if (hour > 23 || minute > 59) return std::nullopt;
  return entry;
}

std::string_view ClosedDayName(int closedDay) {
  static constexpr std::string_view kNames[] = {"Non",       "Sunday",   "Monday", "Tuesday",
                                                "Wednesday", "Thursday", "Friday", "Saturday"};
  // A number outside 0 to 7 gives an empty view instead of reading past the table.
  return closedDay >= 0 && closedDay <= 7 ? kNames[closedDay] : std::string_view();
}

}  // namespace kv::settings
