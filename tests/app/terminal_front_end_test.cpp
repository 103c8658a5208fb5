// The terminal's front end: where it finds the main PC, what it remembers, and a main window
// that offers only what a terminal can do.
#include "terminal_front_end.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <set>
#include <vector>

#include "commands/command_numbers.h"
#include "main_window.h"
#include "qt_text.h"
#include "support/temp_shop.h"

namespace kv::app {
namespace {

// Each test gets its own directory, so the settings file starts out absent and the user's own
// settings are not touched. QSettings objects opened on the same file within one process see each
// other's changes.
class TerminalFrontEndTest : public ::testing::Test {
 protected:
  QSettings Settings() const {
    return QSettings(dir.filePath("terminal.conf"), QSettings::IniFormat);
  }
  QTemporaryDir dir;
};

TEST_F(TerminalFrontEndTest, TheMainPcIsNamedOnceAndRemembered) {
  const QString shopDir = dir.path();
  // A bare host gets port 4270, a given port is kept, and 99999 is refused because it is above
  // 65535. A local shop directory is an alternative to a server, so naming both is a problem too.
  struct Case {
    QString server, local;
    std::string address;  // empty: a problem
    std::string problemHas;
  } cases[] = {
      {"", "", "", "no main PC is set"},
      {"till.example", "", "till.example:4270", ""},
      {"10.0.0.2:5000", "", "10.0.0.2:5000", ""},
      {"10.0.0.2:99999", "", "", "HOST[:PORT]"},
      {"", shopDir, FromQt(shopDir) + "/rpct", ""},
      {"", dir.filePath("missing"), "", "is not a directory"},
      {"10.0.0.2", shopDir, "", "not both"},
  };
  for (const Case& c : cases) {
    // Nothing may be remembered here, or the first case would find an address instead of the
    // problem it expects.
    QSettings none = Settings();
    none.clear();
    const ServerChoice choice = ChooseServer(c.server, c.local, none);
    if (c.address.empty()) {
      EXPECT_FALSE(choice.address) << FromQt(c.server) << FromQt(c.local);
      EXPECT_NE(choice.problem.find(c.problemHas), std::string::npos) << choice.problem;
    } else {
      // Stops the test when there is no address, since the next line dereferences it.
      ASSERT_TRUE(choice.address) << choice.problem;
      EXPECT_EQ(choice.address->Text(), c.address);
    }
  }

  // Remembered, the next start needs no argument; a new argument wins and is remembered next.
  {
    QSettings s = Settings();
    RememberServer(*ChooseServer("10.0.0.2:5000", "", s).address, s);
  }
  QSettings s = Settings();
  EXPECT_EQ(ChooseServer("", "", s).address->Text(), "10.0.0.2:5000");
  // The directory given as an argument now replaces the server remembered above.
  RememberServer(*ChooseServer("", shopDir, s).address, s);
  EXPECT_EQ(ChooseServer("", "", Settings()).address->Text(), FromQt(shopDir) + "/rpct");
  // The argument wins for this call although a directory is remembered.
  EXPECT_EQ(ChooseServer("other:1", "", Settings()).address->Text(), "other:1");
}

TEST_F(TerminalFrontEndTest, ThePrinterSettingsAreTheTerminalsOwn) {
  {
    QSettings s = Settings();
    // A key that is not the printer's goes into the same file. The whole result is compared below,
    // so the test fails if loading brings it along.
    s.setValue("server", "10.0.0.2:5000");
    SaveTerminalPrinter({{"tillPort", "3"}, {"printerName", "Till printer"}}, s);
  }
  EXPECT_EQ(LoadTerminalPrinter(Settings()),
            (shell::TerminalPrinter{{"tillPort", "3"}, {"printerName", "Till printer"}}));
}

TEST_F(TerminalFrontEndTest, TheWindowOffersOnlyWhatTheTerminalCan) {
  test::TempShop shop;
  ASSERT_TRUE(shop.Open());
  shell::MessagePanel panel;
  const std::set<int> offered = {cmd::kRent,       cmd::kReturn,    cmd::kFindFilm,
                                 cmd::kLogOff,     cmd::kExit,      cmd::kReceipts,
                                 cmd::kFindMember, cmd::kNewMember, cmd::kAmendMemberButton};
  // The window asks this function about a command number to decide whether to offer it. It refers
  // to the set above, which therefore has to outlive the window.
  MainWindow window(shop.shop(), panel, [&](int c) { return offered.count(c) > 0; });
  std::vector<int> ran;
  window.SetRun([&](int c) { ran.push_back(c); });
  window.show();

  QStringList menus;
  for (QAction* m : window.menuBar()->actions()) {
    menus << m->text();
    const auto entries = m->menu()->actions();
    // A menu left with no entries must not be shown at all; stopping here also keeps front() and
    // back() off an empty list.
    ASSERT_FALSE(entries.isEmpty());
    // Leaving out commands must not leave their separators behind, at either end of a menu or two
    // in a row.
    EXPECT_FALSE(entries.front()->isSeparator()) << FromQt(m->text());
    EXPECT_FALSE(entries.back()->isSeparator()) << FromQt(m->text());
    for (int i = 1; i < entries.size(); ++i)
      EXPECT_FALSE(entries[i]->isSeparator() && entries[i - 1]->isSeparator());
    for (QAction* a : entries) {
      if (!a->isSeparator()) {
        EXPECT_TRUE(offered.count(a->data().toInt())) << FromQt(a->text());
      }
    }
  }
  EXPECT_EQ(menus, (QStringList{"&File", "F&ilms", "&Members", "&Utilities"}));
  EXPECT_EQ(window.ActionFor(cmd::kStockSale), nullptr);
  QStringList buttons;
  // A separator has an empty text, so one left in the toolbar would show up in this list as an
  // extra entry.
  for (QAction* a : window.findChild<QToolBar*>("Toolbar")->actions()) buttons << a->text();
  EXPECT_EQ(buttons, (QStringList{"Find film", "Find member", "Log off"}));

  // A key of a command the terminal lacks does nothing; its own keys run.
  QTest::keyClick(window.counterArea(), Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(window.counterArea(), Qt::Key_F12);
  QTest::keyClick(window.counterArea(), Qt::Key_1);
  QTest::keyClick(window.counterArea(), Qt::Key_F2);
  // Four keys were pressed and just two commands may have run, in this order.
  EXPECT_EQ(ran, (std::vector<int>{cmd::kRent, cmd::kFindFilm}));
}

}  // namespace
}  // namespace kv::app
