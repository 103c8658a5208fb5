#include "catalogue/catalogue_commands.h"

#include "catalogue/film_display.h"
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
  t.Register(kFindFilmThatContain, [](store::Shop& shop) { FindThatContain(shop); });
  t.Register(kMulticopyAnalysis, MulticopyAnalysis);
  t.Register(kShowCurrentFilm, ShowCurrentFilm);

  // Items leaving the catalogue.
  t.Register(kDeleteFilm, DeleteFilm);
  t.Register(kSellFilm, SellFilm);
}

}  // namespace kv::catalogue
