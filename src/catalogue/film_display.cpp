/*
 * Turns a film record into texts and shows them on a form with two layouts. One table of fields
 * drives both building and filling: FilmDisplayForm creates fields from it, FormatFilm makes the
 * texts, and FillFilmFields joins the two by field id. ShowFilm runs this on the shop's current
 * film and steps to later films through FindFilm, so the current film moves along with the
 * display.
 */
#include "catalogue/film_display.h"

#include <vector>

#include "catalogue/film_search.h"
#include "store/dates.h"
#include "store/record_files.h"
#include "store/tax.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/text.h"

namespace kv::catalogue {

using store::FilmRecord;

namespace {

std::string Number(std::int64_t n) {
  return ui::Format("%lld", static_cast<long long>(n));
}

// A stamp shorter than 12 characters is shown as it stands, so an empty one gives an empty text.
std::string LastRentalText(std::string_view stamp) {
  if (stamp.size() < 12) return std::string(stamp);
  return store::StampDisplayText(stamp);
}

// A stamp under 7 characters gives an empty text. A longer one that ReadableDate can't read shows
// up to ten characters from index 5, so "ABCDEFGHIJKL" gives "FGHIJKL". The size test also keeps
// substr's start inside the view, as a start past the end would throw.
std::string ReturnDateText(std::string_view stamp) {
  if (stamp.size() < 7) return {};
  if (auto readable = store::ReadableDate(stamp)) return *readable;
  return std::string(stamp.substr(5, 10));
}

// The item fields of the film displays; `findLabel` is the FIND FILM label (none: not shown).
struct DisplayField {
  const char* id;
  const char* label;
  const char* findLabel;
  std::string FilmTexts::*text;
};

// The order of the rows is the order of the fields on the form. Ids must stay unique, since
// filling looks fields up by them.
const DisplayField kFilmFields[] = {
    {"number", "Number", "Number", &FilmTexts::number},
    {"title", "Title", "Title", &FilmTexts::title},
    {"category", "Category", "Category", &FilmTexts::category},
    {"rating", "Rating / Cert", "Certificate", &FilmTexts::rating},
    {"supplier", "Supplier", "Supplier", &FilmTexts::supplier},
    {"actor1", "Actor 1", "Actor", &FilmTexts::actor1},
    {"actor2", "Actor 2", nullptr, &FilmTexts::actor2},
    {"director", "Director", "Director", &FilmTexts::director},
    {"format", "Format", "Format", &FilmTexts::format},
    {"band", "Charge band", "Charge band", &FilmTexts::band},
    {"purchased", "Date purchased", "Date purchased", &FilmTexts::purchased},
    {"cost", "Cost", "Cost", &FilmTexts::cost},
    {"rentals", "Number of rentals", "Number of rentals", &FilmTexts::rentals},
    {"revenue", "Total revenue", "Total revenue", &FilmTexts::revenue},
    {"lastRental", "Last rental", "Last rental", &FilmTexts::lastRental},
    {"onLoanTo", "On loan to:", "On loan to:", &FilmTexts::onLoanTo},
    {"returnDate", "Return date", "Return date", &FilmTexts::returnDate},
};

}  // namespace

ui::Form FilmDisplayForm(FilmLayout layout) {
  const bool find = layout == FilmLayout::FindFilm;
  ui::Form form;
  form.id = find ? "FindFilmDisplay" : "FilmDisplay";
  form.caption = find ? "FIND FILM" : "FILM";
  // The item on the left; its purchase, takings and loans on the right.
  for (const auto& f : kFilmFields) {
    const char* label = find ? f.findLabel : f.label;
    if (!label) continue;
    ui::Field& field = form.Add(ui::DisplayField(f.id, label));
    // Wrapped in a string_view so that the characters are compared; a bare == on two const char
    // pointers would compare addresses.
    if (std::string_view(f.id) == "purchased") field.place = ui::Place::NewColumn;
  }
  // Makes renter1 to renter3. Only the first has a label and goes below; the other two sit beside
  // it, so the three read as one row.
  for (int i = 0; i < 3; ++i) {
    ui::Field& renter = form.Add(
        ui::DisplayField("renter" + std::to_string(i + 1), i == 0 ? "Last rented by:" : ""));
    renter.place = i == 0 ? ui::Place::Below : ui::Place::Beside;
    renter.width = 7;
  }
  if (!find) {
    form.Add(ui::DisplayField("last7", "Last 7 days", "Rentals"));
    form.Add(ui::DisplayField("last30", "Last 30 days", "Rentals"));
    form.Add(ui::NoteField("rentalsNote", "Not incremented more than once on any day", "Rentals"));
  }
  form.AddButton("ok", "OK", true);
  if (find) form.AddButton("cancel", "Cancel");
  form.AddButton("next", "Next");
  return form;
}

// Takes either layout: an id the form doesn't have, such as actor2 or last7 on FIND FILM, comes
// back null from Find and is skipped. The renter fields are on both, so they are reached directly.
void FillFilmFields(ui::Form& form, const FilmTexts& t) {
  for (const auto& f : kFilmFields)
    if (ui::Field* field = form.Find(f.id)) field->text = t.*(f.text);
  for (int i = 0; i < 3; ++i) form["renter" + std::to_string(i + 1)].text = t.renters[i];
  if (ui::Field* field = form.Find("last7")) field->text = t.last7;
  if (ui::Field* field = form.Find("last30")) field->text = t.last30;
}

FilmTexts FormatFilm(const FilmRecord& film, const ui::LocalTime& today) {
  FilmTexts t;
  t.number = Number(film.number);
  t.title = film.title.Str();
  t.category = film.category.Str();
  t.rating = film.rating.Str();
  t.supplier = film.supplier.Str();
  t.actor1 = film.actor1.Str();
  t.actor2 = film.actor2.Str();
  t.director = film.director.Str();
  t.format = film.format.Str();
  t.band = ui::Format("%d", static_cast<int>(film.chargeBand));
  // A purchase date that can't be read is shown as stored rather than left blank.
  auto purchased = store::ReadableBareDate(film.datePurchased.View());
  t.purchased = purchased ? *purchased : film.datePurchased.Str();
  t.cost = store::MoneyText(film.cost);
  t.rentals = ui::Format("%d", static_cast<int>(film.rentalCount));
  t.revenue = store::MoneyText(film.totalRevenue);
  t.lastRental = LastRentalText(film.lastRental.View());
  t.onLoanTo = Number(film.onLoanTo);
  t.returnDate = ReturnDateText(film.dueBack.View());
  for (int i = 0; i < 3; ++i) t.renters[i] = Number(film.lastRenters[i]);
  t.last7 = ui::Format("%d", store::CountRentalDays(film, 7, today));
  t.last30 = ui::Format("%d", store::CountRentalDays(film, 30, today));
  return t;
}

void ShowFilm(store::Shop& shop) {
  ui::Form form = FilmDisplayForm(FilmLayout::Film);
  // The number on display is kept apart from the current film, as the starting point for Next. The
  // handler holds it by reference, which works because the form is run before this function
  // returns.
  store::ItemNumber shown = shop.currentFilm.number;
  FillFilmFields(form, FormatFilm(shop.currentFilm, shop.clock.Now()));
  form.onButton = [&shop, &shown](ui::Form& f, const ui::Button& button) {
    // The handler returns false only once the form has been refilled with another film. Another
    // button, no later film or a failed find all return true.
    if (button.id != "next") return true;
    store::ItemNumber next;
    {
      // Held just long enough to find the position and read its number, and released before
      // FindFilm is called; the position isn't used after that.
      store::DataLock lock(shop.dataMutex);
      std::size_t p = store::NextFilmAfter(lock, shop, shown);
      if (p == shop.films.Terminator()) return true;
      next = shop.films.At(p).number;
    }
    // Read as a find by number: the current film follows the display.
    if (FindFilm(shop, FilmRequest::ByNumber(next), false) == 0) return true;
    // Moved on only after the find has succeeded, so that it matches the film the form is about to
    // show.
    shown = next;
    FillFilmFields(f, FormatFilm(shop.currentFilm, shop.clock.Now()));
    return false;
  };
  shop.ui.Run(form);
}

bool ShowFilmNumber(store::Shop& shop, store::ItemNumber number) {
  return FindFilm(shop, FilmRequest::ByNumber(number), true) != 0;
}

void ShowCurrentFilm(store::Shop& shop) {
  // With no positive number there is no current film to show, and the command does nothing.
  if (shop.currentFilm.number > 0) ShowFilm(shop);
}

}  // namespace kv::catalogue
