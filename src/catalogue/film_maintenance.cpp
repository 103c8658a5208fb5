/*
 * Creates film and game items and amends stored ones through one shared form. The form is built,
 * filled from a record or from defaults, run, read back into a copy of the record and checked
 * before anything is written. The data lock is held for the work on the file and its index but not
 * while a form or message is up, so whatever may have changed meanwhile is looked up again before
 * the write. The current film takes the saved record only after the write has succeeded.
 */
#include "catalogue/film_maintenance.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/film_display.h"
#include "catalogue/film_search.h"
#include "store/config_record.h"
#include "store/data_file.h"
#include "store/dates.h"
#include "store/record_files.h"
#include "store/tax.h"
#include "store/time_stamp.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::catalogue {

using store::DataLock;
using store::FilmRecord;
using store::ItemNumber;
using store::Shop;

namespace {

// Both year lists begin here, so an earlier stored year has no position in them and shows as no
// selection.
constexpr int kFirstYear = 1990;
constexpr std::string_view kAmendCaption = "Amend film";

// A stored "DD/MM/YYYY" date as the date lists select it: 0 for a part that does not read or
// lies outside its list.
store::DayMonthYear ListDate(std::string_view date) {
  // "31/13/2001" gives day 31, month 0 and year 2001. Each part is tested alone: the day is not
  // checked against the length of the month.
  store::DayMonthYear d = store::SplitBareDate(date);
  if (d.day > 31) d.day = 0;
  if (d.month > 12) d.month = 0;
  return d;
}

// Position of a year in a year list, or -1.
int YearPosition(const ui::Field& list, int year) {
  // 2003 is at position 13 in a list that starts with 1990, and at 14 when "0" stands in front.
  const std::string text = std::to_string(year);
  auto it = std::find(list.choices.begin(), list.choices.end(), text);
  return it == list.choices.end() ? -1 : static_cast<int>(it - list.choices.begin());
}

// The year at a list position, or 0 for no selection and the "0" entry.
int YearAt(const ui::Field& list) {
  // Both ends are checked before the choice is used as an index, since -1 stands for no selection.
  if (list.choice < 0 || static_cast<std::size_t>(list.choice) >= list.choices.size()) return 0;
  return static_cast<int>(ui::LeadingNumber(list.choices[static_cast<std::size_t>(list.choice)]));
}

// --- the form ----------------------------------------------------------------------------

// The text entries of the item form, in the order shown (the purchase date follows the band).
struct TextEntry {
  const char* id;
  const char* label;
  int limit;
  bool required;
};

// The ids are the keys by which the form is filled and read back, so one that changes here must
// change in SetNewDefaults, FillItemForm and ReadItemForm too.
const TextEntry kTextEntries[] = {
    {"number", "Number", 19, true},
    {"title", "Title", 34, true},
    {"category", "Category", 3, false},
    {"rating", "Rating / Cert", 2, false},
    {"supplier", "Supplier", 3, false},
    {"format", "Format", 5, false},
    {"band", "Charge band", 9, true},
    {"actor1", "Actor 1", 19, false},
    {"actor2", "Actor 2", 19, false},
    {"director", "Director", 19, false},
    {"cost", "Cost", 19, false},
    {"rentals", "Number of rentals", 19, false},
    {"revenue", "Total revenue", 19, false},
};

// The years ascend. The "0" entry, used for the last rental, moves each year up by one position.
// The max keeps 1990 in the list even when the clock shows an earlier year.
std::vector<std::string> YearChoices(int currentYear, bool withZero) {
  std::vector<std::string> years;
  if (withZero) years.push_back("0");
  for (int y = kFirstYear; y <= std::max(currentYear, kFirstYear); ++y)
    years.push_back(std::to_string(y));
  return years;
}

// --- checks ------------------------------------------------------------------------------

bool ValidBand(std::int32_t band) {
  // Two ranges with a gap: 8 and 10 pass, 9 does not.
  return (band >= 1 && band <= 8) || (band >= 10 && band <= 18);
}

// The first entry error of an item (title and band); nothing when it may be saved.
std::optional<std::string_view> TitleOrBandProblem(const FilmRecord& film) {
  // The title is tested first, so an item with both errors reports the title until that is put
  // right.
  if (film.title.View().size() < 2) return "The title must have at least two characters.";
  if (!ValidBand(film.chargeBand)) return "Invalid charge band (1-8, 10-18)";
  return std::nullopt;
}

std::optional<std::string_view> NewItemProblem(const FilmRecord& film) {
  // Only new items are tested for range; an amended item must keep the number it had.
  if (film.number < 1 || film.number > store::kMaxRecordNumber) return "Number outside range.";
  return TitleOrBandProblem(film);
}

// A new item starts with no loan, no rentals and no rental history, whatever the form held.
void StartAsNewItem(FilmRecord& film) {
  // After "&Multiple" the new item begins as a copy of the one just saved, so without these resets
  // it would take over that item's renters and rental days.
  film.onLoanTo = 0;
  film.rentalCount = 0;
  film.dueBack.Clear();
  // Set after Clear, which could otherwise wipe the blank again.
  film.dueBack.data[5] = ' ';
  for (auto& renter : film.lastRenters) renter = 0;
  film.spareText.Clear();
  film.SetRentalMap30(0);
  film.rentalDays7 = 0;
  film.spareByte = 0;
}

// --- writing -----------------------------------------------------------------------------

enum class Write { Ok, InvalidNumber, Missing, Failed };

// The caller holds the lock from the slot lookup to the write, so the slot still belongs to this
// number when it is written. The slot is handed back only when the number is found; with
// InvalidNumber it keeps the caller's value.
Write WriteLocked(const DataLock& lock, const Shop& shop, const FilmRecord& film,
                  std::int64_t& slot) REQUIRES(shop.dataMutex) {
  auto found = store::FindFilmSlot(lock, shop, film.number);
  if (!found) return Write::InvalidNumber;
  slot = *found;
  // Tested before the write so that a file that is not there can be told apart from a write that
  // fails.
  if (!store::FileExists(shop.files, shop.dataDir, store::kFilmFile)) return Write::Missing;
  return store::WriteFilmSlot(lock, shop, slot, film) ? Write::Ok : Write::Failed;
}

// Meant to be called once the data lock is released. Ok shows nothing, so any result may be
// passed.
void ShowWriteProblem(Shop& shop, Write result) {
  switch (result) {
    case Write::Ok:
      break;
    case Write::InvalidNumber:
      shop.ui.Message("Invalid number.", ui::kProblem);
      break;
    case Write::Missing:
      shop.ui.Message(kFilmNotPresent, ui::kProblem);
      break;
    case Write::Failed:
      shop.ui.Message("Film.dat", ui::kProblem);
      break;
  }
}

// Saves a checked new item; false (with the message shown) when the command must end.
bool SaveNewItem(Shop& shop, ItemKind kind, FilmRecord& item) {
  StartAsNewItem(item);
  std::optional<std::string_view> problem;
  std::string_view caption = ui::kProblem;
  std::string countLine;
  {
    DataLock lock(shop.dataMutex);
    // The proposed number was worked out before the form opened and may have been typed over or
    // taken since. Checking it under the same lock as the append keeps another terminal from using
    // it in between.
    if (store::FindFilmSlot(lock, shop, item.number)) {
      problem = "Number in use.";
    } else if (!store::FileExists(shop.files, shop.dataDir, store::kFilmFile)) {
      problem = kFilmNotPresent;
      // Only the absence of the film file carries the fatal caption; the other problems keep the
      // one set above.
      caption = ui::kFatalError;
    } else {
      // The store cuts back a partly appended record.
      if (!store::AddFilmRecord(lock, shop, item)) problem = "Not able to write to film.dat";
    }
    // Made while the lock is still held, because it reads the film index, and after the append, so
    // that it follows the new item.
    countLine = store::RecordCountLine(lock, "Film", shop.films);
  }
  if (problem) {
    shop.ui.Message(*problem, caption);
    return false;
  }
  // Reached only after a successful append, so a failed save leaves the previous current film in
  // place.
  shop.currentFilm = item;
  shop.ui.Panel(ui::Format(kind == ItemKind::Game ? "New game: %lld %s" : "New film: %lld %s",
                           static_cast<long long>(item.number), item.title.Str().c_str()));
  shop.ui.Panel("  ");
  shop.ui.Panel(countLine);
  shop.ui.Panel("  ");
  return true;
}

// The fresh form of a new item: the defaults of a film or a game.
void SetNewDefaults(ui::Form& form, Shop& shop, ItemKind kind) {
  const ui::LocalTime today = shop.clock.Now();
  form["category"].text = "DRA";
  form["rating"].text = "PG";
  {
    DataLock lock(shop.dataMutex);
    form["format"].text =
        kind == ItemKind::Game ? shop.config.gameFormat.Str() : shop.config.filmFormat.Str();
  }
  form["band"].text = "1";
  // In the day and month lists the position equals the number itself; the year has to be looked
  // up.
  form["purchasedDay"].choice = today.day;
  form["purchasedMonth"].choice = today.month;
  form["purchasedYear"].choice = YearPosition(form["purchasedYear"], today.year);
  form["cost"].text = "";
  // Only for show: StartAsNewItem sets the stored count to 0 whatever is read from this field.
  form["rentals"].text = "None";
  form["revenue"].text = "0";
  // Position 0 is the "0" entry in all three lists, which ReadItemForm takes as no last rental.
  form["lastDay"].choice = form["lastMonth"].choice = form["lastYear"].choice = 0;
}

}  // namespace

// --- public ------------------------------------------------------------------------------

ItemNumber NextFreeFilmNumber(const DataLock&, const Shop& shop, ItemKind kind)
    REQUIRES(shop.dataMutex) {
  // The search begins one above the configured start: with a start of 1000, the first number tried
  // is 1001. The result is only a proposal once the caller releases the lock.
  const std::int64_t start =
      (kind == ItemKind::Game ? shop.config.GameStart() : shop.config.FilmStart()) + 1;
  return store::NextFreeNumber(shop.films, start);
}

ui::Form ItemForm(const Shop& shop, ItemFormMode mode, ItemKind kind) {
  const int year = shop.clock.Now().year;
  ui::Form form;
  form.id = "ItemForm";
  form.caption = mode == ItemFormMode::Amend ? std::string(kAmendCaption)
                 : kind == ItemKind::Game    ? "New game"
                                             : "NEW ITEM";
  // The item itself on the left; the people, the purchase and the rental record on the right.
  for (const auto& e : kTextEntries) {
    const std::string_view id = e.id;
    ui::Field& f = form.Add({.id = e.id, .label = e.label, .limit = e.limit});
    f.required = e.required;
    // Amounts and counts are read as numbers; "None" rentals is shown as written.
    const bool figure =
        id == "number" || id == "band" || id == "cost" || id == "rentals" || id == "revenue";
    f.upperCase = !figure;
    if (id == "number" || id == "band") f.kind = ui::FieldKind::Number;
    if (id == "actor1") f.place = ui::Place::NewColumn;
  }
  // The two dates as a table: a row each under "Day", "Month" and "Year".
  std::vector<std::string> days{"0"}, months{"0"};
  // With "0" in front, a day or month stands at the position of its own number, so position 31 is
  // day 31 and the stored numbers can be used directly as choices.
  for (int d = 1; d <= 31; ++d) days.push_back(std::to_string(d));
  for (int m = 1; m <= 12; ++m) months.emplace_back(store::MonthName(m).substr(0, 3));
  const auto cell = [](ui::Field f, const char* column) {
    f.column = column;
    f.place = ui::Place::Beside;
    return f;
  };
  form.Add(ui::RowHeading("purchasedRow", "Date purchased"));
  form.Add(
      cell({.id = "purchasedDay", .label = "Date purchased", .kind = ui::FieldKind::Day}, "Day"));
  form.Add(cell({.id = "purchasedMonth", .label = "Month", .kind = ui::FieldKind::Month}, "Month"));
  // This list has no "0" entry, so a purchase date can be changed but not removed, while the last
  // rental below can be set to none.
  form.Add(cell({.id = "purchasedYear",
                 .label = "Year",
                 .kind = ui::FieldKind::Year,
                 .choices = YearChoices(year, false)},
                "Year"));
  form.Add(ui::RowHeading("lastRow", "Last rental"));
  form.Add(cell(
      {.id = "lastDay", .label = "Last rental", .kind = ui::FieldKind::DropDown, .choices = days},
      "Day"));
  form.Add(cell(
      {.id = "lastMonth", .label = "Month", .kind = ui::FieldKind::DropDown, .choices = months},
      "Month"));
  form.Add(cell({.id = "lastYear",
                 .label = "Year",
                 .kind = ui::FieldKind::DropDown,
                 .choices = YearChoices(year, true)},
                "Year"));
  form.Add(ui::NoteField("requiredNote", "Yellow = required")).place = ui::Place::BelowColumns;
  form.AddOkCancel();
  // The button handler in NewItem looks up both of these by id and uses the result at once, so a
  // form for new items must have them.
  if (mode == ItemFormMode::New) {
    form.AddButton("multiple", "&Multiple");
    form.AddButton("next", "&Next");
  }
  form.focus = "title";
  return form;
}

void FillItemForm(ui::Form& form, const FilmRecord& film) {
  form["number"].text = ui::Format("%lld", static_cast<long long>(film.number));
  form["title"].text = film.title.Str();
  form["category"].text = film.category.Str();
  form["rating"].text = film.rating.Str();
  form["supplier"].text = film.supplier.Str();
  form["actor1"].text = film.actor1.Str();
  form["actor2"].text = film.actor2.Str();
  form["director"].text = film.director.Str();
  form["format"].text = film.format.Str();
  form["band"].text = ui::Format("%d", static_cast<int>(film.chargeBand));
  form["cost"].text = store::MoneyText(film.cost);
  form["rentals"].text = ui::Format("%d", static_cast<int>(film.rentalCount));
  form["revenue"].text = store::MoneyText(film.totalRevenue);

  // The purchase lists are selected only from a whole stored date.
  const std::string_view bought = film.datePurchased.View();
  store::DayMonthYear p = bought.size() >= 10 ? ListDate(bought) : store::DayMonthYear{};
  // A part that does not fit its list becomes -1, no selection. ReadItemForm then leaves the whole
  // stored date as it was.
  form["purchasedDay"].choice = p.day > 0 ? p.day : -1;
  form["purchasedMonth"].choice = p.month > 0 ? p.month : -1;
  form["purchasedYear"].choice = YearPosition(form["purchasedYear"], p.year);

  // An empty last rental shows "0"; an unreadable one leaves the lists unselected so that
  // saving keeps it.
  const std::string_view stamp = film.lastRental.View();
  if (stamp.empty()) {
    form["lastDay"].choice = form["lastMonth"].choice = form["lastYear"].choice = 0;
  } else {
    // A stamp is a five-character time followed directly by the date: "14:3005/03/2001" gives
    // "05/03/2001". The length test is needed because substr throws when the start lies beyond the
    // end.
    store::DayMonthYear r = ListDate(stamp.size() > 5 ? stamp.substr(5) : std::string_view());
    form["lastDay"].choice = r.day > 0 ? r.day : -1;
    form["lastMonth"].choice = r.month > 0 ? r.month : -1;
    // A year of 0 would find the "0" entry at position 0, and ReadItemForm would then clear the
    // stamp. Turning it into -1 keeps the stored text.
    int y = YearPosition(form["lastYear"], r.year);
    form["lastYear"].choice = y > 0 ? y : -1;
  }
}

void ReadItemForm(const ui::Form& form, FilmRecord& film) {
  // Only the fields on the form are overwritten, so the caller passes a record that already holds
  // the rest. Callers read into a copy, so that refused entries do not touch their original.
  film.number = ui::LeadingNumber(ui::Typed(form, "number"));
  film.title = ui::Typed(form, "title");
  film.category = ui::Typed(form, "category");
  film.rating = ui::Typed(form, "rating");
  film.supplier = ui::Typed(form, "supplier");
  film.actor1 = ui::Typed(form, "actor1");
  film.actor2 = ui::Typed(form, "actor2");
  film.director = ui::Typed(form, "director");
  film.format = ui::Typed(form, "format");
  film.chargeBand = ui::LeadingInt(ui::Typed(form, "band"));
  film.cost = static_cast<float>(ui::LeadingAmount(ui::Typed(form, "cost")));
  film.rentalCount = ui::LeadingInt(ui::Typed(form, "rentals"));
  film.totalRevenue = static_cast<float>(ui::LeadingAmount(ui::Typed(form, "revenue")));

  const int day = form["purchasedDay"].choice, month = form["purchasedMonth"].choice;
  const int year = YearAt(form["purchasedYear"]);
  // All three parts must be selected; otherwise the stored purchase date stays.
  if (day >= 1 && day <= 31 && month >= 1 && month <= 12 && year > 0)
    film.datePurchased = store::MakeDate(day, month, year);

  const int lastDay = form["lastDay"].choice, lastMonth = form["lastMonth"].choice;
  const ui::Field& lastYear = form["lastYear"];
  // A "0" in any one of the lists removes the last rental. A -1 with no "0" beside it meets
  // neither branch, and the old stamp is kept.
  if (lastDay == 0 || lastMonth == 0 || lastYear.choice == 0) {
    film.lastRental.Clear();
  } else if (lastDay > 0 && lastDay <= 31 && lastMonth > 0 && lastMonth <= 12 &&
             YearAt(lastYear) > 0) {
    const std::string_view old = film.lastRental.View();
    // The form shows no time, so the old one is carried over: "14:3005/03/2001" moved to the 6th
    // becomes "14:3006/03/2001". Stamps shorter than 12 characters get "00:00". The time is copied
    // out first because old points into the field that is assigned next.
    std::string time = old.size() < 12 ? "00:00" : std::string(old.substr(0, 5));
    film.lastRental = time + store::MakeDate(lastDay, lastMonth, YearAt(lastYear));
  }
}

void WriteFilmRecord(Shop& shop) {
  // Numbers of 0 and below are refused before the lock is taken.
  if (shop.currentFilm.number <= 0) {
    shop.ui.Message("Invalid number.", ui::kProblem);
    return;
  }
  Write result;
  {
    DataLock lock(shop.dataMutex);
    std::int64_t slot = 0;
    // Only the file is written; the title prefix in the index is not renewed here as it is in
    // AmendFilm.
    result = WriteLocked(lock, shop, shop.currentFilm, slot);
  }
  ShowWriteProblem(shop, result);
}

void NewItem(Shop& shop, ItemKind kind) {
  std::optional<FilmRecord> copy;  // the item just saved, after "&Multiple"
  // Each pass saves one item. "Next" goes round with fresh defaults and "Multiple" with a copy;
  // OK, Cancel and a failed save end the command.
  for (;;) {
    ItemNumber proposed;
    bool inhibitStart;
    {
      // Released before the form opens, so others can work while the user types; SaveNewItem
      // checks the number again.
      DataLock lock(shop.dataMutex);
      proposed = NextFreeFilmNumber(lock, shop, kind);
      inhibitStart = shop.config.InhibitFilmStart();
    }
    ui::Form form = ItemForm(shop, ItemFormMode::New, kind);
    FilmRecord item = copy ? *copy : store::NewFilmRecord();
    if (copy)
      FillItemForm(form, *copy);
    else
      SetNewDefaults(form, shop, kind);
    // This follows the filling of the form, because FillItemForm has put the copied item's own
    // number there. With the start inhibited the number is left for the user to type.
    if (inhibitStart) {
      form["number"].text.clear();
      form.focus = "number";
    } else {
      form["number"].text = ui::Format("%lld", static_cast<long long>(proposed));
    }

    // Entry errors show the form again as "Amend film" with the values typed; its OK repeats
    // the checks.
    form.onButton = [&shop, &item](ui::Form& f, const ui::Button& button) {
      // Returning true closes the form, so Cancel leaves without any checks.
      if (button.id == "cancel") return true;
      // Read into a copy, so item changes only when the entries pass.
      FilmRecord typed = item;
      ReadItemForm(f, typed);
      if (auto problem = NewItemProblem(typed)) {
        shop.ui.Beep();
        shop.ui.Message(*problem, ui::kProblem);
        f.caption = kAmendCaption;
        // With these hidden, the form goes on with OK and Cancel alone; returning false keeps it
        // open.
        for (const char* id : {"multiple", "next"}) f.FindButton(id)->visible = false;
        return false;
      }
      item = typed;
      return true;
    };
    const std::string pressed = shop.ui.Run(form);
    if (pressed != "ok" && pressed != "multiple" && pressed != "next") return;
    // The reason has already been shown, and the values typed are not offered again.
    if (!SaveNewItem(shop, kind, item)) return;
    if (pressed == "ok") return;
    if (pressed == "multiple")
      copy = item;
    else
      copy.reset();
  }
}

void NewFilm(Shop& shop) {
  NewItem(shop, ItemKind::Film);
}
void NewGame(Shop& shop) {
  NewItem(shop, ItemKind::Game);
}

void AmendFilm(Shop& shop) {
  auto entry = shop.ui.Prompt("Amend film number / title", "");
  if (!entry) return;
  // FindFilm leaves the film it finds in shop.currentFilm, which is copied next; 0 means there is
  // nothing to amend.
  if (FindFilm(shop, RequestFromEntry(*entry), false) == 0) return;

  const FilmRecord original = shop.currentFilm;
  ui::Form form = ItemForm(shop, ItemFormMode::Amend, ItemKind::Film);
  FillItemForm(form, original);
  if (shop.ui.Run(form) != "ok") return;

  // Starting from the original keeps the fields that are not on the form and the dates whose lists
  // were left unselected.
  FilmRecord amended = original;
  ReadItemForm(form, amended);
  std::optional<std::string_view> problem;
  // The number decides which slot is written, so a changed one could overwrite another item.
  if (amended.number != original.number)
    problem = "Number cannot be changed";
  else
    problem = TitleOrBandProblem(amended);
  // Unlike a new item, an amended one gets no second try: the message ends the command and the
  // changes are dropped.
  if (problem) {
    shop.ui.Message(*problem, ui::kProblem);
    return;
  }

  Write result;
  {
    DataLock lock(shop.dataMutex);
    // A client terminal may have rented or returned the item while the form was open: the loan
    // and rental history are taken afresh, the fields on the form as amended.
    if (auto slot = store::FindFilmSlot(lock, shop, amended.number)) {
      FilmRecord onFile;
      // If the record does not read or holds another number, the loan data from when the form was
      // opened is kept.
      if (store::ReadFilmSlot(lock, shop, *slot, onFile) && onFile.number == amended.number) {
        amended.onLoanTo = onFile.onLoanTo.Get();
        amended.dueBack = onFile.dueBack;
        for (int i = 0; i < 3; ++i) amended.lastRenters[i] = onFile.lastRenters[i].Get();
        std::copy(std::begin(onFile.rentalDays30), std::end(onFile.rentalDays30),
                  std::begin(amended.rentalDays30));
        amended.rentalDays7 = onFile.rentalDays7;
      }
    }
    // WriteLocked looks the slot up itself and hands it back here for the prefix update, which
    // must happen under the same lock.
    std::int64_t slot = 0;
    result = WriteLocked(lock, shop, amended, slot);
    // The prefix follows the file: a failed write leaves the old title in both.
    if (result == Write::Ok) store::SetFilmPrefix(lock, shop, slot, amended.title.View());
  }
  if (result != Write::Ok) {
    ShowWriteProblem(shop, result);
    return;
  }
  shop.currentFilm = amended;
  shop.ui.Panel(ui::Format("Film %lld %s amended", static_cast<long long>(amended.number),
                           amended.title.Str().c_str()));
  shop.ui.Panel("  ");
}

}  // namespace kv::catalogue
