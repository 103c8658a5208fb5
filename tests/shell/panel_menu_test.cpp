#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/command_table.h"
#include "shell/command_wiring.h"
#include "shell/menu_model.h"
#include "shell/message_panel.h"
#include "shell/shell_fixture.h"

namespace kv::test {
namespace {

TEST(MessagePanel, HundredthLineDropsTheFirstAndLongLinesAreCut) {
  shell::MessagePanel panel;
  for (int i = 1; i <= 99; ++i) panel.Add("line " + std::to_string(i));
  EXPECT_EQ(panel.Lines().front().text, "line 1");
  panel.Add(std::string(150, 'x'));
  const auto lines = panel.Lines();
  ASSERT_EQ(lines.size(), 99u);
  EXPECT_EQ(lines.front().text, "line 2");
  EXPECT_EQ(lines.back().text, std::string(99, 'x'));
}

TEST(MessagePanel, GreyContinuationsBulletsAndScrolling) {
  const auto marks = shell::MarkPanelLines(
      {"Session start:", "10:30 Tue Dec 15 2026", "  ", "Film 12 deleted", "  ", "  "});
  // first line bulleted; the line after a line without a leading blank is grey
  EXPECT_TRUE(marks[0].bullet);
  EXPECT_FALSE(marks[0].grey);
  EXPECT_TRUE(marks[1].grey);
  EXPECT_FALSE(marks[1].bullet);
  EXPECT_TRUE(marks[2].grey);  // the spacer after a message
  EXPECT_TRUE(marks[3].bullet);
  EXPECT_FALSE(marks[3].grey);
  EXPECT_FALSE(marks[5].bullet);  // a blank line after a spacer

  shell::MessagePanel panel;
  for (int i = 0; i < 30; ++i) panel.Add("l");
  EXPECT_EQ(panel.TopLine(10), 20);  // follows the latest line
  panel.ScrollTo(3);
  EXPECT_EQ(panel.TopLine(10), 3);  // the clerk's position stays...
  panel.Add("new");
  EXPECT_EQ(panel.TopLine(10), 21);  // ...until the next line
}

TEST(MenuModel, EveryEntryKeyAndButtonIsInTheTable) {
  std::set<int> numbers;
  for (const auto& menu : shell::MenuBar())
    for (const auto& e : menu.entries)
      if (!e.separator) {
        EXPECT_TRUE(numbers.insert(e.command).second) << "twice: " << e.command;
        // A key shown beside an entry must start something ("^A" is Ctrl+A).
        if (!e.key.empty()) {
          const std::string key = e.key[0] == '^' ? "Ctrl+" + e.key.substr(1) : e.key;
          EXPECT_NE(shell::CommandForKey(key), 0) << "shown but unbound: " << e.key;
        }
        const bool inRange = (e.command >= 1000 && e.command <= 1099) ||
                             (e.command >= 2408 && e.command <= 2413) ||
                             (e.command >= 3000 && e.command <= 3059);
        EXPECT_TRUE(inRange) << e.command;
      }
  // A key bound twice would start only one of its commands.
  std::set<std::string> bound;
  for (const auto& k : shell::KeyTable())
    EXPECT_TRUE(bound.insert(k.key).second) << "key bound twice: " << k.key;

  const auto* film = shell::FindMenuEntry(cmd::kNewFilm);
  ASSERT_NE(film, nullptr);
  EXPECT_EQ(film->text, "New film");
  EXPECT_EQ(film->key, "F5");
  EXPECT_EQ(film->MenuText(), "New film\tF5");
  EXPECT_EQ(shell::FindMenuEntry(cmd::kExit)->text, "E&xit                      Alt+X");
  EXPECT_EQ(shell::Toolbar()[18].tooltip, "Log off (F11)");
  EXPECT_EQ(shell::Toolbar()[2].command, cmd::kPrintOverdueItems);
}

TEST(MenuModel, BigButtonFocusAndTicks) {
  EXPECT_EQ(shell::MoveFocus(3, shell::FocusKey::Tab), 0);
  EXPECT_EQ(shell::MoveFocus(0, shell::FocusKey::Right), 1);
  EXPECT_EQ(shell::MoveFocus(1, shell::FocusKey::Down), 3);
  EXPECT_EQ(shell::MoveFocus(2, shell::FocusKey::Up), 0);
  EXPECT_EQ(shell::FocusCommand(3), cmd::kAmendMemberButton);

  store::ConfigRecord c{};
  const auto* server = shell::FindMenuEntry(cmd::kServerService);
  const auto* debt = shell::FindMenuEntry(cmd::kDefaultDebtIsPaid);
  EXPECT_TRUE(server->ticked(c));
  EXPECT_TRUE(debt->ticked(c));
  c.Option(store::option::kServerOff) = 2;
  c.Setting(store::setting::kDefaultDebtAllocation) = 2;
  EXPECT_FALSE(server->ticked(c));
  EXPECT_FALSE(debt->ticked(c));
  EXPECT_FALSE(shell::FindMenuEntry(cmd::kFindFilm)->ticked);
}

// Every number a menu, the toolbar, a big button or a key sends either runs an operation or is
// listed as not built yet, never both: the list shrinks as the work lands.
TEST(CommandTable, EveryNumberRunsOrIsListedAsNotBuilt) {
  SessionShop s;
  store::Shop& shop = s.Make();
  const commands::CommandTable& table = s.session->commands();
  const std::set<int> notBuilt(shell::NotBuiltYet().begin(), shell::NotBuiltYet().end());
  std::set<int> sent;
  for (const auto& menu : shell::MenuBar())
    for (const auto& e : menu.entries)
      if (!e.separator) sent.insert(e.command);
  for (const auto& b : shell::Toolbar()) sent.insert(b.command);
  for (const auto& b : shell::BigButtons()) sent.insert(b.command);
  for (const auto& k : shell::KeyTable()) sent.insert(k.command);
  sent.insert(cmd::kPrintStatusReport);
  for (int number : sent)
    EXPECT_NE(table.HasOperation(number), notBuilt.count(number) == 1) << number;
  for (int number : notBuilt) EXPECT_EQ(sent.count(number), 1u) << "not sent: " << number;
  EXPECT_FALSE(table.Run(shop, 4999));
}

}  // namespace
}  // namespace kv::test
