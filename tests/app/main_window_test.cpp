/*
 * Drives the main window with simulated triggers, keys and clicks, and compares it with the
 * shell's tables of menus, toolbar, keys and big buttons. The fixture opens a temporary shop,
 * builds the window on it and on a message panel, and hands the window a callback that notes each
 * command number instead of running it. Tests then act on the window and read the noted numbers.
 * The test of restricted operators replaces that callback with a real command table, so that
 * access flags take effect. The panel test writes to the message panel directly and watches the
 * scroll bar.
 */
#include "main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "commands/command_numbers.h"
#include "commands/command_table.h"
#include "front_end.h"
#include "panel_widget.h"
#include "qt_text.h"
#include "shell/command_wiring.h"
#include "shell/menu_model.h"
#include "shell/operators.h"
#include "support/temp_shop.h"

namespace kv::app {
namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  // A failed Open is fatal here, and GoogleTest then skips the test body, so no test runs against
  // a missing window.
  void SetUp() override {
    ASSERT_TRUE(shop.Open());
    window = std::make_unique<MainWindow>(shop.shop(), panel);
    window->SetRun([this](int command) { ran.push_back(command); });
    window->show();
  }

  // The window is declared after the shop and the panel it is built on, so it is destroyed before
  // them.
  test::TempShop shop;
  shell::MessagePanel panel;
  std::unique_ptr<MainWindow> window;
  std::vector<int> ran;
};

// A key press as the key table names it.
void Press(QWidget* w, const std::string& name) {
  // Splits off the modifier and maps the rest to a Qt key. "Alt+X" becomes AltModifier with key X;
  // "F12" becomes Key_F1 + 12 - 1.
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  std::string key = name;
  // The modifier is assigned, not combined, so a key name can carry one modifier.
  if (key.rfind("Ctrl+", 0) == 0) mods = Qt::ControlModifier, key = key.substr(5);
  if (key.rfind("Alt+", 0) == 0) mods = Qt::AltModifier, key = key.substr(4);
  Qt::Key code;
  // A bare plus sign is tested first because it is not a letter or digit. The length test in the
  // next branch keeps the plain letter F apart from the function keys.
  if (key == "+")
    code = Qt::Key_Plus;
  else if (key.size() > 1 && key[0] == 'F')
    code = Qt::Key(Qt::Key_F1 + std::stoi(key.substr(1)) - 1);
  else
    code = Qt::Key(key[0]);  // digits and capital letters share their Qt key codes
  QTest::keyClick(w, code, mods);
}

// Walks the model and the real menus side by side, then checks some texts literally, so an error
// shared by the model and the window still shows.
TEST_F(MainWindowTest, MenusCarryTheModelsEntriesAndCommandNumbers) {
  EXPECT_EQ(window->windowTitle(), "Kavendo SC");
  EXPECT_EQ(window->size(), QSize(800, 600));
  EXPECT_EQ(window->statusBar()->findChild<QLabel*>("StatusText")->text(), "Ready");
  const auto menus = window->menuBar()->actions();
  const auto& model = shell::MenuBar();
  // Fatal, because the loop indexes both lists by the same number; the entry count below is
  // asserted for the same reason.
  ASSERT_EQ(menus.size(), static_cast<qsizetype>(model.size()));
  for (std::size_t m = 0; m < model.size(); ++m) {
    EXPECT_EQ(FromQt(menus[m]->text()), model[m].title);
    const auto entries = menus[m]->menu()->actions();
    ASSERT_EQ(entries.size(), static_cast<qsizetype>(model[m].entries.size())) << model[m].title;
    for (std::size_t i = 0; i < model[m].entries.size(); ++i) {
      const shell::MenuEntry& e = model[m].entries[i];
      EXPECT_EQ(entries[i]->isSeparator(), e.separator);
      if (e.separator) continue;
      EXPECT_EQ(entries[i]->data().toInt(), e.command);
      // Access key markers are stripped from both sides, so this compares the wording and the key
      // name. The literal checks further down cover where the marker sits.
      EXPECT_EQ(FromQt(entries[i]->text().remove('&')), [&] {
        std::string plain = e.MenuText();
        std::erase(plain, '&');
        return plain;
      }());
      // Assistive technology reads the entry without its access key's marker.
      const QString name = QAccessible::queryAccessibleInterface(menus[m]->menu())
                               ->child(static_cast<int>(i))
                               ->text(QAccessible::Name);
      EXPECT_FALSE(name.contains('&')) << name.toStdString();
      // An entry can be ticked exactly when the model gives it something to work out its tick
      // from.
      EXPECT_EQ(entries[i]->isCheckable(), static_cast<bool>(e.ticked)) << e.text;
    }
  }
  // A few entries as the clerk reads them; the key name sits after a tab, right-aligned.
  EXPECT_EQ(window->ActionFor(1064)->text(), "Receipts");
  EXPECT_EQ(window->ActionFor(2411)->text(), "New film\tF5");
  EXPECT_EQ(window->ActionFor(1050)->text(), "&Amend\t^A");
  EXPECT_EQ(window->ActionFor(1000)->text(), "E&xit                      Alt+X");
  EXPECT_EQ(window->ActionFor(1063)->text(), "P&assword control\t^P");
  EXPECT_EQ(window->ActionFor(1039)->text(), "Re&nted on a set day");

  // Triggering the action must reach the callback once, with the command number and nothing else.
  window->ActionFor(1050)->trigger();
  EXPECT_EQ(ran, std::vector<int>{1050});
}

TEST_F(MainWindowTest, TitleIsShownExactlyAsTheProgramMakesIt) {
  // A display name apart from the application's name is appended to every title by the platform.
  SetApplicationIdentity();
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
  // The title is built from the shop's current operator, so the number has to be set before
  // WindowTitle is called.
  shop.shop().operatorNumber = 1;
  window->setWindowTitle(ToQt(shell::WindowTitle(shop.shop())));
  EXPECT_EQ(window->windowTitle(), "Kavendo SC    Assoc: 1, Administrator");
}

TEST_F(MainWindowTest, ToolbarButtonsSendTheirCommandsWithTheirTooltips) {
  auto* toolbar = window->findChild<QToolBar*>("Toolbar");
  ASSERT_NE(toolbar, nullptr);
  const auto actions = toolbar->actions();
  // Fatal, since the loop below reads actions 0 to 19.
  ASSERT_EQ(actions.size(), 20);
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(FromQt(actions[k]->toolTip()), shell::Toolbar()[k].tooltip);
    EXPECT_FALSE(actions[k]->icon().isNull());
    actions[k]->trigger();
    // The list is not cleared between buttons, so the last element is the command just sent.
    EXPECT_EQ(ran.back(), shell::Toolbar()[k].command);
  }
  EXPECT_EQ(actions[18]->toolTip(), "Log off (F11)");
}

// The list is emptied before each key and compared with a list of one, so a key that fires twice
// fails just as one that does nothing.
TEST_F(MainWindowTest, EveryKeyOfTheTableReachesItsCommand) {
  QWidget* w = window->counterArea();
  for (const shell::KeyBinding& k : shell::KeyTable()) {
    ran.clear();
    Press(w, k.key);
    EXPECT_EQ(ran, std::vector<int>{k.command}) << k.key;
  }
  ran.clear();
  QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);  // not a key of the window
  QTest::keyClick(w, Qt::Key_F10);
  EXPECT_TRUE(ran.empty());
}

// Focus starts on button 0, so Return runs the first command. Tab moves to 1 and Down adds 2,
// giving 3; Space runs that one, and another Tab wraps round to 0. The recorded commands are
// therefore those of buttons 0 and 3, in that order.
TEST_F(MainWindowTest, BigButtonFocusMovesWithTabAndArrowsAndEnterRunsIt) {
  QWidget* w = window->counterArea();
  const int rent = shell::BigButtons()[0].command, amend = shell::BigButtons()[3].command;
  QTest::keyClick(w, Qt::Key_Return);
  QTest::keyClick(w, Qt::Key_Tab);   // return
  QTest::keyClick(w, Qt::Key_Down);  // amend member
  EXPECT_EQ(window->BigButtonFocus(), 3);
  QTest::keyClick(w, Qt::Key_Space);
  QTest::keyClick(w, Qt::Key_Tab);  // from amend member back to rent
  EXPECT_EQ(window->BigButtonFocus(), 0);
  EXPECT_EQ(ran, (std::vector<int>{rent, amend}));
  // A click runs the button and takes the focus.
  ran.clear();
  QTest::mouseClick(window->bigButton(2), Qt::LeftButton);
  EXPECT_EQ(ran, std::vector<int>{shell::BigButtons()[2].command});
  EXPECT_EQ(window->BigButtonFocus(), 2);
  EXPECT_EQ(window->bigButton(2)->accessibleName(), "New member");
}

TEST_F(MainWindowTest, RestrictedOperatorsFindFlaggedEntriesDisabledAndTheirKeysDoNothing) {
  store::Shop& s = shop.shop();
  int overviews = 0;
  // Keys now go through a command table whose daily overview just raises a counter, so a blocked
  // command shows as a count that stays put.
  commands::CommandTable table = shell::ProgramCommands();
  table.Register(cmd::kDailyOverview, [&](store::Shop&) { ++overviews; });
  window->SetRun([&](int command) { table.Run(s, command); });

  s.operatorNumber = 5;  // flags are 0 in a zero-filled configuration: restricted
  // Menu states are refreshed after each change of operator or flag, before the test reads them.
  window->RefreshMenus();
  EXPECT_FALSE(window->ActionFor(cmd::kDeleteFilm)->isEnabled());
  EXPECT_FALSE(window->ActionFor(cmd::kDailyOverview)->isEnabled());
  EXPECT_FALSE(window->ActionFor(cmd::kImport)->isEnabled());
  EXPECT_FALSE(window->ActionFor(cmd::kOperatorSetup)->isEnabled());
  EXPECT_TRUE(window->ActionFor(cmd::kAmendFilm)->isEnabled());
  Press(window->counterArea(), "F12");
  EXPECT_EQ(overviews, 0);

  // Once password control opens a flag to everyone, the entry and its key work.
  commands::SetFlagValue(s.config, commands::AccessFlag::DeleteFilm, 2);
  // The operator is still 5, so the count going from 0 to 1 below comes from the flags alone.
  commands::SetFlagValue(s.config, commands::AccessFlag::StatusDisplay, 2);
  window->RefreshMenus();
  EXPECT_TRUE(window->ActionFor(cmd::kDeleteFilm)->isEnabled());
  Press(window->counterArea(), "F12");
  EXPECT_EQ(overviews, 1);

  s.operatorNumber = 1;
  // Closing the flag again proves that operator 1 gets the entry by number and not through the
  // flag. Import was not opened at all and is enabled for the same reason.
  commands::SetFlagValue(s.config, commands::AccessFlag::DeleteFilm, 0);
  window->RefreshMenus();
  EXPECT_TRUE(window->ActionFor(cmd::kDeleteFilm)->isEnabled());
  EXPECT_TRUE(window->ActionFor(cmd::kImport)->isEnabled());
}

TEST_F(MainWindowTest, PanelFollowsTheLatestLineUntilTheClerkScrolls) {
  PanelWidget* p = window->panel();
  auto* scroll = p->findChild<QScrollBar*>();
  ASSERT_NE(scroll, nullptr);
  // The range is already 0 to 98 while the panel is empty: one position for each of the 99 lines
  // it can hold.
  EXPECT_EQ(scroll->maximum(), 98);
  for (int i = 0; i < 120; ++i) panel.Add("line " + std::to_string(i));
  QCoreApplication::processEvents();
  EXPECT_EQ(panel.Count(), 99u);
  EXPECT_EQ(scroll->value(), 99 - p->VisibleLines());
  EXPECT_TRUE(p->accessibleDescription().endsWith("line 119"));
  // Stands in for the clerk's scrolling; the position must find its way back into the message
  // panel.
  scroll->setValue(3);
  QCoreApplication::processEvents();
  EXPECT_EQ(panel.TopLine(p->VisibleLines()), 3);
  // One new line gives up the scrolled position and returns the view to the end. The panel was
  // full, so the expected value is the same as before.
  panel.Add("new");
  QCoreApplication::processEvents();
  EXPECT_EQ(scroll->value(), 99 - p->VisibleLines());
}

}  // namespace
}  // namespace kv::app
