/*
 * Drives the film and game commands against a shop in a temporary directory. A test usually opens
 * the shop with a few records, queues the forms, prompts and messages it expects together with the
 * answers to give, and only then calls the command. The answers run while the command waits on its
 * form, so some of them change film.dat behind its back, as another terminal would. Afterwards the
 * test compares the file, the shop's index and counts, and the message panel with what should have
 * been saved or left alone.
 */
#include "catalogue/film_maintenance.h"

#include "catalogue/film_display.h"
#include "catalogue/film_search.h"
#include "catalogue_fixture.h"
#include "store/config_record.h"
#include "store/dates.h"
#include "support/faulty_file_system.h"
#include "ui/typed_numbers.h"

namespace kv::test {
namespace {

using catalogue::ItemKind;
using store::FilmRecord;

// Types the three entries the checks look at and presses a button.
auto TypeItem(std::string number, std::string title, std::string band, std::string button = "ok") {
  // Captures by value, because the form is answered long after this function's arguments are gone.
  return [=](ui::Form& f) {
    f.Type("number", number);
    f.Type("title", title);
    f.Type("band", band);
    return button;
  };
}

// The number is kept as text so that the table can hold entries too large for a 64-bit integer,
// such as the one of twenty nines.
struct EntryCase {
  const char* number;
  const char* title;
  const char* band;
  const char* problem;  // empty: saved
};

class NewItemChecks : public CatalogueTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(NewItemChecks, RefusesOrSaves) {
  const EntryCase c = GetParam();
  Open({Film(5, "EXISTING")});
  t.ui.ExpectForm("ItemForm").Answer(TypeItem(c.number, c.title, c.band));
  // A refused entry gives a message and then the form again; a saved one gives neither, so a
  // needless message or form has no expectation to meet.
  if (*c.problem) {
    t.ui.ExpectMessage(c.problem, "Problem");
    t.ui.ExpectForm("ItemForm").Answer([&](ui::Form& f) {
      // Shown again with what was typed, as an amend form without the extra buttons.
      EXPECT_EQ(f.caption, "Amend film");
      EXPECT_EQ(f["title"].text, c.title);
      // The buttons still exist on this form but are hidden, so FindButton must return one. On a
      // form opened by the amend command, "multiple" is absent altogether.
      EXPECT_FALSE(f.FindButton("multiple")->visible);
      EXPECT_FALSE(f.FindButton("next")->visible);
      return "cancel";
    });
  }
  // Taken after the shop is opened and before the command runs, so a refusal can be checked byte
  // for byte.
  const std::string before = FilmFile();
  catalogue::NewFilm(shop());
  t.ui.Verify();
  store::ItemNumber n = ui::LeadingNumber(c.number);
  if (*c.problem) {
    EXPECT_EQ(t.ui.beeps, 1);
    EXPECT_EQ(FilmFile(), before);
    EXPECT_EQ(shop().films.liveCount, 1);
  } else {
    auto slot = SlotOf(n);
    ASSERT_TRUE(slot);
    EXPECT_EQ(t.ReadFilm(*slot).title.View(), c.title);
    EXPECT_EQ(shop().films.liveCount, 2);
  }
}

// The values sit on both sides of each limit: 100000000000000000 is the last number taken and the
// next one is refused; bands 8, 10 and 18 pass while 0, 9 and 19 do not. The last two rows have
// several mistakes each and expect only the first to be reported.
INSTANTIATE_TEST_SUITE_P(
    Table, NewItemChecks,
    ::testing::Values(EntryCase{"100000000000000000", "AB", "1", ""},
                      EntryCase{"100000000000000001", "AB", "1", "Number outside range."},
                      EntryCase{"0", "AB", "1", "Number outside range."},
                      EntryCase{"99999999999999999999", "AB", "1", "Number outside range."},
                      EntryCase{"10", "A", "1", "The title must have at least two characters."},
                      EntryCase{"10", "AB", "0", "Invalid charge band (1-8, 10-18)"},
                      EntryCase{"10", "AB", "9", "Invalid charge band (1-8, 10-18)"},
                      EntryCase{"10", "AB", "19", "Invalid charge band (1-8, 10-18)"},
                      EntryCase{"10", "AB", "8", ""}, EntryCase{"10", "AB", "10", ""},
                      EntryCase{"10", "AB", "18", ""},
                      // Number first, then title, then band.
                      EntryCase{"0", "A", "9", "Number outside range."},
                      EntryCase{"10", "A", "9", "The title must have at least two characters."}));

// Each correction goes through all the checks again: the title "X" is refused first, then with
// "XY" the band 9 is, and only the third entry is saved. That makes two beeps, one for each
// refusal.
TEST_F(CatalogueTest, CorrectedEntryIsCheckedAgainAndSaved) {
  Open({Film(5, "EXISTING")});
  t.ui.ExpectForm("ItemForm").Answer(TypeItem("20", "X", "1", "next"));
  t.ui.ExpectMessage("The title must have at least two characters.", "Problem");
  t.ui.ExpectForm("ItemForm").Answer(TypeItem("20", "XY", "9"));
  t.ui.ExpectMessage("Invalid charge band (1-8, 10-18)", "Problem");
  t.ui.ExpectForm("ItemForm").Answer(TypeItem("20", "XY", "2"));
  catalogue::NewFilm(shop());  // saved once, then the command ends (no "&Next" any more)
  EXPECT_EQ(t.ReadFilm(*SlotOf(20)).chargeBand, 2);
  EXPECT_EQ(t.ui.beeps, 2);
}

TEST_F(CatalogueTest, NextFreeNumberFollowsTheRunFromTheStart) {
  t.config.FilmStart() = 999;  // stored less one: the start is 1000
  t.config.GameStart() = 1003;
  // The records are deliberately out of number order, so the result cannot depend on their place
  // in the file. From 1000 the numbers 1000, 1001 and 1002 are taken, which gives 1003 even though
  // 1005 is also in use.
  Open({Film(1000, "A1"), Film(1005, "A5"), Film(1002, "A2"), Film(1001, "A1")});
  store::DataLock lock(shop().dataMutex);
  EXPECT_EQ(catalogue::NextFreeFilmNumber(lock, shop(), ItemKind::Film), 1003);
  EXPECT_EQ(catalogue::NextFreeFilmNumber(lock, shop(), ItemKind::Game), 1004);
  // The start is now 1005, which is taken, so the answer is 1006. Before this it was 1004, which
  // was free and was returned as it stood. The setting is read at each call, so the shop need not
  // be opened again.
  shop().config.GameStart() = 1004;
  EXPECT_EQ(catalogue::NextFreeFilmNumber(lock, shop(), ItemKind::Game), 1006);
  shop().config.GameStart() = 1999;
  EXPECT_EQ(catalogue::NextFreeFilmNumber(lock, shop(), ItemKind::Game), 2000);
}

TEST_F(CatalogueTest, NewGameDefaultsAndInhibitedStart) {
  // Stored less one, so games start at 500; that number is taken by the record below and the form
  // proposes 501.
  t.config.GameStart() = 499;
  Open({Film(500, "GAME ONE")});
  shop().config.gameFormat = "PLAY";
  t.ui.ExpectForm("ItemForm").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "New game");
    EXPECT_EQ(f["number"].text, "501");
    EXPECT_EQ(f["format"].text, "PLAY");
    EXPECT_EQ(f["category"].text, "DRA");
    EXPECT_EQ(f["rating"].text, "PG");
    EXPECT_EQ(f["band"].text, "1");
    EXPECT_EQ(f["rentals"].text, "None");
    EXPECT_EQ(f["revenue"].text, "0");
    EXPECT_EQ(f["purchasedDay"].choice, 15);
    EXPECT_EQ(f["purchasedMonth"].choice, 12);
    EXPECT_EQ(f["purchasedYear"].choices[static_cast<std::size_t>(f["purchasedYear"].choice)],
              "2026");
    EXPECT_EQ(f["purchasedYear"].choices.front(), "1990");
    // The last rental's year list has an extra "0" in front for no date, so its positions are one
    // further on than in the purchase list: position 36 is 2026 there and 2025 here.
    EXPECT_EQ(f["lastYear"].choices.front(), "0");
    EXPECT_TRUE(f["title"].required && f["number"].required && f["band"].required);
    EXPECT_FALSE(f["cost"].required);
    f.Type("title", "tetris");  // capitals as typed
    return "ok";
  });
  catalogue::NewGame(shop());
  FilmRecord saved = t.ReadFilm(*SlotOf(501));
  EXPECT_EQ(saved.title.View(), "TETRIS");
  EXPECT_EQ(saved.datePurchased.View(), "15/12/2026");
  EXPECT_EQ(saved.lastRental.View(), "");
  EXPECT_EQ(t.ui.PanelLines(),
            (std::vector<std::string>{"New game: 501 TETRIS", "  ", "Film records: 2", "  "}));

  // With the start inhibited no number is proposed, so the form opens with the cursor in the empty
  // number field.
  shop().config.Setting(store::setting::kInhibitFilmStart) = 1;
  t.ui.ExpectForm("ItemForm").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "");
    EXPECT_EQ(f.focus, "number");
    return "cancel";
  });
  catalogue::NewGame(shop());
}

TEST_F(CatalogueTest, MultipleKeepsTypedFieldsAndStartsTheCopyAfresh) {
  t.config.FilmStart() = 99;
  Open({Film(100, "OLD"), DeletedFilm() /* slot 1 is free */});
  t.ui.ExpectForm("ItemForm").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "101");
    f.Type("title", "Jaws");
    f.Type("category", "hor");
    f.Type("supplier", "ABC");
    f.Type("actor1", "Roy Scheider");
    f.Type("actor2", "Robert Shaw");
    f.Type("director", "Spielberg");
    f.Type("format", "DVD");
    f.Type("band", "12");
    f.Type("cost", "12.5");
    f.Type("rentals", "7");
    f.Type("revenue", "30");
    f["purchasedDay"].choice = 3;
    f["purchasedMonth"].choice = 4;
    f["purchasedYear"].choice = 5;  // 1995
    f["lastDay"].choice = 2;
    f["lastMonth"].choice = 11;
    f["lastYear"].choice = 36;  // 2025
    return "multiple";
  });
  // The second form carries over what was typed, in capitals and with amounts in two decimals, and
  // proposes the next free number. Item 101 has been saved by then, which is why 102 comes up.
  t.ui.ExpectForm("ItemForm").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "NEW ITEM");
    EXPECT_EQ(f["number"].text, "102");
    EXPECT_EQ(f["title"].text, "JAWS");
    EXPECT_EQ(f["category"].text, "HOR");
    EXPECT_EQ(f["actor2"].text, "ROBERT SHAW");
    EXPECT_EQ(f["band"].text, "12");
    EXPECT_EQ(f["cost"].text, "12.50");
    EXPECT_EQ(f["revenue"].text, "30.00");
    EXPECT_EQ(f["purchasedDay"].choice, 3);
    EXPECT_EQ(f["purchasedMonth"].choice, 4);
    EXPECT_EQ(f["purchasedYear"].choice, 5);
    EXPECT_EQ(f["lastDay"].choice, 2);
    EXPECT_EQ(f["lastYear"].choice, 36);
    return "ok";
  });
  catalogue::NewFilm(shop());

  for (store::ItemNumber n : {101, 102}) {
    auto slot = SlotOf(n);
    ASSERT_TRUE(slot);
    FilmRecord r = t.ReadFilm(*slot);
    EXPECT_EQ(r.title.View(), "JAWS");
    EXPECT_EQ(r.director.View(), "SPIELBERG");
    EXPECT_EQ(r.chargeBand, 12);
    EXPECT_FLOAT_EQ(r.cost, 12.5f);
    EXPECT_FLOAT_EQ(r.totalRevenue, 30.0f);
    EXPECT_EQ(r.datePurchased.View(), "03/04/1995");
    // The form asks only for a date, so the time in front of it is filled with 00:00. A stamp is
    // five characters of time followed directly by ten of date.
    EXPECT_EQ(r.lastRental.View(), "00:0002/11/2025");
    // The 7 typed for rentals is not kept for a new item, although the revenue typed beside it is.
    // The loan fields and rental history also start empty, in the first item as in the copy.
    EXPECT_EQ(r.rentalCount, 0);
    EXPECT_EQ(r.onLoanTo, 0);
    EXPECT_EQ(r.dueBack.data[5], ' ');
    EXPECT_EQ(r.RentalMap30(), 0u);
    EXPECT_EQ(r.lastRenters[2], 0);
  }
  EXPECT_EQ(*SlotOf(101), 1);  // the deleted slot was reused first
  EXPECT_EQ(*SlotOf(102), 2);
  // Each saved item writes four panel lines, so the counts are at positions 2 and 6. The first
  // count is 2 because the deleted slot was never counted.
  EXPECT_EQ(t.ui.PanelLines()[2], "Film records: 2");
  EXPECT_EQ(t.ui.PanelLines()[6], "Film records: 3");
}

TEST_F(CatalogueTest, NumberTakenWhileTheFormWasOpenIsRefused) {
  Open({Film(5, "EXISTING")});
  t.ui.ExpectForm("ItemForm").Answer([this](ui::Form& f) {
    // A client terminal adds item 6 meanwhile.
    store::DataLock lock(shop().dataMutex);
    // Added through the store, so the index knows number 6 before the form's entry is checked on
    // saving.
    EXPECT_TRUE(store::AddFilmRecord(lock, shop(), Film(6, "CLIENT")));
    f.Type("number", "6");
    f.Type("title", "MINE");
    return "next";
  });
  // No further form is queued: unlike a mistake in the entry, a number already in use ends the
  // command, even though "next" was pressed.
  t.ui.ExpectMessage("Number in use.", "Problem");
  catalogue::NewFilm(shop());
  EXPECT_EQ(t.ReadFilm(*SlotOf(6)).title.View(), "CLIENT");
  EXPECT_EQ(shop().films.liveCount, 2);
}

TEST_F(CatalogueTest, FailedWriteLeavesIndexAndFileAsTheyWere) {
  FaultyFileSystem disk;
  t.files = &disk;
  Open({Film(5, "EXISTING")});
  const std::string before = FilmFile();
  t.ui.ExpectForm("ItemForm").Answer(TypeItem("6", "NEW", "1"));
  t.ui.ExpectMessage("Not able to write to film.dat", "Problem");
  // Set only now, so that opening the shop is not affected. The part of the record that fits must
  // be taken off again, or the file would no longer match the copy made above.
  disk.SpaceLeft(100);  // part of a record would fit
  catalogue::NewFilm(shop());
  disk.Reset();

  EXPECT_EQ(FilmFile(), before);
  EXPECT_FALSE(SlotOf(6));
  // The slot count matters as much as the index: had it gone up, the next item would be written
  // one slot too far and leave a gap.
  EXPECT_EQ(shop().films.slotCount, 1);
  EXPECT_EQ(shop().films.liveCount, 1);
  EXPECT_EQ(shop().films.Size(), 1u);
  // The next item still gets the next slot.
  t.ui.ExpectForm("ItemForm").Answer(TypeItem("6", "NEW", "1"));
  catalogue::NewFilm(shop());
  EXPECT_EQ(*SlotOf(6), 1);
  EXPECT_EQ(FilmFile().size(), 2 * sizeof(FilmRecord));
}

TEST_F(CatalogueTest, MissingFilmFileChangesNothing) {
  Open({Film(5, "EXISTING")});
  // The index in memory still lists item 5, so the missing file is noticed only when the command
  // turns to the disk. It must not be created afresh, as that would leave a file without the other
  // films.
  std::filesystem::remove(t.dir() / "film.dat");
  t.ui.ExpectForm("ItemForm").Answer(TypeItem("6", "NEW", "1"));
  t.ui.ExpectMessage("Data file: film.dat, not present.", "Fatal error");
  catalogue::NewFilm(shop());
  EXPECT_FALSE(SlotOf(6));
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "film.dat"));
}

TEST_F(CatalogueTest, AmendRefusesAChangedNumber) {
  Open({Film(12, "ALIEN")});
  const std::string before = FilmFile();
  t.ui.ExpectPrompt("Amend film number / title").Reply("12abc");  // digits first: a number
  t.ui.ExpectForm("ItemForm").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Amend film");
    EXPECT_EQ(f.FindButton("multiple"), nullptr);
    EXPECT_EQ(f["title"].text, "ALIEN");
    // The changed number makes the whole entry void: the new title is not written either, and no
    // line goes to the panel.
    f.Type("number", "13");
    f.Type("title", "ALIENS");
    return "ok";
  });
  t.ui.ExpectMessage("Number cannot be changed", "Problem");
  catalogue::AmendFilm(shop());
  EXPECT_EQ(FilmFile(), before);
  EXPECT_TRUE(t.ui.PanelLines().empty());
}

TEST_F(CatalogueTest, AmendMovesTheTitlePrefixAndKeepsALoanMadeMeanwhile) {
  FilmRecord alien = RentedToday(12, "ALIEN");
  alien.datePurchased = "07/08/2001";
  Open({Film(3, "ALPHA"), alien});
  t.ui.ExpectPrompt("Amend film number / title").Reply("12");
  t.ui.ExpectForm("ItemForm").Answer([this](ui::Form& f) {
    EXPECT_EQ(f["purchasedDay"].choice, 7);
    EXPECT_EQ(f["purchasedMonth"].choice, 8);
    EXPECT_EQ(f["purchasedYear"].choices[static_cast<std::size_t>(f["purchasedYear"].choice)],
              "2001");
    EXPECT_EQ(f["lastDay"].choice, 15);
    // A client terminal rents the item out while the form is open.
    FilmRecord onFile = t.ReadFilm(1);
    onFile.onLoanTo = 4242;
    onFile.lastRenters[2] = 4242;
    std::string bytes = FilmFile();
    // Writes the loan straight into slot 1, one record into the file, without telling the shop.
    // Only a command that reads the record again when saving can keep it; writing back the copy
    // the form was filled from would undo the loan.
    std::memcpy(bytes.data() + sizeof(FilmRecord), &onFile, sizeof onFile);
    t.WriteFile("film.dat", bytes);
    f.Type("title", "Blade runner");
    f.Type("rentals", "9");
    f["lastDay"].choice = 14;
    return "ok";
  });
  catalogue::AmendFilm(shop());
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{"Film 12 BLADE RUNNER amended", "  "}));
  FilmRecord r = t.ReadFilm(1);
  EXPECT_EQ(r.title.View(), "BLADE RUNNER");
  // Unlike for a new item, a rental count typed while amending is kept.
  EXPECT_EQ(r.rentalCount, 9);
  EXPECT_EQ(r.lastRental.View(), "09:1514/12/2026");  // the time is kept
  EXPECT_EQ(r.datePurchased.View(), "07/08/2001");
  EXPECT_EQ(r.onLoanTo, 4242);
  EXPECT_EQ(r.lastRenters[2], 4242);

  // Title searches see the new first letters at once and no longer the old ones.
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "12");
    return "ok";
  });
  EXPECT_EQ(catalogue::FindFilm(shop(), catalogue::FilmRequest::ByTitle("BL"), false), 12);
  t.ui.ExpectForm("FindFilmDisplay").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "3");
    return "next";
  });
  // Only ALPHA may still be found under "AL". If the old letters of item 12 were still listed,
  // "next" would show that film instead of ending the search, and the result would not be 0.
  t.ui.ExpectMessage("No match found", "Finished");
  EXPECT_EQ(catalogue::FindFilm(shop(), catalogue::FilmRequest::ByTitle("AL"), false), 0);
}

TEST_F(CatalogueTest, WriteFilmRecordMessages) {
  Open({Film(12, "ALIEN")});
  // Saves whatever currentFilm holds. Number 0 and a number not on file are refused with the same
  // message, while a number on file has its record replaced.
  shop().currentFilm = Film(0, "NONE");
  t.ui.ExpectMessage("Invalid number.", "Problem");
  catalogue::WriteFilmRecord(shop());
  shop().currentFilm = Film(13, "NOT ON FILE");
  t.ui.ExpectMessage("Invalid number.", "Problem");
  catalogue::WriteFilmRecord(shop());
  shop().currentFilm = Film(12, "ALIEN 2");
  catalogue::WriteFilmRecord(shop());
  EXPECT_EQ(t.ReadFilm(0).title.View(), "ALIEN 2");
  std::filesystem::remove(t.dir() / "film.dat");
  t.ui.ExpectMessage("Data file: film.dat, not present.", "Problem");
  catalogue::WriteFilmRecord(shop());
}

TEST_F(CatalogueTest, FilmDisplayFormatsEveryFieldAndWalksOnWithNext) {
  FilmRecord f = RentedToday(12, "ALIEN");
  f.rentalDays7 = 0b1000101;  // today, 2 and 6 days before the last rental
  // Both maps count back from the last rental, not from today, so the display has to move them by
  // the two days since then: 0, 2 and 6 become 2, 4 and 8.
  f.SetRentalMap30((1u << 0) | (1u << 2) | (1u << 6) | (1u << 20) | (1u << 29));
  f.lastRental = "09:1513/12/2026";  // two days ago: bit 6 is now 8 days old
  f.cost = 9.5f;
  f.totalRevenue = 123.456f;
  f.rentalCount = 31;
  f.onLoanTo = 77;
  f.dueBack = "18:0017/12/2026";
  f.lastRenters[0] = 1;
  f.lastRenters[1] = 2;
  FilmRecord odd = Film(20, "ODD");
  // Stamps that cannot be read as dates must not be lost: the display shows this text as it is
  // stored, and for the next one still separates the time from the rest.
  odd.datePurchased = "SOMETIME";
  odd.lastRental = "09:05XX/12/2026";
  odd.dueBack.Clear();
  // Item 20 lies before item 12 in the file, so going on from 12 to 20 shows that "next" follows
  // the numbers and not the slots.
  Open({odd, f});
  shop().currentFilm = f;
  t.ui.ExpectForm("FilmDisplay").Answer([](ui::Form& form) {
    EXPECT_EQ(form.caption, "FILM");
    EXPECT_EQ(form["number"].text, "12");
    EXPECT_EQ(form["band"].text, "1");
    EXPECT_EQ(form["purchased"].text, *store::ReadableBareDate("01/01/2026"));
    EXPECT_EQ(form["cost"].text, "9.50");
    EXPECT_EQ(form["revenue"].text, "123.46");
    EXPECT_EQ(form["rentals"].text, "31");
    EXPECT_EQ(form["lastRental"].text, "09:15 " + *store::ReadableDate("09:1513/12/2026"));
    EXPECT_EQ(form["onLoanTo"].text, "77");
    EXPECT_EQ(form["returnDate"].text, *store::ReadableDate("18:0017/12/2026"));
    EXPECT_EQ(form["renter1"].text, "1");
    // The third place holds the latest renter, the 77 that RentedToday put there.
    EXPECT_EQ(form["renter3"].text, "77");
    EXPECT_EQ(form["last7"].text, "2");   // days 2 and 4 before today
    EXPECT_EQ(form["last30"].text, "4");  // 2, 4, 8 and 22 days before today; 31 is too old
    EXPECT_TRUE(form["title"].readOnly);
    return "next";
  });
  t.ui.ExpectForm("FilmDisplay").Answer([this](ui::Form& form) {
    EXPECT_EQ(form["number"].text, "20");
    EXPECT_EQ(form["purchased"].text, "SOMETIME");
    EXPECT_EQ(form["lastRental"].text, "09:05   XX/12/2026");  // as the MEMBER display shows it
    // Shorter than a stamp: as stored.
    store::FilmRecord shortStamp = shop().currentFilm;
    shortStamp.lastRental = "12:00";
    EXPECT_EQ(catalogue::FormatFilm(shortStamp, shop().clock.Now()).lastRental, "12:00");
    EXPECT_EQ(form["returnDate"].text, "");
    EXPECT_EQ(form["onLoanTo"].text, "0");
    return "next";  // the last item: the display closes
  });
  catalogue::ShowFilm(shop());
  // The display moves currentFilm along with it and leaves it on the last item shown.
  EXPECT_EQ(shop().currentFilm.number, 20);
}

}  // namespace
}  // namespace kv::test
