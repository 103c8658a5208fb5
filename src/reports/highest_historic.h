// "Highest historic": the items rented most often, over all categories or one, written to the
// work file f2.dat and shown in the list window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lists/list_window.h"
#include "store/shop.h"

namespace kv::reports {

inline constexpr std::size_t kTopFilms = 100;

struct TopFilm {
  store::FilmRecord film;
  std::int32_t count() const { return film.rentalCount; }
};

// Keeps the 100 most rented of the candidates offered in file order: the first 100 fill the
// table, then a candidate replaces the first entry with the smallest count when its own is
// larger.
class TopFilmTable {
 public:
  void Offer(const store::FilmRecord& film);
  // The table ordered by count, largest first (an exchange sort: ties keep no file order).
  std::vector<TopFilm> Sorted() const;
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<TopFilm> entries_;
  std::int32_t smallest_ = 0;  // the smallest count in a full table
};

// The list of f2.dat records from a position on: number, title, count, date of last rental.
class TopFilmsList : public lists::ListKind {
 public:
  bool FillPage(store::Shop& shop, lists::ListGrid& grid) override;
  bool OpensRows() const override { return true; }
  void OpenRow(store::Shop& shop, const lists::ListRow& row) override;

 private:
  std::int64_t next_ = 0;  // the next record of f2.dat
};

void HighestHistoric(store::Shop& shop);

}  // namespace kv::reports
