/*
 * Turns what the clerk typed into one item, returning its number, or 0, and leaving its record in
 * shop.currentFilm. A number goes through the index to a single slot; a title goes through the
 * name index, and its matches are offered one at a time or as a list, as a setting decides. The
 * fragment search and the multiple copy analysis walk the slots in order instead. The data lock is
 * taken afresh for each lookup and let go before a message or form appears, so a caller that goes
 * on to change the item has to read it again under its own lock.
 */
#include "catalogue/film_search.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "catalogue/film_display.h"
#include "store/config_record.h"
#include "store/dates.h"
#include "store/record_files.h"
#include "store/settings_entry.h"
#include "store/slot_reader.h"
#include "ui/captions.h"
#include "ui/char_set.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::catalogue {

using store::DataLock;
using store::FilmRecord;
using store::ItemNumber;
using store::Shop;

namespace {

constexpr std::string_view kFinished = "Finished";
constexpr std::string_view kNoMatch = "No match found";
// A list box holds at most this many lines.
constexpr std::size_t kListLines = 32767;

// End means the slots ran out without a match, which is a normal finish. Missing means the reader
// would not open, and ReadFailed that a slot could not be read; ScanFailed reports these two.
enum class Scan { Found, End, Missing, ReadFailed };

// The title of a record held in a scan's window.
std::string_view TitleIn(const char* bytes) {
  const char* title = bytes + offsetof(FilmRecord, title);
  const void* zero = std::memchr(title, 0, sizeof(FilmRecord::title));
  // A title that fills the whole field has no zero byte, so the field size ends it. The view
  // points into `bytes` and lasts no longer than they do.
  return std::string_view(
      title, zero ? static_cast<const char*>(zero) - title : sizeof(FilmRecord::title));
}

// A removed item keeps its slot with number -1, so the sign of the number tells live records from
// free slots. The number is copied out because a plain byte pointer promises no alignment for a
// 64-bit read.
bool LiveIn(const char* bytes) {
  std::int64_t number;
  std::memcpy(&number, bytes + offsetof(FilmRecord, number), sizeof number);
  return number > 0;
}

// Walks film.dat in slot order from `slot` with the lock held for the whole walk. `wanted` sees
// only the film index and the slot (for the prefix table), so slots it turns down are never read;
// `matches` sees the title and the bytes of each record read, in place. Deleted records never
// match. On Found, `slot` is the match's slot and `record` holds it.
template <typename Wanted, typename Matches>
Scan ScanSlots(Shop& shop, std::int64_t& slot, FilmRecord& record, Wanted wanted, Matches matches) {
  DataLock lock(shop.dataMutex);
  auto reader = store::FilmSlotReader::Open(lock, shop);
  if (!reader) return Scan::Missing;
  for (const std::int64_t end = shop.films.slotCount; slot < end; ++slot) {
    if (!wanted(shop.films, slot)) continue;
    const char* bytes = reader->Slot(slot);
    if (!bytes) return Scan::ReadFailed;
    if (LiveIn(bytes) && matches(TitleIn(bytes), bytes)) {
      // `slot` stays on the match, so a caller that wants the next one must add 1 first or it gets
      // the same record again.
      std::memcpy(&record, bytes, sizeof record);
      return Scan::Found;
    }
  }
  return Scan::End;
}

// The first title from `slot` on that matches the pattern (already upper case, two or more
// characters). The name index picks the slots; only those are read.
Scan ScanTitles(Shop& shop, const std::string& pattern, std::int64_t& slot, FilmRecord& record) {
  DataLock lock(shop.dataMutex);
  auto reader = store::FilmSlotReader::Open(lock, shop);
  if (!reader) return Scan::Missing;
  for (auto s = store::NextTitleCandidate(lock, shop, pattern, slot); s;
       s = store::NextTitleCandidate(lock, shop, pattern, *s + 1)) {
    const char* bytes = reader->Slot(*s);
    if (!bytes) return Scan::ReadFailed;
    // The index only proposes slots; the record itself decides, by being live and matching the
    // pattern over the full title field.
    if (LiveIn(bytes) && store::MatchPattern(pattern, bytes + offsetof(FilmRecord, title),
                                             sizeof(FilmRecord::title))) {
      slot = *s;
      std::memcpy(&record, bytes, sizeof record);
      return Scan::Found;
    }
  }
  slot = shop.films.slotCount;
  return Scan::End;
}

// Reports a scan that could not go on; true when it did.
bool ScanFailed(Shop& shop, Scan result, std::string_view readFailedText) {
  if (result == Scan::Missing) {
    shop.ui.Message(kFilmNotPresent, ui::kFatalError);
    return true;
  }
  if (result == Scan::ReadFailed) {
    shop.ui.Message(readFailedText, ui::kProblem);
    return true;
  }
  return false;
}

// Returns 0 without a message when the index does not know the number. On each failure
// shop.currentFilm is left as it was, because the record is read into a local first.
ItemNumber FindByNumber(Shop& shop, ItemNumber number, bool display) {
  FilmRecord record;
  {
    DataLock lock(shop.dataMutex);
    auto slot = store::FindFilmSlot(lock, shop, number);
    if (!slot) return 0;
    auto reader = store::FilmSlotReader::Open(lock, shop);
    if (!reader) {
      lock.Release();
      shop.ui.Message(kFilmNotPresent, ui::kFatalError);
      return 0;
    }
    if (!reader->Read(*slot, record)) {
      // The reader was opened under the lock, so it is dropped before the lock is. The lock must
      // go before the message, which would otherwise hold up the other users of the data while the
      // clerk reads it.
      reader.reset();
      lock.Release();
      shop.ui.Message("Not able to read film.dat", ui::kProblem);
      return 0;
    }
  }
  shop.currentFilm = record;
  if (display) ShowFilm(shop);
  return number;
}

// Matches one at a time in film.dat order, on the FIND FILM display.
ItemNumber OneAtATime(Shop& shop, const std::string& pattern) {
  std::int64_t slot = 0;
  FilmRecord record;
  Scan result = ScanTitles(shop, pattern, slot, record);
  if (ScanFailed(shop, result, "Film.dat")) return 0;
  if (result == Scan::End) {
    shop.ui.Message(kNoMatch, kFinished);
    return 0;
  }
  shop.currentFilm = record;
  ui::Form form = FilmDisplayForm(FilmLayout::FindFilm);
  FillFilmFields(form, FormatFilm(record, shop.clock.Now()));
  // Set when "next" finds no further match or fails, so that the search returns 0 whatever Run
  // reports.
  bool ended = false;
  form.onButton = [&](ui::Form& f, const ui::Button& button) {
    if (button.id != "next") return true;
    // Steps past the match on show. The lock was free while the clerk looked, so the search goes
    // on by slot position, not from a saved list of matches.
    ++slot;
    Scan next = ScanTitles(shop, pattern, slot, record);
    if (next == Scan::Found) {
      // Kept in step with the form, so OK returns the number of the match on show. After a cancel
      // the result is 0, but the last match shown stays current.
      shop.currentFilm = record;
      FillFilmFields(f, FormatFilm(record, shop.clock.Now()));
      return false;
    }
    ended = true;
    if (!ScanFailed(shop, next, "Film.dat")) shop.ui.Message(kNoMatch, kFinished);
    return true;
  };
  std::string pressed = shop.ui.Run(form);
  if (ended || pressed != "ok") return 0;
  return shop.currentFilm.number;
}

// All matches at once, in number order, on the "Please select:" list.
ItemNumber FromList(Shop& shop, const std::string& pattern, bool display) {
  std::vector<std::pair<ItemNumber, std::string>> found;
  bool outOfSpace = false, readFailed = false;
  {
    DataLock lock(shop.dataMutex);
    auto reader = store::FilmSlotReader::Open(lock, shop);
    if (!reader) {
      lock.Release();
      shop.ui.Message(kFilmNotPresent, ui::kFatalError);
      return 0;
    }
    FilmRecord record;
    for (const std::int64_t slot : store::TitleCandidates(lock, shop, pattern)) {
      bool failed = false;
      if (!store::MatchTitlePattern(lock, shop, pattern, slot, *reader, record, failed)) {
        // No match and a failed read both come back false; `failed` tells them apart. A failed
        // read ends the search but keeps the matches gathered so far, which are still offered
        // below.
        if (!failed) continue;
        readFailed = true;
        break;
      }
      if (record.number > 0) found.emplace_back(record.number, record.title.Str());
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The cut comes after the sort, so the highest numbers are the ones dropped: of 40000 matches
  // the lowest 32767 are listed.
  if (found.size() > kListLines) {
    outOfSpace = true;
    found.resize(kListLines);
  }
  std::vector<std::string> lines;
  lines.reserve(found.size());
  for (const auto& [number, title] : found)
    lines.push_back(ui::Format("%lld  %s", static_cast<long long>(number), title.c_str()));
  if (outOfSpace) shop.ui.Message("Out of space", ui::kProblem);
  if (readFailed) shop.ui.Message("film.dat", ui::kProblem);
  auto chosen = shop.ui.Select("Please select:", lines, 0);
  if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= lines.size()) return 0;
  // The number is read back from the start of the chosen line, so "12  TITLE" gives 12.
  // FindByNumber then reads the record again, since the lock was free while the list was up and
  // the item may have gone.
  ItemNumber number = ui::LeadingNumber(lines[static_cast<std::size_t>(*chosen)]);
  return number > 0 ? FindByNumber(shop, number, display) : 0;
}

ItemNumber SearchTitles(Shop& shop, std::string_view text, bool display) {
  if (text.empty()) return 0;
  // ScanTitles relies on this step for an upper-case pattern of at least two characters.
  std::string pattern = ui::UpperCase(store::TwoCharacterPattern(text));
  if (store::SettingsSnapshot(shop).MemberListBox()) return FromList(shop, pattern, display);
  // `display` is not passed on: this way of searching has to show each match for the clerk to
  // choose, even for callers that asked for no display.
  return OneAtATime(shop, pattern);
}

}  // namespace

FilmRequest RequestFromEntry(std::string_view entry, std::int64_t highest) {
  std::int64_t n = ui::LeadingNumber(entry);
  // A number outside 1 to `highest` is searched as a title. With `highest` at 9999, "2001 TITLE"
  // is looked up as item 2001, while "20000" becomes a title search.
  if (n >= 1 && n <= highest) return FilmRequest::ByNumber(n);
  return FilmRequest::ByTitle(std::string(entry));
}

ItemNumber FindFilm(Shop& shop, const FilmRequest& request, bool display) {
  switch (request.kind) {
    case FilmRequest::Kind::Number:
      return FindByNumber(shop, request.number, display);
    case FilmRequest::Kind::Title:
      return SearchTitles(shop, request.title, display);
    case FilmRequest::Kind::Ask:
      break;
  }
  auto entry = shop.ui.Prompt("Find film number / title (?=any character):", "");
  if (!entry) return 0;
  // Recurses once at most, because RequestFromEntry yields a number or a title and never Ask.
  return FindFilm(shop, RequestFromEntry(*entry), display);
}

ItemNumber FindFilmCommand(Shop& shop) {
  auto entry = shop.ui.Prompt("Find film number / title / fragment", "");
  if (!entry) return 0;
  return FindFilm(shop, RequestFromEntry(*entry, store::kMaxRecordNumber), true);
}

void FindByTitle(Shop& shop) {
  auto entry = shop.ui.Prompt("Find film by title", "");
  if (!entry) return;
  // Skips RequestFromEntry, so a title that starts with digits is not mistaken for an item number.
  FindFilm(shop, FilmRequest::ByTitle(*entry), true);
}

ItemNumber FindThatContain(Shop& shop) {
  auto entry = shop.ui.Prompt("Fragment:", "");
  if (!entry || entry->empty()) return 0;
  const std::string fragment = ui::UpperCase(*entry);
  std::int64_t slot = 0;
  FilmRecord record;
  for (;;) {
    Scan result = ScanSlots(
        shop, slot, record,
        [](const store::RecordIndex& films, std::int64_t s) { return films.PrefixOf(s)[0] != 0; },
        [&](std::string_view title, const char*) {
          // Plain text search anywhere in the title as stored, so "?" is an ordinary character
          // here, unlike in a title pattern.
          return title.find(fragment) != std::string_view::npos;
        });
    if (ScanFailed(shop, result, "Film.dat")) return 0;
    if (result == Scan::End) {
      shop.ui.Message(kNoMatch, kFinished);
      return 0;
    }
    ui::Answer answer = shop.ui.Ask(
        ui::Format("%lld, %s", static_cast<long long>(record.number), record.title.Str().c_str()),
        "Search: No to continue", ui::Buttons::YesNoCancel);
    if (answer == ui::Answer::No) {
      ++slot;
      continue;
    }
    // Both Yes and Cancel settle on this record and return its number; only Yes shows it.
    shop.currentFilm = record;
    if (answer == ui::Answer::Yes) ShowFilm(shop);
    return record.number;
  }
}

void MulticopyAnalysis(Shop& shop) {
  auto entry = shop.ui.Prompt("Please enter film number / title", "");
  if (!entry) return;
  if (FindFilm(shop, RequestFromEntry(*entry), false) == 0) return;
  const std::string title = shop.currentFilm.title.Str();
  // Title characters that do not exist become zero. The prefix cheaply rules out most other
  // titles, and the full comparison below decides.
  const store::Prefix prefix{!title.empty() ? title[0] : '\0', title.size() > 1 ? title[1] : '\0'};
  const ui::LocalTime today = shop.clock.Now();
  int copies = 0, total7 = 0, total30 = 0;
  std::int64_t slot = 0;
  FilmRecord record;
  Scan result = ScanSlots(
      shop, slot, record,
      [&](const store::RecordIndex& films, std::int64_t s) { return films.PrefixOf(s) == prefix; },
      [&](std::string_view candidate, const char* bytes) {
        if (candidate == title) {
          FilmRecord copy;
          std::memcpy(&copy, bytes, sizeof copy);
          ++copies;
          total7 += store::CountRentalDays(copy, 7, today);
          total30 += store::CountRentalDays(copy, 30, today);
        }
        // Turning every record down keeps the walk going to the last slot, so the counting happens
        // as a side effect and End is the expected result.
        return false;
      });
  if (ScanFailed(shop, result, "Film.dat")) return;

  auto share = [copies](int total, int days) {
    if (total == 0) return std::string("0 (0%)");
    // The share is of all the days the copies could have gone out: 3 copies with 6 rentals in 7
    // days give 6 of 21, shown as "6 (29%)". A total above 0 implies at least one copy, so the
    // divisor is not zero.
    return ui::Format("%d (%.0f%%)", total, total * 100.0 / (copies * days));
  };
  ui::Form form;
  form.id = "MulticopyDisplay";
  form.caption = "Multiple copy analysis";
  ui::Field& titleLine = form.Add(ui::DisplayField("title", "Title"));
  titleLine.text = ui::Format("%s (%d copies)", title.c_str(), copies);
  titleLine.width = ui::kWidestEntry;
  form.Add(ui::DisplayField("last7", "In the last 7 days")).text = share(total7, 7);
  form.Add(ui::DisplayField("last30", "In the last 30 days")).text = share(total30, 30);
  form.Add(ui::NoteField("note",
                         "The totals include the current day. Items are not included more than "
                         "once on a day. Items rented for more than one day are included just on "
                         "the initial day."));
  form.AddButton("ok", "OK", true);
  shop.ui.Run(form);
}

}  // namespace kv::catalogue
