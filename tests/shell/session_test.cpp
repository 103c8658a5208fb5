/*
 * Follows a session from start to shut-down: locking the data directory, checking the desktop,
 * opening or creating the shop, then closing it. Most tests change the files of a temporary shop
 * first, write them, and only then open the session, because opening reads from disk. What
 * happened is judged by the files left behind, the log text and the lines on the message panel.
 * The service test and the last two cover what runs beside the shop: the client service, the tips
 * and the clock.
 */
#include "shell/session.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "shell/conveniences.h"
#include "shell/desktop.h"
#include "shell_fixture.h"
#include "store/record_files.h"

namespace kv::test {
namespace {

TEST(Startup, DirectoryLockRefusesASecondCopy) {
  using Refusal = shell::DirectoryLock::Refusal;
  TempShop dir;
  auto first = shell::DirectoryLock::Acquire(dir.dir());
  ASSERT_TRUE(first);
  // Set to the other reason beforehand, so that the check below proves Acquire filled it in.
  Refusal why = Refusal::NotWritable;
  EXPECT_FALSE(shell::DirectoryLock::Acquire(dir.dir(), &why));
  EXPECT_EQ(why, Refusal::InUse);
  // Giving up the first lock frees the directory; without this the next Acquire would be refused
  // like the second.
  first.reset();
  EXPECT_TRUE(shell::DirectoryLock::Acquire(dir.dir()));
}

TEST(Startup, ADirectoryThatCannotBeWrittenIsNoSecondCopy) {
  using Refusal = shell::DirectoryLock::Refusal;
  TempShop dir;
  // sysfs takes no new files, not even from root.
  for (const std::filesystem::path& where :
       {dir.dir() / "missing", std::filesystem::path("/sys")}) {
    // Systems without sysfs have no such directory, so this case is left out there.
    if (where == "/sys" && !std::filesystem::is_directory(where)) continue;
    Refusal why = Refusal::InUse;
    EXPECT_FALSE(shell::DirectoryLock::Acquire(where, &why)) << where;
    EXPECT_EQ(why, Refusal::NotWritable) << where;
    EXPECT_EQ(shell::DirectoryLock::RefusalText(why, where),
              "The data directory " + where.string() + " cannot be written to");
  }
}

TEST(Startup, DesktopWidthAndPlacement) {
  ScriptedUi ui;
  ui.ExpectMessage("Program requires desktop of at least 800 by 600", "Problem");
  EXPECT_FALSE(shell::CheckDesktopWidth(ui, 799));
  EXPECT_TRUE(shell::CheckDesktopWidth(ui, 800));
  // At 1000 by 800 the position is half of what an 800 by 600 window leaves over: (1000 - 800) / 2
  // = 100 and (800 - 600) / 2 = 100. At 809 by 700 both coordinates are 0, although half the spare
  // height would be 50.
  EXPECT_EQ(shell::MainWindowPosition(809, 700).x, 0);
  EXPECT_EQ(shell::MainWindowPosition(809, 700).y, 0);
  EXPECT_EQ(shell::MainWindowPosition(1000, 800).x, 100);
  EXPECT_EQ(shell::MainWindowPosition(1000, 800).y, 100);
}

TEST(Startup, OpeningWritesConfigLogAndPanelLines) {
  SessionShop s;
  // The deleted film keeps its slot, which is why the panel reports three film records with one
  // deleted.
  s.files.films = {Film(1, "ALIEN"), DeletedFilm(), Film(2, "BRAZIL")};
  s.files.films[0].onLoanTo = 5;
  // Time and date are stored with nothing between them: 20:00, then 14/12/2026. The shop is opened
  // on the 15th at 10:30, so this loan is the one counted as overdue.
  s.files.films[0].dueBack = "20:0014/12/2026";  // due yesterday
  s.files.members = {Member(5, "SMITH")};
  s.files.members[0].transactionOpen = 1;
  s.files.Write();
  // Has to come after Write, so that opening finds the reservation file missing, reports a new one
  // and creates it.
  std::filesystem::remove(s.files.dir() / "resn.dat");
  s.files.ui.ExpectMessage("New", "Reservation file");
  ASSERT_TRUE(s.Open());

  // ReadConfig looks at the file on disk, while the next line looks at the record in memory. The
  // two differ because the currency symbol passed to Open is taken after the save.
  EXPECT_EQ(s.files.ReadConfig().currencySet, 0);  // saved before the currency is taken
  EXPECT_EQ(s.shop->config.currencySymbol.View(), "$");
  EXPECT_NE(s.files.ReadFile("bun4.dat").find("\r\n10:30 15/12/2026  Switched on.\r\n"),
            std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(s.files.dir() / "resn.dat"));
  const std::vector<std::string> expected = {"Session start:",
                                             "10:30 Tue Dec 15 2026",
                                             "  ",
                                             "Display mode: True color",
                                             "  ",
                                             "Film records: 3 (1 deleted)",
                                             "  ",
                                             "Member records: 1",
                                             "  ",
                                             "Stock records: 1 (1 deleted)",
                                             "  ",
                                             "Return deadline: 20:00",
                                             "  ",
                                             "Active members: 1",
                                             "  ",
                                             "Active films: 1",
                                             "  ",
                                             "Overdue: 1",
                                             "  "};
  EXPECT_EQ(s.files.ui.PanelLines(), expected);
}

TEST(Startup, NewShopOfferedInAnEmptyDirectory) {
  {
    SessionShop s;
    // The fixture's constructor has already written a shop, so its files are removed to make the
    // directory count as empty.
    for (const char* f : {"film.dat", "member.dat", "mans.dat", "kv.cfg", "resn.dat"})
      std::filesystem::remove(s.files.dir() / f);
    s.Make();
    s.files.ui
        .ExpectAsk("There is no shop in " + s.files.dir().string() +
                       ". Create a new shop in this directory?",
                   "New shop")
        .Reply(ui::Answer::Yes);
    ASSERT_TRUE(s.session->OpenMainWindow({}));
    EXPECT_EQ(s.shop->films.slotCount, 1);
    EXPECT_EQ(s.shop->films.liveCount, 0);
    EXPECT_EQ(s.shop->config.OperatorName(1), "Administrator");
    EXPECT_EQ(s.files.ReadFile("ADDRESS.VT").size(), 294u);
    EXPECT_EQ(s.files.ReadFile("resn.dat").size(), 30u * 12932u);
  }
  {
    SessionShop s;
    // The reservation file stays behind this time and the offer still comes, so that file alone
    // does not count as a shop.
    for (const char* f : {"film.dat", "member.dat", "mans.dat", "kv.cfg"})
      std::filesystem::remove(s.files.dir() / f);
    s.Make();
    s.files.ui
        .ExpectAsk("There is no shop in " + s.files.dir().string() +
                   ". Create a new shop in this directory?")
        .Reply(ui::Answer::No);
    s.files.ui.ExpectMessage("Unable to open film.dat in Opendata", "Fatal error");
    EXPECT_FALSE(s.session->OpenMainWindow({}));
    EXPECT_TRUE(s.session->startFailed());
    s.session->Shutdown();  // nothing is written after a failed start
    EXPECT_FALSE(std::filesystem::exists(s.files.dir() / "kv.cfg"));
  }
  {
    // Some files present: no offer, Opendata's own message.
    SessionShop s;
    std::filesystem::remove(s.files.dir() / "member.dat");
    s.Make();
    s.files.ui.ExpectMessage("Data file member.dat not present in Opendata.", "Fatal error");
    EXPECT_FALSE(s.session->OpenMainWindow({}));
  }
}

TEST(Shutdown, ExitPrintsLogThenWritesConfigHeadingAndSwitchedOff) {
  SessionShop s;
  ASSERT_TRUE(s.Open());
  s.files.ui.ExpectForm("KAVENDO LOGON").Answer(LogonAs(2, ""));
  s.session->LogonLoop();
  s.shop->heading.lines[0] = "CORNER VIDEO";

  std::string logWhenPrinted;
  int statusPrints = 0;
  // Recorders stand in for the printing operations. The log is read at the moment of printing,
  // which shows that it is printed before the closing entry is added.
  s.session->commands().Register(
      cmd::kPrintLogForToday, [&](store::Shop&) { logWhenPrinted = s.files.ReadFile("bun4.dat"); });
  s.session->commands().Register(cmd::kPrintStatusReport, [&](store::Shop&) { ++statusPrints; });
  s.files.clock.Set(2026, 12, 15, 18, 45);
  // This command prints and asks the front end to exit, but closes nothing itself; the closing
  // entry and the saved files come from the Shutdown call that follows.
  s.session->Run(cmd::kExitPrintStatusAndLog);
  EXPECT_EQ(s.exitRequests, 1);
  EXPECT_EQ(statusPrints, 1);
  EXPECT_EQ(logWhenPrinted.find("Switched off."), std::string::npos);
  EXPECT_TRUE(s.session->Shutdown());
  EXPECT_TRUE(s.session->Shutdown());  // once only

  const auto c = s.files.ReadConfig();
  // Counters 0 to 4 hold the closing time as minute, hour, day, month and year, here 18:45 on
  // 15/12/2026.
  EXPECT_EQ(c.counters[0], 45);
  EXPECT_EQ(c.counters[1], 18);
  EXPECT_EQ(c.counters[2], 15);
  EXPECT_EQ(c.counters[3], 12);
  EXPECT_EQ(c.counters[4], 2026);
  EXPECT_EQ(c.currentOperator, 2);
  // The heading line is 12 characters followed by a zero byte. The length 13 has to be given, or
  // the string would end at that zero.
  EXPECT_EQ(s.files.ReadFile("ADDRESS.VT").substr(0, 13), std::string("CORNER VIDEO\0", 13));
  const std::string log = s.files.ReadFile("bun4.dat");
  const std::string tail = "\r\n18:45 15/12/2026  Switched off.\r\nOperator: 2, Manager\r\n";
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

TEST(Shutdown, AHeadingThatCannotBeWrittenIsLoggedAndFailsTheShutdown) {
  SessionShop s;
  // A directory in the way: ADDRESS.VT can be neither read nor replaced.
  std::filesystem::create_directories(s.files.dir() / "ADDRESS.VT" / "kept");
  // Opening still succeeds when the heading cannot be read; the trouble is only reported when it
  // has to be written.
  ASSERT_TRUE(s.Open());
  EXPECT_FALSE(s.session->Shutdown());
  const std::string log = s.files.ReadFile("bun4.dat");
  const std::size_t failure = log.find("  Unable to write ADDRESS.VT.\r\n");
  ASSERT_NE(failure, std::string::npos);
  // The search starts at the failure entry, so this also checks the order: the failure is logged
  // first, and the shut-down still carries on to its last entry.
  EXPECT_NE(log.find("  Switched off.\r\n", failure), std::string::npos);
}

// A client-terminal service that records its life.
struct FakeService : shell::ClientService {
  bool ok;
  // Points to a counter owned by the test, so the count can still be read after the session has
  // destroyed the service.
  int* stops;
  FakeService(bool ok, int* stops) : ok(ok), stops(stops) {}
  bool Start(store::Shop&) override { return ok; }
  void Stop() override { ++*stops; }
};

TEST(Startup, ClientServiceRegistration) {
  // Declared outside the loop because the service may still be stopped while a pass's shop is
  // being torn down, and the pointer must be valid then.
  int stops = 0;
  for (bool serverOff : {false, true}) {
    SessionShop s;
    if (serverOff) s.files.config.Option(store::option::kServerOff) = 2;
    s.files.Write();
    ASSERT_TRUE(s.Open());
    const auto before = s.files.ui.PanelLines().size();
    EXPECT_TRUE(s.session->StartClientService());  // nothing registered: nothing runs
    EXPECT_EQ(s.files.ui.PanelLines().size(), before);
    s.session->SetClientServiceFactory([&] { return std::make_unique<FakeService>(true, &stops); });
    EXPECT_TRUE(s.session->StartClientService());
    const auto lines = s.files.ui.PanelLines();
    if (serverOff) {
      EXPECT_EQ(lines.size(), before);
    } else {
      ASSERT_EQ(lines.size(), before + 2);
      EXPECT_EQ(lines[before], "Server service initialized.");
    }
  }
  // Only the pass with the server on started a service. No test line stops it, so the one stop
  // comes from the session going away at the end of that pass.
  EXPECT_EQ(stops, 1);
}

TEST(Conveniences, TipsWrapAndCloseStoresTheBox) {
  SessionShop s;
  store::Shop& shop = s.Make();
  // Tip 21 is the last one. It is shown first, "next" wraps round to tip 0, and closing leaves 1
  // as the tip for the following time.
  shop.config.Counter(store::counters::kNextTip) = 21;
  shop.config.Counter(store::counters::kTipsAtStart) = 2;
  s.files.ui.ExpectForm("TIP OF THE DAY").Answer([](ui::Form& f) {
    EXPECT_EQ(f["tip"].text, shell::Tips()[21]);
    EXPECT_TRUE(f["showAtStart"].checked);
    return std::string("next");
  });
  // A second expectation for the same command, because "next" brings the dialog up again with
  // another tip.
  s.files.ui.ExpectForm("TIP OF THE DAY").Answer([](ui::Form& f) {
    EXPECT_EQ(f["tip"].text, shell::Tips()[0]);
    return std::string("close");
  });
  s.session->Run(cmd::kTipOfTheDay);
  EXPECT_EQ(shop.config.Counter(store::counters::kNextTip), 1);
  // Closing stores 0 for a ticked box and 2 for an unticked one, whatever the counter held before.
  EXPECT_EQ(shop.config.Counter(store::counters::kTipsAtStart), 0);
  // The blank at the end belongs to the tip's text, so trimming the tips would fail here.
  EXPECT_EQ(shell::Tips()[17].back(), ' ');

  s.files.ui.ExpectForm("TIP OF THE DAY").Answer([](ui::Form& f) {
    f["showAtStart"].checked = false;
    return std::string("close");
  });
  s.session->Run(cmd::kTipOfTheDay);
  EXPECT_EQ(shop.config.Counter(store::counters::kTipsAtStart), 2);
}

TEST(Conveniences, ClockDrawsOnlyWhenShown) {
  store::ConfigRecord c{};
  RecordingCanvas canvas({500, 400});
  // The hands remember what was last drawn, so the same object has to be passed to each tick. That
  // is how the repeated 10:30 draws nothing.
  shell::ClockHands hands;
  ui::LocalTime t{2026, 12, 15, 10, 30};
  EXPECT_TRUE(shell::ClockTick(hands, canvas, {500, 400}, t, c));
  EXPECT_EQ(canvas.lines, 8);  // two hands of four strokes
  EXPECT_FALSE(shell::ClockTick(hands, canvas, {500, 400}, t, c));
  t.minute = 31;
  EXPECT_TRUE(shell::ClockTick(hands, canvas, {500, 400}, t, c));
  EXPECT_EQ(canvas.lines, 24);  // old hands over in white, new in black
  c.Option(store::option::kClockDisplay) = 2;
  // The minute moves on as well, so that the display option alone can be what stops the drawing.
  t.minute = 32;
  EXPECT_FALSE(shell::ClockTick(hands, canvas, {500, 400}, t, c));
  EXPECT_EQ(canvas.lines, 24);
}

}  // namespace
}  // namespace kv::test
