/*
 * Fills a command table with the handlers for films and games, so that a command number leads to
 * the function that does its work. No handler runs here: each is stored against its number and is
 * given the shop to act on when its command is run.
 */
#include "catalogue/catalogue_commands.h"

#include "catalogue/film_display.h"
#include "catalogue/film_lists.h"
#include "catalogue/film_maintenance.h"
#include "catalogue/film_removal.h"
#include "catalogue/film_search.h"

namespace kv::catalogue {

void RegisterCatalogueCommands(commands::CommandTable& t) {
  using namespace cmd;
  t.Register(kNewFilm, NewFilm);
  t.Register(kNewGame, NewGame);
  t.Register(kAmendFilm, AmendFilm);
  t.Register(kFindFilm, FindFilmCommand);
  t.Register(kFindFilmByTitle, FindByTitle);
  // The lambda gives the table a callable that takes the shop alone and returns nothing, whatever
  // else FindThatContain's own signature holds.
  t.Register(kFindFilmThatContain, [](store::Shop& shop) { FindThatContain(shop); });
  t.Register(kMulticopyAnalysis, MulticopyAnalysis);
  t.Register(kShowCurrentFilm, ShowCurrentFilm);

  t.Register(kFilmListFrom, ListFilmsFrom);
  t.Register(kFilmListAlphabetically, ListFilmsAlphabetically);
  t.Register(kFilmListByCategory, ListFilmsByCategory);
  t.Register(kFilmListByFormat, ListFilmsByFormat);
  t.Register(kFilmListByChargeBand, ListFilmsByChargeBand);
  t.Register(kFilmListByActor, ListFilmsByActor);
  t.Register(kFilmListByDirector, ListFilmsByDirector);
  t.Register(kFilmListActive, ListFilmsActive);
  t.Register(kFilmListRentedToday, ListFilmsRentedToday);
  t.Register(kFilmListRentedOnDay, ListFilmsRentedOnDay);
  t.Register(kJustRented, ShowJustRented);
  t.Register(kJustReturned, ShowJustReturned);
  // Print commands have handlers of their own and don't mirror the lists above: format, actor,
  // director and just rented have no print command here, while not rented since and due on day
  // exist only in print.
  t.Register(kPrintFilmsFrom, PrintFilmsFrom);
  t.Register(kPrintFilmsAlphabetically, PrintFilmsAlphabetically);
  t.Register(kPrintFilmsActive, PrintFilmsActive);
  t.Register(kPrintFilmsCategory, PrintFilmsCategory);
  t.Register(kPrintFilmsChargeBand, PrintFilmsChargeBand);
  t.Register(kPrintFilmsNotRentedSince, PrintFilmsNotRentedSince);
  t.Register(kPrintFilmsDueOnDay, PrintFilmsDueOnDay);
  t.Register(kPrintFilmsJustReturned, PrintFilmsJustReturned);
  t.Register(kPrintFilmsRentedToday, PrintFilmsRentedToday);
  t.Register(kPrintFilmsRentedOnDay, PrintFilmsRentedOnDay);
  // Items leaving the catalogue.
  t.Register(kDeleteFilm, DeleteFilm);
  t.Register(kSellFilm, SellFilm);
}

}  // namespace kv::catalogue
