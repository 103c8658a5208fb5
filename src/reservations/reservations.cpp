/*
 * Runs the reservation commands: ReservationCommand picks the operation, AskDay supplies the day
 * where one is needed, and the operation does the dialogue and the work. The mutex is not held
 * while a day, a place or a text is being asked for, so the book read at the start serves only for
 * display and choice. Add, amend and delete make their change through ChangeBook, which reads the
 * book afresh, alters it and writes it in one holding of the lock. Results travel back as a Change
 * and become messages once the lock is released.
 */
#include "reservations/reservations.h"

#include <string>
#include <vector>

#include "catalogue/film_display.h"
#include "catalogue/film_search.h"
#include "commands/command_numbers.h"
#include "members/member_search.h"
#include "reservations/reservation_diary.h"
#include "reservations/reservation_list.h"
#include "store/settings_entry.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/text.h"

namespace kv::reservations {

namespace {

using store::DataLock;

constexpr std::string_view kReservations = "Reservations";
constexpr std::string_view kFileProblem = "Data file: resn.dat.";
// The texts of a place hold 29 characters; the prompts return more.
constexpr std::size_t kTextLimit = 30;
// The entries of "Add reservation" take 28 characters as typed.
constexpr std::size_t kEntryLimit = 28;

// Day 0 is today by the shop's clock, the same counting as the book numbers in resn.dat.
store::CalendarDate DayDate(const store::Shop& shop, int day) {
  return store::DateAfterDays(shop.clock.Now(), day);
}

// Reads the day's book for a command; "Data file: resn.dat." when it cannot be read.
std::optional<ReservationBook> LoadBook(store::Shop& shop, int day) {
  std::optional<ReservationBook> book;
  {
    DataLock lock(shop.dataMutex);
    book = ReadBook(lock, shop, day);
  }
  if (!book) shop.ui.Message(kFileProblem, ui::kProblem);
  return book;
}

// The day's book for the commands that need at least one reservation.
std::optional<ReservationBook> LoadBookWithEntries(store::Shop& shop, int day) {
  auto book = LoadBook(shop, day);
  // Listing, printing, amending and deleting all come through here, so none of them opens a list
  // or prompt for a day whose count is 0 or less.
  if (book && book->count <= 0) {
    shop.ui.Message("No reservations recorded.", kReservations);
    return std::nullopt;
  }
  return book;
}

// How a change to a book ended; the messages are shown after the lock is let go.
enum class Change { Done, FileProblem, Full, NotHeld };

// Re-reads the day's book, applies `change` to it and writes it back, all in one holding of
// the lock. `change` returns the outcome; the book is written only when it is Done.
template <typename Fn>
Change ChangeBook(store::Shop& shop, int day, Fn change) {
  // Held from the read to the write. If it were let go in between, a change written by another
  // holder would be overwritten by this older copy of the whole book.
  DataLock lock(shop.dataMutex);
  auto book = ReadBook(lock, shop, day);
  if (!book) return Change::FileProblem;
  const Change result = change(*book);
  // On any other outcome the altered or unaltered copy is dropped and the file stays as it was.
  if (result != Change::Done) return result;
  return WriteBook(lock, shop, *book) ? Change::Done : Change::FileProblem;
}

// --- add ------------------------------------------------------------------------------------

std::string DateText(const store::CalendarDate& d) {
  // 5 March 2024 is first written as 05/03/2024 and handed on for its readable form; when there is
  // none, the result is "Day: 5 Month: 3 Year: 2024".
  const std::string bare = ui::Format("%02d/%02d/%d", d.day, d.month, d.year);
  if (auto readable = store::ReadableBareDate(bare)) return *readable;
  return ui::Format("Day: %d Month: %d Year: %d", d.day, d.month, d.year);
}

std::string ExistingByMember(std::string_view member, std::string_view item) {
  return ui::Format("%s (item: %s)", std::string(member).c_str(), std::string(item).c_str());
}
std::string ExistingByItem(std::string_view member, std::string_view item) {
  return ui::Format("%s (by: %s)", std::string(item).c_str(), std::string(member).c_str());
}

// Adds one reservation to both "Existing" lists, each leading with its own text and giving the
// other in brackets. Both fields must already be on the form, as they are looked up by id. AddForm
// calls this for the stored entries, and the "Next" button for each new one.
void AddExisting(ui::Form& form, std::string_view member, std::string_view item) {
  for (auto [id, text] : {std::pair{"existingMembers", ExistingByMember(member, item)},
                          std::pair{"existingItems", ExistingByItem(member, item)}}) {
    ui::Field& list = form[id];
    list.choices.push_back(std::move(text));
    // The first entry added becomes the one shown; later additions leave the selection alone.
    if (list.choice < 0) list.choice = 0;
  }
}

// Builds the form only; AddReservation attaches the button handling. The button ids set here are
// the ones its handler compares, so the two must be changed together.
ui::Form AddForm(const store::CalendarDate& date, const ReservationBook& book) {
  ui::Form form{.id = "Add reservation", .caption = "Add reservation"};
  form.Add(ui::EntryField("date", "Date", DateText(date), 0)).readOnly = true;
  for (auto [id, label] : {std::pair{"member", "Member"}, std::pair{"item", "Item"}})
    form.Add(ui::EntryField(id, label, "", kEntryLimit)).upperCase = true;
  form.Add(ui::NoteField("entryNote",
                         "The member and item entries can be any text you wish to 30 characters"));
  for (auto [id, label] :
       {std::pair{"existingMembers", "Member"}, std::pair{"existingItems", "Items"}})
    form.Add(ui::EntryField(id, label, "", 0, ui::FieldKind::DropDown, "Existing"));
  // Comes after the two drop-down fields are added, because AddExisting fills them.
  for (int place : PlacesInUse(book))
    AddExisting(form, book.memberText[place].View(), book.itemText[place].View());
  form.Add(ui::NoteField(
      "notifyNote",
      "If the 'Notify on return' facility is to be used, the item title must exactly match that "
      "in the database."));
  form.AddButton("findMember", "Find").beside = "member";
  form.AddButton("findItem", "Find").beside = "item";
  form.AddButton("finish", "Add and finish", true);
  form.AddButton("next", "Next");
  form.AddButton("cancel", "Cancel");
  form.focus = "member";
  return form;
}

// "Find" beside "Member": the member "&Find" with its display.
void FindMemberEntry(store::Shop& shop, ui::Form& form) {
  // A result of 0 means no member was chosen: the entry is emptied, so a text typed before the
  // search is lost too.
  if (members::FindMemberCommand(shop) == 0) {
    form["member"].text.clear();
    return;
  }
  // The search leaves its result in currentMember; the entry becomes the number, a comma, then
  // first and last name.
  const store::MemberRecord& m = shop.currentMember;
  form["member"].text = ui::Format("%lld, %s %s", static_cast<long long>(m.number.Get()),
                                   m.firstName.Str().c_str(), m.lastName.Str().c_str());
  form.focus = "item";
}

// "Find" beside "Item": the film "&Find" with its display.
void FindItemEntry(store::Shop& shop, ui::Form& form) {
  // As with the member, 0 empties the entry, but here the focus goes back to it so that a title
  // can be typed instead.
  if (catalogue::FindFilmCommand(shop) == 0) {
    form["item"].text.clear();
    form.focus = "item";
    return;
  }
  form["item"].text = shop.currentFilm.title.Str();
  // With the item filled in, the focus moves to "Next", ready to store the entry.
  form.focus = "next";
}

// Stores the entries on screen in the day's book; the place taken, or nothing (with the
// message shown) when the book is full or resn.dat cannot be written.
std::optional<int> StoreNew(store::Shop& shop, int day, const ui::Form& form, int from) {
  int place = -1;
  // The search for a free place runs on the freshly read book, so a place filled since the form
  // opened is passed over. The place number leaves the lambda through the captured variable,
  // because ChangeBook returns only the outcome.
  const Change result = ChangeBook(shop, day, [&](ReservationBook& book) {
    auto taken = StoreEntry(book, form["member"].text, form["item"].text, from);
    if (!taken) return Change::Full;
    place = *taken;
    return Change::Done;
  });
  if (result == Change::Full) shop.ui.Message("Total reached", kReservations);
  if (result == Change::FileProblem) shop.ui.Message(kFileProblem, ui::kProblem);
  if (result != Change::Done) return std::nullopt;
  return place;
}

// --- amend and delete -----------------------------------------------------------------------

// The entry list of amend and delete: the place chosen, or nothing on Cancel or for a line
// that is not a reservation ("No reservations held").
std::optional<int> ChoosePlace(store::Shop& shop, const ReservationBook& book,
                               std::string_view title, std::string_view refusalCaption) {
  // Line n of the list stands for places[n], so lines and places must be built in the same order.
  // The lines show only the first 10 characters of each text and may look alike; the choice is
  // therefore resolved by position and not by text.
  const std::vector<int> places = PlacesInUse(book);
  std::vector<std::string> lines;
  lines.reserve(places.size());
  for (int p : places)
    lines.push_back(std::string(book.memberText[p].View().substr(0, 10)) + ", " +
                    std::string(book.itemText[p].View().substr(0, 10)));
  auto line = shop.ui.Select(title, lines, 0);
  if (!line) return std::nullopt;
  // When no place is marked in use the list is empty, and any line number returned is refused
  // here.
  if (*line < 0 || static_cast<std::size_t>(*line) >= places.size()) {
    shop.ui.Message("No reservations held", refusalCaption);
    return std::nullopt;
  }
  return places[static_cast<std::size_t>(*line)];
}

// One text of amend: nothing on Cancel, and nothing (after the warning) for 30 characters or
// more, which the place cannot hold.
std::optional<std::string> AskText(store::Shop& shop, std::string_view question,
                                   std::string_view current) {
  auto text = shop.ui.Prompt(question, current);
  if (!text) return std::nullopt;
  // 29 characters pass and 30 are refused. The warning's answer is ignored, since both buttons end
  // the amendment.
  if (text->size() >= kTextLimit) {
    (void)shop.ui.Ask("30 characters", "Input exceeds aloowed length", ui::Buttons::OkCancel);
    return std::nullopt;
  }
  return text;
}

// Reports the end of an amendment or deletion. Neither of them returns Full; it shares the NotHeld
// branch so that the switch covers every outcome.
void ShowChange(store::Shop& shop, Change result, std::string_view refusalCaption) {
  switch (result) {
    case Change::Done:
      shop.ui.Message("Updated", kReservations);
      break;
    case Change::FileProblem:
      shop.ui.Message(kFileProblem, ui::kProblem);
      break;
    case Change::NotHeld:
    case Change::Full:
      shop.ui.Message("No reservations held", refusalCaption);
      break;
  }
}

}  // namespace

// Offers the diary's days with their counts and returns the day's number, 0 for today. The counts
// are collected under the lock and the list is shown after it is released, so they can be out of
// date by the time a day is chosen; the operations read the book again.
std::optional<int> AskDay(store::Shop& shop) {
  std::vector<int> counts;
  {
    DataLock lock(shop.dataMutex);
    counts = DayCounts(lock, shop);
  }
  const ui::LocalTime now = shop.clock.Now();
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(store::kReservationDays));
  // Lines are added from day 0 upwards, which is why the chosen line can be returned as the day
  // without conversion.
  for (int day = 0; day < store::kReservationDays; ++day)
    lines.push_back(DayLine(store::DateAfterDays(now, day), counts[static_cast<std::size_t>(day)]));
  auto chosen = shop.ui.Select("Select day:", lines, 0);
  if (!chosen || *chosen < 0 || *chosen >= store::kReservationDays) return std::nullopt;
  return chosen;
}

// Takes any number of entries for one day in a single form. The book read here fills the
// "Existing" lists and gives an early refusal when the day is full; the entries themselves are
// stored through StoreNew, one for each press of "Next" or "Add and finish".
void AddReservation(store::Shop& shop, int day) {
  auto book = LoadBook(shop, day);
  if (!book) return;
  if (book->count >= store::kReservationPlaces) {
    shop.ui.Message("Total reached", kReservations);
    return;
  }
  ui::Form form = AddForm(DayDate(shop, day), *book);
  // Captured by reference, so it keeps its value from one button press to the next while the form
  // runs.
  int lastPlace = 0;  // where the search for a free place starts
  // Returning true ends the form and false keeps it open.
  form.onButton = [&shop, day, &lastPlace](ui::Form& f, const ui::Button& b) {
    if (b.id == "findMember") {
      FindMemberEntry(shop, f);
      return false;
    }
    if (b.id == "findItem") {
      FindItemEntry(shop, f);
      return false;
    }
    // "Cancel" ends the form here without storing what is on screen. Entries already stored with
    // "Next" remain in the book.
    if (b.id != "finish" && b.id != "next") return true;
    auto place = StoreNew(shop, day, f, lastPlace);
    // The next search starts at the place just taken, finds it marked and moves on: after place 3
    // was taken it begins at 3 and tries 4 next.
    if (place) lastPlace = *place;
    if (b.id == "finish") return true;
    if (place) {
      // Capitals gives the lists the same form as the texts in the book. The lists must be filled
      // before the entries are cleared below.
      AddExisting(f, Capitals(f["member"].text), Capitals(f["item"].text));
      f["member"].text.clear();
      f["item"].text.clear();
      f.focus = "member";
    }
    // When nothing was stored the entries stay on screen under the message StoreNew has shown.
    return false;
  };
  shop.ui.Run(form);
}

void AmendReservation(store::Shop& shop, int day) {
  constexpr std::string_view kCaption = "Amend Reservation";
  auto book = LoadBookWithEntries(shop, day);
  if (!book) return;
  auto place = ChoosePlace(shop, *book, "Amend reservation", kCaption);
  if (!place) return;
  // The prompts propose the texts from the first reading. Nothing is written until both are
  // answered, so Cancel at either one leaves the reservation unchanged.
  auto member = AskText(shop, "Member details:", book->memberText[*place].View());
  if (!member) return;
  auto item = AskText(shop, "Film:", book->itemText[*place].View());
  if (!item) return;
  const Change result = ChangeBook(shop, day, [&](ReservationBook& b) {
    // The place may have been freed while the prompts were open. Writing texts to it would then
    // leave them in a place with no mark, so the change is refused.
    if (!PlaceInUse(b, *place)) return Change::NotHeld;
    SetTexts(b, *place, *member, *item);
    return Change::Done;
  });
  ShowChange(shop, result, kCaption);
}

void DeleteReservation(store::Shop& shop, int day) {
  constexpr std::string_view kCaption = "Delete reservation";
  auto book = LoadBookWithEntries(shop, day);
  if (!book) return;
  auto place = ChoosePlace(shop, *book, kCaption, kCaption);
  if (!place) return;
  const Change result = ChangeBook(shop, day, [&](ReservationBook& b) {
    // Checked in the fresh book because RemovePlace lowers the count whatever the place's mark is;
    // removing an unmarked place would make the count too small.
    if (!PlaceInUse(b, *place)) return Change::NotHeld;
    RemovePlace(b, *place);
    return Change::Done;
  });
  ShowChange(shop, result, kCaption);
}

void ListReservations(store::Shop& shop, int day) {
  if (auto book = LoadBookWithEntries(shop, day))
    ShowReservationList(shop, *book, DayDate(shop, day));
}

void PrintReservations(store::Shop& shop, int day) {
  if (auto book = LoadBookWithEntries(shop, day))
    PrintReservationList(shop, *book, DayDate(shop, day));
}

void ReservationCommand(store::Shop& shop, int command) {
  // Adding for today needs no question, so it goes straight to day 0.
  if (command == cmd::kAddReservationToday) {
    AddReservation(shop, 0);
    return;
  }
  // Only the operation is chosen at first, so the day is asked for in one place for all five
  // commands.
  void (*operation)(store::Shop&, int) = nullptr;
  switch (command) {
    case cmd::kAddReservation:
      operation = AddReservation;
      break;
    case cmd::kListReservations:
      operation = ListReservations;
      break;
    case cmd::kPrintReservations:
      operation = PrintReservations;
      break;
    case cmd::kAmendReservation:
      operation = AmendReservation;
      break;
    case cmd::kDeleteReservation:
      operation = DeleteReservation;
      break;
    default:
      // Leaves before AskDay, so a command that is not listed puts no question on screen.
      return;
  }
  // Cancelling the day list gives no day, and the operation is not started.
  if (auto day = AskDay(shop)) operation(shop, *day);
}

}  // namespace kv::reservations
