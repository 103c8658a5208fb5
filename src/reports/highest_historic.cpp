/*
 * Finds the films rented most often, in all categories or one, and shows them in a list window.
 * HighestHistoric asks for the category, scans the film file into a TopFilmTable and writes the
 * sorted table to a work file, all under one data lock. TopFilmsList then reads that file page by
 * page and takes the lock anew for each page, so the file has to be complete before the list runs.
 */
#include "reports/highest_historic.h"

#include <cstdio>

#include "catalogue/film_display.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "store/slot_reader.h"
#include "store/sorted_list_record.h"
#include "ui/captions.h"

namespace kv::reports {

namespace {

constexpr std::string_view kWorkFile = "f2.dat";

store::SortedListRecord WorkRecord(const store::FilmRecord& film) {
  store::SortedListRecord r{};
  r.number = film.number;
  r.name = film.title.View();
  r.second = std::to_string(film.rentalCount);
  const std::string_view stamp = film.lastRental.View();
  // Drops the first five characters of the stamp and keeps the date. The length is tested because
  // substr throws when its start lies past the end.
  r.third = stamp.size() > 5 ? stamp.substr(5) : std::string_view();
  return r;
}

}  // namespace

void TopFilmTable::Offer(const store::FilmRecord& film) {
  if (entries_.size() < kTopFilms) {
    entries_.push_back(TopFilm{film});
    // The smallest count is first worked out when the table fills up; before that it is not used.
    if (entries_.size() == kTopFilms) {
      smallest_ = entries_.front().count();
      for (const TopFilm& e : entries_) smallest_ = std::min(smallest_, e.count());
    }
    return;
  }
  // A tie does not get in: with a smallest count of 4, a film with 4 is passed over and one with 5
  // replaces the first entry that has 4.
  if (film.rentalCount <= smallest_) return;
  for (TopFilm& e : entries_) {
    if (e.count() == smallest_) {
      e = TopFilm{film};
      break;
    }
  }
  // Searched again over the whole table, since another entry may still have the old smallest count
  // or the new film may now be the smallest.
  smallest_ = entries_.front().count();
  for (const TopFilm& e : entries_) smallest_ = std::min(smallest_, e.count());
}

std::vector<TopFilm> TopFilmTable::Sorted() const {
  // Sorts a copy, so the table keeps its own order. With at most 100 entries the exchange sort
  // makes no more than 4950 comparisons.
  std::vector<TopFilm> t = entries_;
  for (std::size_t i = 0; i < t.size(); ++i)
    for (std::size_t j = i + 1; j < t.size(); ++j)
      if (t[j].count() > t[i].count()) std::swap(t[i], t[j]);
  return t;
}

bool TopFilmsList::FillPage(store::Shop& shop, lists::ListGrid& grid) {
  store::DataLock lock(shop.dataMutex);
  auto file =
      store::DataFile::Open(shop.files, shop.dataDir, kWorkFile, store::DataFile::Mode::Read);
  if (!file) {
    // Released first, so the shop's data is not locked while the message is shown.
    lock.Release();
    shop.ui.Message(store::NotPresentText("f2.dat"), ui::kFatalError);
    return false;
  }
  store::SortedListRecord r;
  // Full is tested before the read, so no record is read and then left out. next_ keeps its value
  // between calls, and the next page goes on from there.
  while (!grid.Full() && file->ReadSlot(next_, &r, sizeof r)) {
    ++next_;
    grid.Add({std::to_string(static_cast<long long>(r.number)), std::string(r.name.View()),
              std::string(r.second.View()), std::string(r.third.View())});
  }
  return true;
}

void TopFilmsList::OpenRow(store::Shop& shop, const lists::ListRow& row) {
  if (const std::int64_t number = lists::RowNumber(row); number != 0)
    catalogue::ShowFilmNumber(shop, number);
}

void HighestHistoric(store::Shop& shop) {
  std::vector<std::string> choices{"ALL"};
  {
    store::DataLock lock(shop.dataMutex);
    // Category k lands at index k because "ALL" holds index 0, so the chosen index leads straight
    // to the code.
    for (int k = 1; k <= 18; ++k) choices.push_back(shop.config.CategoryCode(k));
  }
  const auto chosen = shop.ui.Select("Select category", choices, 0);
  if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(choices.size())) return;
  const bool all = *chosen == 0;
  const std::string category = choices[static_cast<std::size_t>(*chosen)];

  TopFilmTable table;
  {
    store::DataLock lock(shop.dataMutex);
    auto films = store::FilmSlotReader::Open(lock, shop);
    if (!films) {
      lock.Release();
      shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
      return;
    }
    const bool read = films->ForEach(0, [&](std::int64_t, const store::FilmRecord& f) {
      // Slots without a positive number are passed over.
      if (f.number > 0 && (all || f.category.View() == category)) table.Offer(f);
      return true;
    });
    films.reset();
    if (!read) {
      lock.Release();
      shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
      return;
    }
    // With no matching film it ends before the work file is truncated, so the earlier contents
    // stay and no list opens.
    if (table.empty()) return;

    auto work =
        store::DataFile::Open(shop.files, shop.dataDir, kWorkFile, store::DataFile::Mode::Truncate);
    // One flag covers a failed open and a failed append, and both end in the same message.
    bool written = work.has_value();
    for (const TopFilm& e : table.Sorted()) {
      if (!written) break;
      const store::SortedListRecord r = WorkRecord(e.film);
      written = work->Append(&r, sizeof r);
    }
    if (!written) {
      lock.Release();
      shop.ui.Message("Data file: f2.dat.", ui::kProblem);
      return;
    }
  }
  TopFilmsList list;
  lists::RunList(shop, list,
                 all ? "Top films: All categories" : "Top films for category " + category);
}

}  // namespace kv::reports
