// A shop with a few films, opened for the catalogue tests.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store/record_files.h"
#include "support/temp_shop.h"

namespace kv::test {

// The slot of film.dat that holds item `n`, as the shop's index finds it.
inline std::optional<std::int64_t> FilmSlotOf(TempShop& t, store::ItemNumber n) {
  store::DataLock lock(t.shop().dataMutex);
  return store::FindFilmSlot(lock, t.shop(), n);
}

class CatalogueTest : public ::testing::Test {
 protected:
  void Open(std::vector<store::FilmRecord> films) {
    t.films = std::move(films);
    ASSERT_TRUE(t.Open());
  }
  store::Shop& shop() { return t.shop(); }
  std::optional<std::int64_t> SlotOf(store::ItemNumber n) { return FilmSlotOf(t, n); }
  std::string FilmFile() const { return t.ReadFile("film.dat"); }

  TempShop t;
};

// A film rented once, today, by member 77.
inline store::FilmRecord RentedToday(store::ItemNumber number, std::string_view title,
                                     std::string_view today = "09:1515/12/2026") {
  store::FilmRecord f = Film(number, title);
  f.lastRental = today;
  f.rentalDays7 = 1;
  f.SetRentalMap30(1);
  f.rentalCount = 1;
  f.lastRenters[2] = 77;
  return f;
}

// A slot that a damaged file marks deleted by a number of 0 while its title is still there.
inline store::FilmRecord ZeroNumbered(std::string_view title) {
  store::FilmRecord f = Film(0, title);
  return f;
}

}  // namespace kv::test
