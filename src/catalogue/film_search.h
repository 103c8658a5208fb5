// Finding films and games: by number, by the start of the title ("?" matches any character),
// by any fragment of the title; the FIND FILM display, the "Please select:" list and the
// multicopy analysis.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "store/film_record.h"
#include "store/shop.h"

namespace kv::catalogue {

// What FindFilm looks for: an item number, a title pattern, or nothing yet (the clerk is asked).
struct FilmRequest {
  enum class Kind { Ask, Number, Title };
  Kind kind = Kind::Ask;
  store::ItemNumber number = 0;
  std::string title;

  static FilmRequest Ask() { return {}; }
  static FilmRequest ByNumber(store::ItemNumber n) { return {Kind::Number, n, {}}; }
  static FilmRequest ByTitle(std::string t) { return {Kind::Title, 0, std::move(t)}; }
};

// A typed "number / title" entry as a request: a leading number from 1 to `highest` is a number,
// anything else a title.
FilmRequest RequestFromEntry(std::string_view entry,
                             std::int64_t highest = std::numeric_limits<std::int64_t>::max());

// The one look-up of every film command. Leaves the chosen record as the current film and returns
// its number, or 0 when nothing was chosen. `display` shows the FILM display after a find by
// number or from the list.
store::ItemNumber FindFilm(store::Shop& shop, const FilmRequest& request, bool display);

// --- commands ---------------------------------------------------------------------------
// "&Find" (F2): number, title or fragment. Returns the film chosen, or 0.
store::ItemNumber FindFilmCommand(store::Shop& shop);
// "Find by title" (Ctrl+N).
void FindByTitle(store::Shop& shop);
// "Find that contain": titles holding a fragment anywhere. Returns the film chosen, or 0.
store::ItemNumber FindThatContain(store::Shop& shop);
// "Multicopy analysis": how often the copies of one title went out lately.
void MulticopyAnalysis(store::Shop& shop);

}  // namespace kv::catalogue
