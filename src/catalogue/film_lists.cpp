/*
 * Carries out the film commands of the menus: each asks for what its list needs, makes a rule that
 * selects films and a format for a row or line, and hands both to the shared list code for the
 * screen or the printer. An answer that is cancelled or refused ends the command without a list.
 * The alphabetical lists first build a sorted work file from film.dat and then read that file
 * instead. The recent lists start from the shop's logs of film numbers and look up each record
 * while holding the data lock.
 */
#include "catalogue/film_lists.h"

#include <cstring>

#include "catalogue/film_display.h"
#include "lists/index_list.h"
#include "lists/list_text.h"
#include "lists/printed_list.h"
#include "store/time_stamp.h"
#include "ui/captions.h"
#include "ui/char_set.h"
#include "ui/typed_numbers.h"

namespace kv::catalogue {

namespace {

using lists::Line;
using lists::ListRow;
using lists::OneLine;
using store::FilmRecord;

// A screen list of the films its rule selects, from `start`, each on a row of `row`.
template <typename Select, typename MakeRow>
void FilmList(store::Shop& shop, std::string title, std::int64_t start, Select select, MakeRow row,
              const ListRow& headings = {"Number", "Title", "Category", "Rating, format, cost"}) {
  // OpenFilmRow works from an item number, so each row maker passed here puts the number in the
  // first cell.
  lists::RunSelectedList<FilmRecord>(shop, std::move(title), start, select, row, OpenFilmRow,
                                     headings);
}

// A printed list of the films its rule selects over a range, one line each.
template <typename Select, typename MakeLine>
void FilmPrint(store::Shop& shop, std::string title, lists::PrintRange range, Select select,
               MakeLine line) {
  lists::PrintSelected<FilmRecord>(shop, std::move(title), range, select, line);
}

// Nothing comes back when no range is given, and the callers then return without printing.
std::optional<lists::PrintRange> FilmRange(store::Shop& shop) {
  return lists::AskIndexRange<FilmRecord>(shop);
}

// For the printed lists selected by a day, which ask for no range of numbers.
constexpr lists::PrintRange kAllFilms = lists::kWholeIndex;

// Cancel, text that is not a whole number and a number outside 1 to 18 all give the same empty
// result, so "0" or "19" ends the command without a message.
std::optional<std::int64_t> AskBand(store::Shop& shop, std::string_view question) {
  const auto entry = shop.ui.Prompt(question, "1");
  if (!entry) return std::nullopt;
  const auto band = ui::ReadWholeNumber(*entry);
  if (!band || *band < 1 || *band > 18) return std::nullopt;
  return *band;
}

// The limit is inclusive: with 6, a six-character answer passes and one of seven ends the command.
// Refusing an empty answer matters to the actor and director lists, because PersonMatches finds an
// empty pattern in every film.
std::optional<std::string> AskText(store::Shop& shop, std::string_view question,
                                   std::string_view proposed, std::size_t limit) {
  auto entry = shop.ui.Prompt(question, proposed);
  if (!entry || entry->empty() || entry->size() > limit) return std::nullopt;
  return entry;
}

// "Enter day (DD/MM/YYYY):": the screen lists take any answer, the printed ones ten characters
// or more.
std::optional<std::string> AskDay(store::Shop& shop, std::size_t shortest) {
  // Only the length is checked. With a shortest length of 10, "1/2/2003" (8 characters) is
  // refused; with 0 it goes on and is compared as plain text with the stored dates.
  auto entry = shop.ui.Prompt("Enter day (DD/MM/YYYY):", "");
  if (!entry || entry->size() < shortest) return std::nullopt;
  return entry;
}

// MakeDate also writes the date part of a stored rental stamp, so this text can be compared with
// one by plain equality.
std::string Today(store::Shop& shop) {
  return store::MakeDate(shop.clock.Now());
}

// The record holds one rental stamp, so a film matches only on the day of its last rental; earlier
// rentals are not found.
bool RentedOn(const FilmRecord& film, const std::string& day) {
  return lists::StampDate(film.lastRental.View()) == day;
}

// A rented-today row: for a film on loan the time of its rental and the member.
ListRow RentedRow(const FilmRecord& film) {
  ListRow row = FilmRow(film);
  // A film that is not on loan keeps the rating, format and cost that FilmRow put in the fourth
  // cell.
  if (film.onLoanTo.Get() != 0)
    row[3] = Line("%s, %lld", lists::StampTime(film.lastRental.View()).c_str(),
                  static_cast<long long>(film.onLoanTo.Get()));
  return row;
}

// L3: number, title, category, the time and date of the last rental.
std::string RentedLine(const FilmRecord& film) {
  // The view points into the film's own field and is valid only as long as the record is.
  const std::string_view stamp = film.lastRental.View();
  return Line("%-16lld  %-40s  %-6s  %s %s", static_cast<long long>(film.number.Get()),
              film.title.Str().c_str(), film.category.Str().c_str(),
              lists::StampTime(stamp).c_str(), lists::StampDate(stamp).c_str());
}

// One page of the recent rentals or returns: entries 8 to 19 of the log, oldest first.
class RecentList : public lists::ListKind {
 public:
  explicit RecentList(bool rentals) : rentals_(rentals) {}
  bool FillPage(store::Shop& shop, lists::ListGrid& grid) override {
    // ShowRecent fills the grid itself before the window opens, with this same object. The flag
    // makes a later call return without adding the rows a second time.
    if (done_) return true;
    done_ = true;
    grid.Add({"Number", "Title", "Time", "Member"});
    bool present = true;
    {
      // The log and the records are read under one lock, so that neither changes between finding a
      // number and reading its film.
      store::DataLock lock(shop.dataMutex);
      const auto& log = rentals_ ? shop.config.rentalsLog : shop.config.returnsLog;
      auto reader = store::FilmSlotReader::Open(lock, shop);
      present = reader.has_value();
      FilmRecord film;
      // Testing present in the condition keeps the loop from using the reader when the film file
      // did not open.
      for (int i = 8; present && i < 20; ++i) {
        const std::int64_t number = log[i].Get();
        // An unused entry holds 0. Numbers without a slot and records that do not read are passed
        // over as well, so the page can have fewer than twelve films.
        if (number == 0) continue;
        const auto slot = store::FindFilmSlot(lock, shop, number);
        if (!slot || !reader->Read(*slot, film)) continue;
        // The log supplies only the number; the time and member come from the record as it stands
        // now. onLoanTo would not do for the member, since it is 0 for a film that is not on loan.
        grid.Add({std::to_string(film.number.Get()), film.title.Str(),
                  lists::StampTime(film.lastRental.View()),
                  std::to_string(film.lastRenters[2].Get())});
      }
    }
    // Shown after the block, so the data lock is not held while the message is up.
    if (!present) shop.ui.Message(lists::NotPresentText(store::kFilmFile), ui::kFatalError);
    return present;
  }
  bool OpensRows() const override { return true; }
  bool SinglePage() const override { return true; }
  void OpenRow(store::Shop& shop, const ListRow& row) override {
    // A row for which RowNumber gives 0 opens nothing.
    if (const std::int64_t n = lists::RowNumber(row)) OpenFilmRow(shop, n);
  }

 private:
  bool rentals_;
  bool done_ = false;
};

void ShowRecent(store::Shop& shop, bool rentals) {
  RecentList list(rentals);
  lists::ListGrid grid;
  grid.title = rentals ? "Recent rentals" : "Recent returns";
  // Filling the grid before the window opens lets an empty log be answered with a message. False
  // means the film file was not there, which FillPage has already reported.
  if (!list.FillPage(shop, grid)) return;
  if (grid.filled <= 1) {  // the heading row alone
    shop.ui.Message("No items on record.", ui::kProblem);
    return;
  }
  lists::ShowList(shop, list, grid);
}

// "Recent returns: ": the last 18 returns, oldest first, on one page.
class JustReturnedPrint : public lists::PrintedList {
 public:
  std::string Lead(const lists::ListPageSettings& settings) const override {
    return settings.siteName + " Recent returns: ";
  }
  // No position is kept between pages, as FillPage reads the log from the start, so there is
  // nothing to rewind.
  void Restart() override {}
  lists::PageEnd FillPage(store::Shop& shop, lists::ListPage& page) override {
    bool present = true;
    {
      store::DataLock lock(shop.dataMutex);
      auto reader = store::FilmSlotReader::Open(lock, shop);
      present = reader.has_value();
      FilmRecord film;
      // Starts six entries further back than the list on screen, which begins at entry 8.
      for (int i = 2; present && i < 20; ++i) {
        const std::int64_t number = shop.config.returnsLog[i].Get();
        if (number == 0) continue;
        const auto slot = store::FindFilmSlot(lock, shop, number);
        if (!slot || !reader->Read(*slot, film)) continue;
        (void)page.Add(
            Line("%lld, %s", static_cast<long long>(film.number.Get()), film.title.Str().c_str()));
      }
    }
    if (!present) {
      shop.ui.Message(lists::NotPresentText(store::kFilmFile), ui::kFatalError);
      return lists::PageEnd::Failed;
    }
    // One call covers the whole log, so the print ends here even when no film was added.
    return lists::PageEnd::Done;
  }
};

// "%s  Film, charge band %I64d:  ": the band list names its band in place of a title.
class BandPrint : public lists::IndexPrint<FilmRecord> {
 public:
  // The rule and the line are one function here: an empty vector leaves the film out. It captures
  // the parameter band and not the member band_, because the base class is constructed before
  // band_ has its value. The title is empty because Lead is replaced below.
  BandPrint(std::int64_t band, lists::PrintRange range)
      : IndexPrint("", range,
                   [band](const FilmRecord& f) {
                     return f.chargeBand.Get() == band ? OneLine(FilmLine(f))
                                                       : std::vector<std::string>{};
                   }),
        band_(band) {}
  std::string Lead(const lists::ListPageSettings& settings) const override {
    return Line("%s  Film, charge band %lld:  ", settings.siteName.c_str(),
                static_cast<long long>(band_));
  }

 private:
  std::int64_t band_;
};

}  // namespace

// The last cell of a PG film on VHS costing 12.5 reads "PG, VHS, 12.50".
ListRow FilmRow(const FilmRecord& f) {
  return {std::to_string(f.number.Get()), f.title.Str(), f.category.Str(),
          Line("%s, %s, %.2f", f.rating.Str().c_str(), f.format.Str().c_str(),
               static_cast<double>(f.cost.Get()))};
}

// Suits only films on loan; for another film the member cell would read "0".
ListRow LoanRow(const FilmRecord& f) {
  return {std::to_string(f.number.Get()), f.title.Str(), std::to_string(f.onLoanTo.Get()),
          lists::ReadableOrStored(f.lastRental.View())};
}

// The widths are minimums and cut nothing: a title longer than 40 characters would push the
// category and cost to the right.
std::string FilmLine(const FilmRecord& f) {
  return Line("%-16lld  %-40s  %-6s    %.2f", static_cast<long long>(f.number.Get()),
              f.title.Str().c_str(), f.category.Str().c_str(), static_cast<double>(f.cost.Get()));
}

// The result of ShowFilmNumber is dropped, so a number no longer on file simply shows nothing.
void OpenFilmRow(store::Shop& shop, std::int64_t number) {
  ShowFilmNumber(shop, number);
}

// For example, "B?L" matches "BILL": B and L agree and the "?" passes over the I. "=ILL" matches
// it too, from the second character. A lone "=" matches every field, since an empty text is found
// at position 0.
bool PersonMatches(std::string_view pattern, std::string_view field) {
  if (!pattern.empty() && pattern.front() == '=')
    return field.find(pattern.substr(1)) != std::string_view::npos;
  // A pattern longer than the field cannot be its prefix, and this test also keeps field[i] in
  // range in the loop.
  if (pattern.size() > field.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != field[i]) return false;
  return true;
}

lists::WorkFileSource FilmWorkFile(const store::Shop& shop) {
  return {store::kFilmFile, sizeof(FilmRecord), &shop.films, lists::kFilmWorkFile,
          [](const char* bytes) {
            FilmRecord f;
            // The bytes are copied into a real record because a plain char pointer promises no
            // alignment for FilmRecord.
            std::memcpy(&f, bytes, sizeof f);
            store::SortedListRecord r{};
            r.number = f.number.Get();
            r.name = f.title.View();
            r.second = f.category.View();
            // The charge band is stored as text, so the lists that read the work file print it as
            // it is.
            r.third = std::to_string(f.chargeBand.Get());
            return r;
          }};
}

// --- screen lists ---------------------------------------------------------------------------

void ListFilmsFrom(store::Shop& shop) {
  const auto start = lists::AskStartNumber(shop);
  if (!start) return;
  FilmList(
      shop, "Film list", *start, [](const FilmRecord&) { return true; }, FilmRow);
}

void ListFilmsAlphabetically(store::Shop& shop) {
  const auto range = lists::AskCharacterRange(shop);
  // The work file is built anew for each list, so the list shows the films as they were at this
  // moment. Without a range the build is not started.
  if (!range || !lists::BuildWorkFile(shop, FilmWorkFile(shop), *range)) return;
  lists::WorkFileList list(
      lists::kFilmWorkFile,
      [](const store::SortedListRecord& r) {
        return ListRow{std::to_string(r.number.Get()), r.name.Str(), r.second.Str(), r.third.Str()};
      },
      OpenFilmRow);
  list.headings = {"Number", "Title", "Category", "Band"};
  lists::RunList(shop, list, "Alphabetical film list");
}

void ListFilmsByCategory(store::Shop& shop) {
  const auto start = lists::AskStartNumber(shop);
  if (!start) return;
  const auto entry = shop.ui.Prompt("Film category:", "DRA");
  if (!entry) return;
  // The category is compared exactly, so "dra" has to become "DRA" to find anything. An empty
  // answer is accepted and selects the films without a category.
  const std::string category = ui::UpperCase(*entry);
  FilmList(
      shop, "Film list by category", *start,
      [category](const FilmRecord& f) { return f.category.View() == category; }, FilmRow);
}

void ListFilmsByFormat(store::Shop& shop) {
  // Compared exactly and as typed; unlike the category, the answer is not put into upper case
  // here.
  const auto format = AskText(shop, "Format:", "VHS", 6);
  if (!format) return;
  FilmList(
      shop, "Film list by format", 1,
      [format = *format](const FilmRecord& f) { return f.format.View() == format; }, FilmRow);
}

void ListFilmsByChargeBand(store::Shop& shop) {
  const auto start = lists::AskStartNumber(shop);
  if (!start) return;
  const auto entry = shop.ui.Prompt("Enter band (1-8, 10-18):", "1");
  if (!entry) return;
  // The rule uses the number read here, while the title of the list repeats the answer as typed.
  const auto band = ui::ReadWholeNumber(*entry);
  if (!band || *band < 1 || *band > 18) return;
  FilmList(
      shop, "Films band " + *entry, *start,
      [band = *band](const FilmRecord& f) { return f.chargeBand.Get() == band; }, FilmRow);
}

void ListFilmsByActor(store::Shop& shop) {
  // The item form takes names of up to 19 characters, so 20 leaves room for a whole name with "="
  // in front.
  const auto actor = AskText(shop, "Actor:", "", 20);
  if (!actor) return;
  FilmList(
      shop, "Film list by actor", 1,
      [actor = *actor](const FilmRecord& f) {
        return PersonMatches(actor, f.actor1.View()) || PersonMatches(actor, f.actor2.View());
      },
      FilmRow);
}

void ListFilmsByDirector(store::Shop& shop) {
  const auto director = AskText(shop, "Director:", "", 20);
  if (!director) return;
  FilmList(
      shop, "Film list by director", 1,
      [director = *director](const FilmRecord& f) {
        return PersonMatches(director, f.director.View());
      },
      FilmRow);
}

void ListFilmsActive(store::Shop& shop) {
  // LoanRow fits because the rule lets through only films with a member number.
  FilmList(shop, "Films active", 1, [](const FilmRecord& f) { return f.onLoanTo.Get() != 0; },
           LoanRow, {"Number", "Title", "Member", "Rented"});
}

void ListFilmsRentedToday(store::Shop& shop) {
  // The date is taken once, when the command starts, so a list left open past midnight still
  // selects by the day it was opened.
  FilmList(shop, "Films rented today", 1,
           [today = Today(shop)](const FilmRecord& f) { return RentedOn(f, today); }, RentedRow,
           {"Number", "Title", "Category", "Details"});
}

void ListFilmsRentedOnDay(store::Shop& shop) {
  const auto day = AskDay(shop, 0);
  if (!day) return;
  FilmList(shop, "Films rented " + *day, 1,
           [day = *day](const FilmRecord& f) { return RentedOn(f, day); }, RentedRow,
           {"Number", "Title", "Category", "Details"});
}

void ShowJustRented(store::Shop& shop) {
  ShowRecent(shop, true);
}

void ShowJustReturned(store::Shop& shop) {
  ShowRecent(shop, false);
}

// --- printed lists --------------------------------------------------------------------------

void PrintFilmsFrom(store::Shop& shop) {
  const auto range = FilmRange(shop);
  if (!range) return;
  FilmPrint(
      shop, "Numeric film list: ", *range, [](const FilmRecord&) { return true; }, FilmLine);
}

void PrintFilmsAlphabetically(store::Shop& shop) {
  const auto range = lists::AskCharacterRange(shop);
  // The screen list uses the same work file, perhaps with another range, so the file is built
  // again before printing.
  if (!range || !lists::BuildWorkFile(shop, FilmWorkFile(shop), *range)) return;
  lists::WorkFilePrint list(
      lists::kFilmWorkFile, "Alphabetical film list: ", [](const store::SortedListRecord& r) {
        return Line("%-16lld  %-40s %-6s %-6s", static_cast<long long>(r.number.Get()),
                    r.name.Str().c_str(), r.second.Str().c_str(), r.third.Str().c_str());
      });
  lists::PrintList(shop, list);
}

void PrintFilmsActive(store::Shop& shop) {
  const auto range = FilmRange(shop);
  if (!range) return;
  FilmPrint(
      shop, "Active film list: ", *range, [](const FilmRecord& f) { return f.onLoanTo.Get() != 0; },
      [](const FilmRecord& f) {
        return Line("%-16lld  %-40s  %s, %lld", static_cast<long long>(f.number.Get()),
                    f.title.Str().c_str(), lists::StampDate(f.lastRental.View()).c_str(),
                    static_cast<long long>(f.onLoanTo.Get()));
      });
}

void PrintFilmsCategory(store::Shop& shop) {
  const auto range = FilmRange(shop);
  if (!range) return;
  const auto entry = shop.ui.Prompt("Category:", "DRA");
  if (!entry) return;
  FilmPrint(
      shop, "Film category list: ", *range,
      [category = ui::UpperCase(*entry)](const FilmRecord& f) {
        return f.category.View() == category;
      },
      FilmLine);
}

void PrintFilmsChargeBand(store::Shop& shop) {
  const auto range = FilmRange(shop);
  if (!range) return;
  const auto band = AskBand(shop, "Enter the band (1-8, 10-18):");
  if (!band) return;
  // A class of its own is used in place of FilmPrint because the lead has to name the band.
  BandPrint list(*band, *range);
  lists::PrintList(shop, list);
}

void PrintFilmsNotRentedSince(store::Shop& shop) {
  const auto range = FilmRange(shop);
  if (!range) return;
  const auto entry = shop.ui.Prompt("Print films not rented since (YYYY):", "2000");
  if (!entry) return;
  const auto year = ui::ReadWholeNumber(*entry);
  // A year before 1990 ends the command. The rule includes the year given: with 2000, a film last
  // rented in 2000 is listed and one rented in 2001 is not.
  if (!year || *year < 1990) return;
  FilmPrint(
      shop, "Rental gap film list: ", *range,
      [year = *year](const FilmRecord& f) { return lists::StampYear(f.lastRental.View()) <= year; },
      [](const FilmRecord& f) {
        return Line("%-16lld  %-40s  %-6s  %s", static_cast<long long>(f.number.Get()),
                    f.title.Str().c_str(), f.category.Str().c_str(),
                    lists::StampDate(f.lastRental.View()).c_str());
      });
}

void PrintFilmsDueOnDay(store::Shop& shop) {
  const auto day = AskDay(shop, 10);
  if (!day) return;
  // Only the due date is tested; the rule does not ask whether the film is on loan.
  FilmPrint(
      shop, "Films due on a set day: ", kAllFilms,
      [day = *day](const FilmRecord& f) { return lists::StampDate(f.dueBack.View()) == day; },
      FilmLine);
}

void PrintFilmsJustReturned(store::Shop& shop) {
  JustReturnedPrint list;
  lists::PrintList(shop, list);
}

void PrintFilmsRentedToday(store::Shop& shop) {
  FilmPrint(
      shop, "Films rented today: ", kAllFilms,
      [today = Today(shop)](const FilmRecord& f) { return RentedOn(f, today); }, RentedLine);
}

void PrintFilmsRentedOnDay(store::Shop& shop) {
  const auto day = AskDay(shop, 10);
  if (!day) return;
  FilmPrint(
      shop, "Films rented on a set day: ", kAllFilms,
      [day = *day](const FilmRecord& f) { return RentedOn(f, day); }, RentedLine);
}

}  // namespace kv::catalogue
