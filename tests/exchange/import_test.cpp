#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "exchange/exchange_fixture.h"
#include "exchange/import_format.h"
#include "store/commit.h"
#include "support/crash_runs.h"
#include "ui/char_set.h"

namespace kv::exchange {
namespace {

// One line through the film map, column by column as the file gives them.
TEST(ImportLine, FilmRules) {
  const ImportColumnMap map = DefaultColumnMap(ImportKind::Films, 11);
  const std::string fifty(50, 'x');
  struct Case {
    std::string line;
    bool valid;
    std::int64_t number;
    std::string title, category;
    int band;
    float cost;
    int rentals;
  };
  const Case cases[] = {
      {"Number,Title,Category", false, 0, "TITLE", "CAT", 1, 0, 0},  // a heading line
      {"12," + fifty + ",dra", true, 12, std::string(35, 'X'), "DRA", 1, 0, 0},
      {"3,Jaws,act,15,sup,vhs,9,01/02/2026,0,-4,Roy", true, 3, "JAWS", "ACT", 1, 0, 0},
      {"4,Jaws,act,15,sup,vhs,8,01/02/2026,-2,6,Roy", true, 4, "JAWS", "ACT", 8, 0, 6},
      {"5,Jaws,,,,,2,,12.75", true, 5, "JAWS", "", 2, 12.75f, 0},
      {"6,J,act", false, 6, "J", "ACT", 1, 0, 0},                 // one-character title
      {"7,Up\r", true, 7, "UP", "", 1, 0, 0},                     // CR ends the last text
      {"8,Up", true, 8, "UP", "", 1, 0, 0},                       // LF alone: the line's end
      {std::string("9,A\0B,x", 7), false, 9, "A", "X", 1, 0, 0},  // a NUL ends a text
      {"0,Zero", false, 0, "ZERO", "", 1, 0, 0},
      {"100000000000000001,Too big", false, 100000000000000001, "TOO BIG", "", 1, 0, 0},
      {"99999999999999999999999,Huge", false, INT64_MAX, "HUGE", "", 1, 0, 0},
      {"  +10xyz,Ok", true, 10, "OK", "", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    store::FilmRecord f;
    EXPECT_EQ(ReadFilmLine(c.line, map, f), c.valid);
    EXPECT_EQ(f.number, c.number);
    EXPECT_EQ(f.title.View(), c.title);
    EXPECT_EQ(f.category.View(), c.category);
    EXPECT_EQ(f.chargeBand, c.band);
    EXPECT_EQ(f.cost, c.cost);
    EXPECT_EQ(f.rentalCount, c.rentals);
    EXPECT_EQ(f.lastRental.View(), "NEW");
  }
}

TEST(ImportLine, MemberRulesAndUnmappedFields) {
  ImportColumnMap map = DefaultColumnMap(ImportKind::Members, 17);
  map[14] = 0;  // join date not imported
  store::MemberRecord m;
  ASSERT_TRUE(ReadMemberLine(
      "21,mrs,ann,o'neil,1 high st,town,shire,ab1 2cd,0123,good,4111,1/2/1980,dl1,soc,"
      "1/1/2000,-3,0",
      map, m));
  EXPECT_EQ(m.number, 21);
  EXPECT_EQ(m.title.View(), "MRS");
  EXPECT_EQ(m.lastName.View(), "O'NEIL");
  EXPECT_EQ(m.postCode.View(), "AB1 2CD");
  EXPECT_EQ(m.dateOfBirth.View(), "1/2/1980");
  EXPECT_EQ(m.joinDate.View(), "");
  EXPECT_EQ(m.totalRented, 0);
  EXPECT_EQ(m.category, 1);
  EXPECT_EQ(m.lastUsed.View(), "");
  EXPECT_FALSE(ReadMemberLine("22,mr,a,b", map, m));  // last name of one character
}

// A map need not follow the file's order: a column to the left, or one taken twice, is found
// again from the line's start; a column the line lacks supplies nothing.
TEST(ImportLine, MapInAnyColumnOrder) {
  ImportColumnMap map(11, 0);
  map[0] = 3;   // number
  map[1] = 1;   // title
  map[2] = 4;   // category
  map[4] = 1;   // supplier, the title's column again
  map[5] = 2;   // format
  map[10] = 9;  // actor: beyond this line
  store::FilmRecord f;
  ASSERT_TRUE(ReadFilmLine("Jaws,vhs,42,act", map, f));
  EXPECT_EQ(f.number, 42);
  EXPECT_EQ(f.title.View(), "JAWS");
  EXPECT_EQ(f.category.View(), "ACT");
  EXPECT_EQ(f.supplier.View(), "JAW");
  EXPECT_EQ(f.format.View(), "VHS");
  EXPECT_EQ(f.actor1.View(), "");
}

TEST(ImportShape, CommasOfTheFirstLineAndLineFeedsAcrossBlocks) {
  ImportShapeCounter counter;
  counter.Feed("a,b");
  counter.Feed(",c\r\n1,2\n");
  counter.Feed("3");
  EXPECT_EQ(counter.Result().columns, 3);
  EXPECT_EQ(counter.Result().records, 2);
  EXPECT_EQ(DefaultColumnMap(ImportKind::Films, 3),
            (ImportColumnMap{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
}

class ImportTest : public ExchangeTest {
 protected:
  // The dialogue up to the map dialog for a file already written.
  void StartImport(const std::string& kind, const std::string& file, const std::string& shape) {
    t.ui.ExpectPrompt("Enter 1 to import films, 2 to import members").WithProposed("1").Reply(kind);
    t.ui.ExpectFile("Open").Reply(Path(file));
    t.ui.ExpectAsk(shape, "File import").Reply(ui::Answer::Ok);
    t.ui.ExpectAsk("All existing data will be lost.", "Warning").Reply(ui::Answer::Ok);
  }
};

TEST_F(ImportTest, FilmFileReplacedIndexRebuiltAndDuplicateReported) {
  t.WriteFile("in.txt",
              "Number,Title,Category\r\n"
              "20,Zulu,war\r\n" +
                  std::string(5000, 'y') + "\r\n" +  // too long: not a record
                  "7,Seven,dra\r\n"
                  "7,Seven again,dra\n"
                  "9,X,dra\r\n"
                  "trailing text without a line feed");
  StartImport("1", "in.txt", "6 records of 3 fields");
  t.ui.ExpectForm("EXSE04").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Film database");
    EXPECT_EQ(f["column3"].text, "3");
    EXPECT_EQ(f["column4"].text, "0");
    EXPECT_EQ(f["column11"].label, "Actor");
    f["column3"].text = "7";  // beyond the file's columns: not imported
    return "ok";
  });
  t.ui.ExpectMessage("Item 7 duplicated", "Import inconsistancy");
  t.ui.ExpectMessage("Kavendo will now close down", "File import complete");
  {
    // The shop keeps the old film.dat open from here on.
    store::DataLock lock(t.shop().dataMutex);
    store::FilmRecord before;
    ASSERT_TRUE(store::ReadFilmSlot(lock, t.shop(), 0, before));
    t.shop().keptFiles.RecheckEvery(std::chrono::hours(1));
  }
  Import(t.shop());

  EXPECT_EQ(t.ui.lastFileChoice.mode, ui::FileChoice::Mode::Open);
  EXPECT_EQ(t.ui.lastFileChoice.directory, t.dir().string());
  ASSERT_EQ(t.ui.lastFileChoice.filters.size(), 2u);
  EXPECT_EQ(t.ui.lastFileChoice.filters[0].label, "Text files (*.TXT)");
  EXPECT_TRUE(t.shop().closeDownRequested);
  ASSERT_EQ(std::filesystem::file_size(t.dir() / "film.dat"), 3 * sizeof(store::FilmRecord));
  EXPECT_EQ(t.ReadFilm(0).number, 20);
  EXPECT_EQ(t.ReadFilm(0).category.View(), "");
  EXPECT_EQ(t.ReadFilm(2).title.View(), "SEVEN AGAIN");
  store::DataLock lock(t.shop().dataMutex);
  EXPECT_FALSE(store::FindFilmSlot(lock, t.shop(), 1).has_value());
  EXPECT_EQ(store::FindFilmSlot(lock, t.shop(), 20), 0);
  EXPECT_EQ(t.shop().films.liveCount, 3);
  // The new file, not the one kept open before it: read, and written.
  store::FilmRecord seven;
  ASSERT_TRUE(store::ReadFilmSlot(lock, t.shop(), 2, seven));
  EXPECT_EQ(seven.title.View(), "SEVEN AGAIN");
  seven.title = "SEVEN AT LAST";
  ASSERT_TRUE(store::WriteFilmSlot(lock, t.shop(), 2, seven));
  EXPECT_EQ(t.ReadFilm(2).title.View(), "SEVEN AT LAST");
}

// The file is read a megabyte at a time: a line that runs across two reads is one record, and a
// too long one across them is skipped without taking the next line with it.
TEST_F(ImportTest, LinesAcrossReadBlocks) {
  constexpr std::size_t kBlock = 1 << 20;
  std::string text;
  // Lines with number 0, which are not records, up to `end`.
  auto padTo = [&](std::size_t end) {
    while (end - text.size() > 3800) text += "0," + std::string(1897, 'p') + "\n";
    const std::size_t half = (end - text.size()) / 2;
    text += "0," + std::string(half - 3, 'p') + "\n";
    text += "0," + std::string(end - text.size() - 3, 'p') + "\n";
  };
  padTo(kBlock - 11);
  text += "600000,Edge\n";  // its line feed is the second block's first byte
  padTo(2 * kBlock - 1000);
  text += std::string(5000, 'y') + "\n";
  text += "700000,After the long line\n";
  padTo(3 * kBlock - 10);
  text += "800000,Across the block\n";
  ASSERT_EQ(text[kBlock], '\n');
  t.WriteFile("big.txt", text);
  const auto lines = std::count(text.begin(), text.end(), '\n');
  StartImport("1", "big.txt", std::to_string(lines) + " records of 2 fields");
  t.ui.ExpectForm("EXSE04").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectMessage("Kavendo will now close down", "File import complete");
  Import(t.shop());

  ASSERT_EQ(t.shop().films.liveCount, 3);
  EXPECT_EQ(t.ReadFilm(0).number, 600000);
  EXPECT_EQ(t.ReadFilm(0).title.View(), "EDGE");
  EXPECT_EQ(t.ReadFilm(1).number, 700000);
  EXPECT_EQ(t.ReadFilm(1).title.View(), "AFTER THE LONG LINE");
  EXPECT_EQ(t.ReadFilm(2).number, 800000);
  EXPECT_EQ(t.ReadFilm(2).title.View(), "ACROSS THE BLOCK");
}

// The shop's 8-bit file and the same text saved as UTF-8 (with and without the mark) import to
// the same bytes, in the set's capitals, cut to the field in characters; a UTF-8 file with a
// character the set cannot hold, or marked UTF-8 that is not, is refused before anything changes.
TEST_F(ImportTest, EightBitAndUtf8FilesGiveTheSameRecords) {
  const std::string full(29, '\xE9');  // a name field-full of "é"
  const std::string eightBit = "3,m.,jos\xE9,m\xFCller \x80,\xE9t\xE9 \x9C\xDF\r\n4,mme,z,fa" +
                               full + "\xE9\xE9," + full + "\r\n";
  struct Case {
    std::string name, bytes, refusal;
  } cases[] = {
      {"latin.txt", eightBit, ""},
      {"utf8.txt", ui::ToUtf8(eightBit), ""},
      {"marked.txt", std::string(ui::kUtf8Mark) + ui::ToUtf8(eightBit), ""},
      {"arrow.txt", "3,mr,a,b \xE2\x86\x92 c\r\n",
       "The file holds a character that cannot be stored (U+2192 on line 1). Replace it, or save "
       "the file as Western (Windows-1252) text."},
      {"broken.txt", std::string(ui::kUtf8Mark) + "3,mr,a,b\r\n4,mr,a,caf\xE9\r\n",
       "The file is marked as UTF-8 text but is not valid UTF-8 (line 2). Save it again as UTF-8 "
       "or as Western (Windows-1252) text."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.WriteFile(c.name, c.bytes);
    t.shop().closeDownRequested = false;
    if (!c.refusal.empty()) {
      t.ui.ExpectPrompt("Enter 1 to import films, 2 to import members").Reply("2");
      t.ui.ExpectFile("Open").Reply(Path(c.name));
      t.ui.ExpectMessage(c.refusal, "Problem");
      Import(t.shop());
      EXPECT_FALSE(t.shop().closeDownRequested);
      continue;
    }
    StartImport("2", c.name, "2 records of 5 fields");
    t.ui.ExpectForm("EXSE08").Answer([](ui::Form&) { return "ok"; });
    t.ui.ExpectMessage("Kavendo will now close down", "File import complete");
    Import(t.shop());
    ASSERT_TRUE(t.shop().closeDownRequested);
    const store::MemberRecord a = t.ReadMember(0), b = t.ReadMember(1);
    EXPECT_EQ(a.title.View(), "M.");
    EXPECT_EQ(a.firstName.View(), "JOS\xC9");
    EXPECT_EQ(a.lastName.View(), "M\xDCLLER \x80");
    EXPECT_EQ(a.road.View(), "\xC9T\xC9 \x8C\xDF");                // é->É, œ->Œ, ß stays
    EXPECT_EQ(b.lastName.View(), "FA" + std::string(27, '\xC9'));  // 29 characters, 29 bytes
    EXPECT_EQ(b.road.View(), std::string(29, '\xC9'));
  }
}

TEST_F(ImportTest, RefusalsLeaveTheOldFileAsItWas) {
  const std::string oldFilms = t.ReadFile("film.dat");
  // No line feed at all.
  t.WriteFile("one.txt", "1,Alien");
  t.ui.ExpectPrompt("Enter 1 to import films, 2 to import members").Reply("1");
  t.ui.ExpectFile("Open").Reply(Path("one.txt"));
  t.ui.ExpectMessage("Non recognised format", "Problem");
  Import(t.shop());
  // An empty file.
  t.WriteFile("empty.txt", "");
  t.ui.ExpectPrompt("Enter 1 to import films, 2 to import members").Reply("1");
  t.ui.ExpectFile("Open").Reply(Path("empty.txt"));
  t.ui.ExpectAsk("File has no content", "Problem").Reply(ui::Answer::Ok);
  Import(t.shop());
  // A file that is not there, a kind that is neither, and Cancel at the warning.
  t.ui.ExpectPrompt("Enter 1 to import films, 2 to import members").Reply("1");
  t.ui.ExpectFile("Open").Reply(Path("missing.txt"));
  t.ui.ExpectMessage("File not present.", "Fatal error");
  Import(t.shop());
  t.ui.ExpectPrompt("Enter 1 to import films, 2 to import members").Reply("3");
  Import(t.shop());
  t.WriteFile("ok.txt", "1,Alien\r\n");
  t.ui.ExpectPrompt("Enter 1 to import films, 2 to import members").Reply("1");
  t.ui.ExpectFile("Open").Reply(Path("ok.txt"));
  t.ui.ExpectAsk("1 records of 2 fields", "File import").Reply(ui::Answer::Ok);
  t.ui.ExpectAsk("All existing data will be lost.", "Warning").Cancel();
  Import(t.shop());
  // The number not mapped: nothing changes, silently.
  StartImport("1", "ok.txt", "1 records of 2 fields");
  t.ui.ExpectForm("EXSE04").Answer([](ui::Form& f) {
    f["column1"].text = "0";
    return "ok";
  });
  Import(t.shop());
  // The new file cannot be made beside the old one.
  std::filesystem::create_directory(t.dir() / ".film.dat.tmp");
  StartImport("1", "ok.txt", "1 records of 2 fields");
  t.ui.ExpectForm("EXSE04").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectMessage("Unable to open film.dat", "Problem");
  Import(t.shop());

  EXPECT_EQ(t.ReadFile("film.dat"), oldFilms);
  EXPECT_FALSE(t.shop().closeDownRequested);
}

TEST_F(ImportTest, NoValidLineLeavesAFileTheShopCanStartWith) {
  t.WriteFile("bad.txt", "Number,Title\r\n");
  StartImport("2", "bad.txt", "1 records of 2 fields");
  t.ui.ExpectForm("EXSE08").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectMessage("Kavendo will now close down", "File import complete");
  Import(t.shop());
  ASSERT_EQ(std::filesystem::file_size(t.dir() / "member.dat"), sizeof(store::MemberRecord));
  EXPECT_EQ(t.ReadMember(0).number, -1);
  EXPECT_TRUE(t.OpenAsIs());
}

TEST_F(ImportTest, ExportedFilmsImportBackToTheSameFields) {
  t.ui.ExpectForm("EXPORT").Answer([](ui::Form& f) {
    f["finish"].text = "100";
    return "ok";
  });
  t.ui.ExpectPrompt("Enter the film file path/name:").Reply(Path("films.txt"));
  t.ui.ExpectForm("EXSE00").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectMessage("Complete.", "File export");
  Export(t.shop(), memory);

  StartImport("1", "films.txt", "3 records of 10 fields");
  t.ui.ExpectForm("EXSE04").Answer([](ui::Form&) { return "ok"; });
  t.ui.ExpectMessage("Kavendo will now close down", "File import complete");
  Import(t.shop());

  for (std::int64_t slot = 0; slot < 3; ++slot) {
    const store::FilmRecord was = t.films[static_cast<std::size_t>(slot)];
    const store::FilmRecord now = t.ReadFilm(slot);
    SCOPED_TRACE(slot);
    EXPECT_EQ(now.number, was.number);
    // The import writes capitals; the shop's own texts are typed in capitals already.
    EXPECT_EQ(now.title.View(), was.title.View());
    EXPECT_EQ(now.rating.View(), was.rating.View());
    EXPECT_EQ(now.supplier.View(), was.supplier.View());
    EXPECT_EQ(now.format.View(), was.format.View());
    EXPECT_EQ(now.chargeBand, was.chargeBand);
    EXPECT_EQ(now.datePurchased.View(), was.datePurchased.View());
    EXPECT_EQ(now.cost, was.cost);
    EXPECT_EQ(now.rentalCount, was.rentalCount);
  }
  EXPECT_EQ(t.ReadFilm(0).category.View(), "DRA");
  EXPECT_EQ(t.ReadFilm(1).category.View(), "DRA");  // "dra" comes back in capitals
}

// A commit still in the journal, then the films imported; cut at any write or sync of the import
// and opened again: film.dat is the imported file, or the old one with the commit, and never the
// imported file with the old commit's image put back over it.
TEST(ImportCrash, TheImportedFileAtEveryCut) {
  auto open = [](test::TempShop& t) {
    t.films = {test::Film(1, "ALIEN"), test::Film(2, "BRAVE")};
    ASSERT_TRUE(t.Open());
    t.WriteFile("in.txt", "20,Zulu\r\n30,Yankee\r\n");
    store::DataLock lock(t.shop().dataMutex);
    store::Commit commit(t.shop());
    commit.Film(0, test::Film(1, "ALIENS"));
    ASSERT_EQ(commit.Apply(lock), store::CommitResult::Committed);
  };
  auto import = [](test::TempShop& t) {
    t.ui.TakeAnyMessage();
    t.ui.ExpectPrompt("Enter 1 to import films, 2 to import members").Reply("1");
    t.ui.ExpectFile("Open").Reply((t.dir() / "in.txt").string());
    t.ui.ExpectAsk("2 records of 2 fields", "File import").Reply(ui::Answer::Ok);
    t.ui.ExpectAsk("All existing data will be lost.", "Warning").Reply(ui::Answer::Ok);
    t.ui.ExpectForm("EXSE04").Answer([](ui::Form&) { return "ok"; });
    Import(t.shop());
    t.ui.Forget();
    return t.shop().closeDownRequested;
  };
  auto expectOneOrTheOther = [](test::TempShop& t, const test::CutRun& run) {
    const store::FilmRecord first = t.ReadFilm(0), second = t.ReadFilm(1);
    const bool imported = first.number == 20;
    if (run.acknowledged) {
      EXPECT_TRUE(imported) << "reported complete, then lost";
    }
    EXPECT_EQ(first.title.View(), imported ? "ZULU" : "ALIENS");
    EXPECT_EQ(second.number, imported ? 30 : 2);
    EXPECT_EQ(t.ReadFile("film.dat").size(), 2 * sizeof(store::FilmRecord));
  };
  test::CutRun clean;
  {
    test::TempShop t;
    clean = test::RunWithCut(t, test::Cut::FailWrite, 0, open, import);
    ASSERT_TRUE(clean.acknowledged);
    expectOneOrTheOther(t, clean);
  }
  test::ForEveryCut(clean, [&](test::Cut cut, int n) {
    test::TempShop t;
    expectOneOrTheOther(t, test::RunWithCut(t, cut, n, open, import));
  });
}

}  // namespace
}  // namespace kv::exchange
