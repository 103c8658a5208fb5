// The FILM display of one item, and the formatting of an item's fields that the film displays
// share.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "store/file_names.h"
#include "store/film_record.h"
#include "store/shop.h"
#include "ui/captions.h"
#include "ui/clock.h"
#include "ui/form.h"

namespace kv::catalogue {
using store::kFilmNotPresent;

// An item's fields as the film displays show them.
struct FilmTexts {
  std::string number, title, category, rating, supplier, actor1, actor2, director, format, band;
  std::string purchased, cost, rentals, revenue, lastRental, onLoanTo, returnDate;
  std::array<std::string, 3> renters;  // oldest first
  std::string last7, last30;
};

FilmTexts FormatFilm(const store::FilmRecord& film, const ui::LocalTime& today);

// The film displays, their item fields read-only: FILM ("OK", "Next") and FIND FILM ("OK",
// "Cancel", "Next"), which names the rating "Certificate", shows one actor and leaves out the
// rental-day counts.
enum class FilmLayout { Film, FindFilm };
ui::Form FilmDisplayForm(FilmLayout layout);
// Fills whichever of the item fields the form has.
void FillFilmFields(ui::Form& form, const FilmTexts& texts);

// The FILM display of the current film; "Next" moves on through the items in number order.
void ShowFilm(store::Shop& shop);
// Reads the item by number into the current film and shows it; false (and nothing shown) when
// it is not on file. The list window opens this on a click on a film row.
bool ShowFilmNumber(store::Shop& shop, store::ItemNumber number);
// Key 5: the current film, when one has been used in this run.
void ShowCurrentFilm(store::Shop& shop);

}  // namespace kv::catalogue
