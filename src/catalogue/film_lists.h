// The film lists of the Films and Print menus: on screen in the list window and on paper,
// selected by number, category, format, charge band, actor, director, loan state or rental day,
// or alphabetically through the work file f2.dat. The overdue lists are the counter's.
#pragma once

#include <string>
#include <string_view>

#include "lists/list_window.h"
#include "lists/work_file.h"
#include "store/shop.h"

namespace kv::catalogue {

// Film rows: number, title, category, "%s, %s, %.2f" of rating, format and cost.
lists::ListRow FilmRow(const store::FilmRecord& film);
// A film on loan: number, title, the member it is on loan to, the readable date of its rental.
lists::ListRow LoanRow(const store::FilmRecord& film);
// L1: "%-16I64d  %-40s  %-6s    %.2f" of number, title, category and cost.
std::string FilmLine(const store::FilmRecord& film);
// Opens a film row's record.
void OpenFilmRow(store::Shop& shop, std::int64_t number);

// The actor and director rule: "=text" is found anywhere in the field (case-sensitive); any
// other text is a prefix in which "?" matches any character.
bool PersonMatches(std::string_view pattern, std::string_view field);

// f2.dat from film.dat: number, title, category, charge band.
lists::WorkFileSource FilmWorkFile(const store::Shop& shop);

// Screen lists (Films menu).
void ListFilmsFrom(store::Shop& shop);
void ListFilmsAlphabetically(store::Shop& shop);
void ListFilmsByCategory(store::Shop& shop);
void ListFilmsByFormat(store::Shop& shop);
void ListFilmsByChargeBand(store::Shop& shop);
void ListFilmsByActor(store::Shop& shop);
void ListFilmsByDirector(store::Shop& shop);
void ListFilmsActive(store::Shop& shop);
void ListFilmsRentedToday(store::Shop& shop);
void ListFilmsRentedOnDay(store::Shop& shop);

// Printed lists (Print menu).
void PrintFilmsFrom(store::Shop& shop);
void PrintFilmsAlphabetically(store::Shop& shop);
void PrintFilmsActive(store::Shop& shop);
void PrintFilmsCategory(store::Shop& shop);
void PrintFilmsChargeBand(store::Shop& shop);
void PrintFilmsNotRentedSince(store::Shop& shop);
void PrintFilmsDueOnDay(store::Shop& shop);
void PrintFilmsJustReturned(store::Shop& shop);
void PrintFilmsRentedToday(store::Shop& shop);
void PrintFilmsRentedOnDay(store::Shop& shop);

// "Recent rentals" (Just rented) and "Recent returns" (Just returned, F6).
void ShowJustRented(store::Shop& shop);
void ShowJustReturned(store::Shop& shop);

}  // namespace kv::catalogue
