/*
 * Drives the film searches through scripted dialogues and checks which items they offer, in what
 * order, and which number they return. A test writes a small film.dat with Open, queues the
 * prompts, forms and messages it expects, and then calls the search, which consumes them. The
 * queue therefore has to be filled before the call, and t.ui.Verify() or the returned number
 * closes the check. Title patterns, the list box, numeric entries, fragments and the multiple copy
 * count are covered, along with a missing and a truncated film.dat.
 */
#include "catalogue/film_search.h"

#include "catalogue_fixture.h"
#include "store/config_record.h"

namespace kv::test {
namespace {

using catalogue::FilmRequest;
using catalogue::FindFilm;
using store::FilmRecord;

// Titles in film.dat order; numbers are not in that order on purpose.
std::vector<FilmRecord> Titles() {
  // Two of the eight slots must stay out of all results: the zero-numbered record, although its
  // title fits "A" and "ABC", and the deleted one. With the numbers out of step with the slots, a
  // search sorted by number gives a different order from one in file order.
  return {Film(50, "ABCD"), Film(10, "AC"), ZeroNumbered("ABC DELETED"),
          Film(30, "ABC"),  Film(20, "AB"), Film(40, "XBZ"),
          Film(60, "A"),    DeletedFilm()};
}

struct PatternCase {
  const char* typed;
  std::vector<std::string> found;  // numbers in film.dat order
};

// The first base supplies the shop and its scripted screen, the second the row of the table, so
// each row runs against a freshly built fixture.
class TitlePatterns : public CatalogueTest, public ::testing::WithParamInterface<PatternCase> {};

// Browses the one-at-a-time display with "Next" until "No match found".
TEST_P(TitlePatterns, OfferEveryMatchInFileOrder) {
  const PatternCase c = GetParam();
  Open(Titles());
  std::vector<std::string> shown;
  // One display is queued per expected number. The answers run later, inside FindFilm, and write
  // to shown by reference, so it has to outlive that call.
  for (std::size_t i = 0; i < c.found.size(); ++i)
    t.ui.ExpectForm("FindFilmDisplay").Answer([&](ui::Form& f) {
      EXPECT_EQ(f.caption, "FIND FILM");
      shown.push_back(f["number"].text);
      return "next";
    });
  // "next" on the last match leads here and makes the search return 0. For a row with no matches
  // this message is the whole dialogue.
  t.ui.ExpectMessage("No match found", "Finished");
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle(c.typed), true), 0);
  t.ui.Verify();
  EXPECT_EQ(shown, c.found);
}

// Patterns are compared from the start of the title, and "?" stands for one character, so "?B"
// takes XBZ as well as the AB titles. "A?C" needs a C in third place, which AC lacks, while a "?"
// at the end may also stand for nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, TitlePatterns,
    ::testing::Values(PatternCase{"A", {"50", "10", "30", "20", "60"}},
                      PatternCase{"a", {"50", "10", "30", "20", "60"}},  // typed in lower case
                      PatternCase{"A?C", {"50", "30"}},                  // not AC
                      PatternCase{"AB?", {"50", "30", "20"}},            // AB too
                      PatternCase{"?B", {"50", "30", "20", "40"}},
                      PatternCase{"ABC DEL", {}},  // deleted: never
                      PatternCase{"Q", {}}));

TEST_F(CatalogueTest, FindFilmDisplayAcceptsOrCancels) {
  Open(Titles());
  // "abc" fits ABCD (50) first and ABC (30) second in file order, so one "next" is needed before
  // 30 can be accepted.
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form&) { return "next"; });
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "30");
    EXPECT_EQ(f["rating"].label, "Certificate");
    EXPECT_EQ(f["actor1"].label, "Actor");
    // Find gives null for a field the form does not have, which lets the test check an absence.
    EXPECT_EQ(f.Find("actor2"), nullptr);
    return "ok";
  });
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle("abc"), true), 30);  // no FILM display after
  // An accepted item is also left in the shop's currentFilm, not just returned.
  EXPECT_EQ(shop().currentFilm.number, 30);
  // Cancelling returns 0 like a search without matches, but without the "No match found" message.
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form&) { return "cancel"; });
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle("ABC"), true), 0);
}

TEST_F(CatalogueTest, ListOfMatchesInNumberOrder) {
  Open(Titles());
  // With this setting at 1 a title search gathers its matches into one list instead of showing
  // them one by one.
  shop().config.Setting(store::setting::kMemberListBox) = 1;
  t.ui.ExpectSelect("Please select:").Reply(1);  // 20 AB, 30 ABC, 50 ABCD
  // The last argument of FindFilm asks for the FILM display after a choice from the list. The next
  // search passes false and expects no form.
  t.ui.ExpectForm("FilmDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "30");
    return "ok";
  });
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle("AB"), true), 30);
  // Replies count from 0, so 2 is the third entry of 20, 30, 50.
  t.ui.ExpectSelect("Please select:").Reply(2);
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle("AB?"), false), 50);
  t.ui.ExpectSelect("Please select:").Cancel();
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle("AB"), true), 0);
  // Entry 0 does not exist here; the search has to return 0 rather than read past the list.
  t.ui.ExpectSelect("Please select:").Reply(0);  // "OK" on an empty list
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle("ABC DEL"), true), 0);
}

TEST_F(CatalogueTest, FindCommandReadsNumbersUpToTenToTheSeventeen) {
  // 10^17 is the highest entry still read as a number, so this item and the title beginning with
  // 10^17 + 1 sit on either side of the limit.
  FilmRecord big = Film(100000000000000000, "BIG");
  Open({Film(2001, "2001 A SPACE ODYSSEY"), Film(7, "0 HOUR"), Film(8, "100000000000000001 NIGHTS"),
        big});
  // 0 and 10^17 + 1 are not numbers here: titles are searched.
  t.ui.ExpectPrompt("Find film number / title / fragment").Reply("0");
  // The form tells which way the entry went: FindFilmDisplay belongs to the title search,
  // FilmDisplay to the lookup by number.
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "7");
    return "ok";
  });
  catalogue::FindFilmCommand(shop());
  t.ui.ExpectPrompt("Find film number / title / fragment").Reply("100000000000000001");
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "8");
    return "ok";
  });
  catalogue::FindFilmCommand(shop());
  // An entry that begins with digits is a number, shown on the FILM display.
  t.ui.ExpectPrompt("Find film number / title / fragment").Reply("2001 A SPACE");
  t.ui.ExpectForm("FilmDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["title"].text, "2001 A SPACE ODYSSEY");
    return "ok";
  });
  catalogue::FindFilmCommand(shop());
  t.ui.ExpectPrompt("Find film number / title / fragment").Reply("100000000000000000");
  t.ui.ExpectForm("FilmDisplay").Answer([](ui::Form&) { return "ok"; });
  catalogue::FindFilmCommand(shop());
  // A number not on file ends silently; "Find by title" never reads a number.
  t.ui.ExpectPrompt("Find film number / title / fragment").Reply("55");
  catalogue::FindFilmCommand(shop());
  t.ui.ExpectPrompt("Find film by title").Reply("2001");
  // Item 2001 exists, yet the title display is expected, which shows that the entry was matched
  // against titles.
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form&) { return "ok"; });
  catalogue::FindByTitle(shop());
  EXPECT_EQ(shop().currentFilm.number, 2001);
}

TEST_F(CatalogueTest, FindFilmAsksWhenGivenNothing) {
  Open(Titles());
  // The reply is read as in the find command: "40" is an item number, and with false as last
  // argument no display follows.
  t.ui.ExpectPrompt("Find film number / title (?=any character):").Reply("40");
  EXPECT_EQ(FindFilm(shop(), FilmRequest::Ask(), false), 40);
  t.ui.ExpectPrompt("Find film number / title (?=any character):").Cancel();
  EXPECT_EQ(FindFilm(shop(), FilmRequest::Ask(), false), 0);
  // An empty title must not match every film, nor fall back to asking.
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle(""), false), 0);
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByNumber(0), false), 0);  // deleted slots are -1
}

TEST_F(CatalogueTest, MissingFilmFileEndsEverySearch) {
  Open(Titles());
  // The file goes after Open, so each search has to notice its absence itself and report it once.
  std::filesystem::remove(t.dir() / "film.dat");
  for (int i = 0; i < 2; ++i)
    t.ui.ExpectMessage("Data file: film.dat, not present.", "Fatal error");
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByNumber(50), true), 0);
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle("A"), true), 0);
  t.ui.ExpectPrompt("Fragment:").Reply("A");
  t.ui.ExpectMessage("Data file: film.dat, not present.", "Fatal error");
  EXPECT_EQ(catalogue::FindThatContain(shop()), 0);
}

TEST_F(CatalogueTest, UnreadableRecordEndsTheSearchWithItsOwnWords) {
  Open({Film(1, "ALIEN"), Film(2, "ALIENS")});
  std::string bytes = FilmFile();
  // The cut comes after Open, so the shop still counts two films while the second can no longer be
  // read whole.
  t.WriteFile("film.dat", bytes.substr(0, bytes.size() - 100));  // the last record is cut short
  // ALIEN is shown from its intact record; "next" then reaches ALIENS, whose failed read ends the
  // search with 0 and no "No match found".
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form&) { return "next"; });
  t.ui.ExpectMessage("Film.dat", "Problem");
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle("ALIEN"), false), 0);
  t.ui.ExpectMessage("Not able to read film.dat", "Problem");
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByNumber(2), false), 0);
  shop().config.Setting(store::setting::kMemberListBox) = 1;
  t.ui.ExpectMessage("film.dat", "Problem");
  // ALIEN was listed before the read failed, so entry 0 is item 1.
  t.ui.ExpectSelect("Please select:").Reply(0);  // what the list holds so far
  EXPECT_EQ(FindFilm(shop(), FilmRequest::ByTitle("AL"), false), 1);
}

TEST_F(CatalogueTest, FindThatContainOffersEachTitleInFileOrder) {
  Open({Film(1, "SUPERMAN"), Film(2, "ALIEN"), ZeroNumbered("MANX"), Film(3, "BATMAN"),
        Film(4, "MANHATTAN"), Film(5, "ROMAN?")});
  t.ui.ExpectPrompt("Fragment:").Reply("man");
  // The fragment may stand anywhere in the title and in either case. ALIEN lacks it, and the
  // zero-numbered MANX is passed over although it fits.
  t.ui.ExpectAsk("1, SUPERMAN", "Search: No to continue").Reply(ui::Answer::No);
  t.ui.ExpectAsk("3, BATMAN", "Search: No to continue").Reply(ui::Answer::No);
  t.ui.ExpectAsk("4, MANHATTAN", "Search: No to continue").Reply(ui::Answer::No);
  t.ui.ExpectAsk("5, ROMAN?", "Search: No to continue").Reply(ui::Answer::No);
  t.ui.ExpectMessage("No match found", "Finished");
  EXPECT_EQ(catalogue::FindThatContain(shop()), 0);

  t.ui.ExpectPrompt("Fragment:").Reply("MAN");
  // Cancel takes the item shown without opening the FILM display; Yes, further down, takes it and
  // opens the display.
  t.ui.ExpectAsk("1, SUPERMAN", "Search: No to continue").Reply(ui::Answer::Cancel);
  EXPECT_EQ(catalogue::FindThatContain(shop()), 1);
  EXPECT_EQ(shop().currentFilm.number, 1);

  t.ui.ExpectPrompt("Fragment:").Reply("N?");  // "?" is a plain character here
  // As a wildcard, "N?" would have stopped earlier, for instance at the NH of MANHATTAN.
  t.ui.ExpectAsk("5, ROMAN?", "Search: No to continue").Reply(ui::Answer::Yes);
  t.ui.ExpectForm("FilmDisplay").Answer([](ui::Form&) { return "ok"; });
  EXPECT_EQ(catalogue::FindThatContain(shop()), 5);

  t.ui.ExpectPrompt("Fragment:").Reply("");
  EXPECT_EQ(catalogue::FindThatContain(shop()), 0);
}

TEST_F(CatalogueTest, MulticopyPercentages) {
  // Copies are records with exactly the same title and a real number, so JAWS 2 and the
  // zero-numbered JAWS do not count. One rental day gives 1 * 100 / 7 = 14 and 1 * 100 / 30 = 3,
  // rounded down.
  Open({RentedToday(1, "JAWS"), Film(2, "JAWS 2"), ZeroNumbered("JAWS"), Film(3, "ALIEN")});
  t.ui.ExpectPrompt("Please enter film number / title").Reply("1");
  t.ui.ExpectForm("MulticopyDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Multiple copy analysis");
    EXPECT_EQ(f["title"].text, "JAWS (1 copies)");
    EXPECT_EQ(f["last7"].text, "1 (14%)");
    EXPECT_EQ(f["last30"].text, "1 (3%)");
    return "ok";
  });
  catalogue::MulticopyAnalysis(shop());

  // Three copies with 2, 1 and 0 rental days this week; a title search picks the film.
  FilmRecord a = RentedToday(1, "ALIEN"), b = RentedToday(2, "ALIEN"), c = Film(3, "ALIEN");
  // Each set bit is one rental day: two here, one in b and none in c make the 3 expected below.
  a.rentalDays7 = 0b11;
  a.SetRentalMap30(0b11);
  Open({a, Film(9, "ALIENS"), b, c});
  t.ui.ExpectPrompt("Please enter film number / title").Reply("alien");
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectForm("MulticopyDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["title"].text, "ALIEN (3 copies)");
    EXPECT_EQ(f["last7"].text, "3 (14%)");  // 3 * 100 / 21
    EXPECT_EQ(f["last30"].text, "3 (3%)");  // 3 * 100 / 90
    return "ok";
  });
  catalogue::MulticopyAnalysis(shop());

  t.ui.ExpectPrompt("Please enter film number / title").Reply("3");
  t.ui.ExpectForm("MulticopyDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["last7"].text, "0 (0%)");
    return "ok";
  });
  // The clock moves before the command runs, so the same records now give 0 days.
  t.clock.Set(2027, 2, 1);  // long after every rental
  catalogue::MulticopyAnalysis(shop());
}

TEST_F(CatalogueTest, ScansSeeEveryRecordWhateverTheSpacingOfMatches) {
  // Copies far apart, then side by side, then far apart again: the scan reads runs of slots
  // and must neither skip nor repeat one as its reads grow and shrink.
  std::vector<FilmRecord> films;
  int copies = 0;
  for (int slot = 0; slot < 9000; ++slot) {
    // Copies sit at slots 5, 1002, 1999 and 2996, then fill 3000 to 5999, then thin out to 6984,
    // 7981, 8978 and the very last slot, 3008 in all.
    bool copy = slot % 997 == 5 || (slot >= 3000 && slot < 6000) || slot == 8999;
    // "JAX 2" shares its first two letters with JAWS, so a match on those letters alone would
    // count too many.
    bool samePrefix = !copy && slot % 500 == 0;
    films.push_back(Film(slot + 1, copy ? "JAWS" : samePrefix ? "JAX 2" : "ALIEN"));
    copies += copy;
  }
  Open(films);
  // Numbers are slot + 1, so item 6 is the first copy, at slot 5.
  t.ui.ExpectPrompt("Please enter film number / title").Reply("6");
  t.ui.ExpectForm("MulticopyDisplay").Answer([&](ui::Form& f) {
    EXPECT_EQ(f["title"].text, "JAWS (" + std::to_string(copies) + " copies)");
    return "ok";
  });
  catalogue::MulticopyAnalysis(shop());
  t.ui.ExpectPrompt("Fragment:").Reply("AWS");
  t.ui.ExpectAsk("6, JAWS", "Search: No to continue").Reply(ui::Answer::Cancel);
  EXPECT_EQ(catalogue::FindThatContain(shop()), 6);
}

}  // namespace
}  // namespace kv::test
