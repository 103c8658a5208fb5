// The main window as data: menu bar, toolbar, big buttons and keys. A front end renders these
// without knowing what any command does.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "store/shop.h"

namespace kv::shell {

struct MenuEntry {
  int command = 0;   // 0 for a separator
  std::string text;  // with its & mnemonic, without the key name
  std::string key;   // key name shown right-aligned ("F5", "^A"); empty for none
  bool separator = false;
  // The tick, read from the settings; empty for entries without one.
  std::function<bool(const store::ConfigRecord&)> ticked;
  commands::AccessFlag flag = commands::AccessFlag::None;  // entries subject to an access flag
  bool unrestrictedOnly = false;  // disabled for restricted operators regardless of flags

  // The entry's text as a menu shows it: the key name after a tab.
  std::string MenuText() const { return key.empty() ? text : text + "\t" + key; }
};

struct Menu {
  std::string title;  // with its & mnemonic
  std::vector<MenuEntry> entries;
};

// The menu bar "KAVENDO", left to right.
const std::vector<Menu>& MenuBar();
// Before a menu opens: whether an entry is enabled and ticked for the shop as it is now.
bool EntryEnabled(const store::Shop& shop, const MenuEntry& entry);
bool EntryTicked(const store::Shop& shop, const MenuEntry& entry);
// The entry of a command number, or nullptr.
const MenuEntry* FindMenuEntry(int command);

struct ToolButton {
  int command;
  std::string name;     // the menu entry it stands for
  std::string tooltip;  // picture k of the strip for button k
};
// The 20 toolbar buttons, left to right.
const std::array<ToolButton, 20>& Toolbar();

// The four big counter buttons: 0 rent (top left), 1 return (top right), 2 new member
// (bottom left), 3 amend member (bottom right).
struct BigButton {
  int command;
  std::string name;
};
const std::array<BigButton, 4>& BigButtons();

// Moving the big-button focus.
enum class FocusKey { Tab, Left, Right, Up, Down };
int MoveFocus(int focus, FocusKey key);
// The command Enter or Space runs for the focused button.
int FocusCommand(int focus);

// Keys of the main window. Key names: "1".."9", "0", "+", "F1".."F12", "Ctrl+A".., "Alt+X".
struct KeyBinding {
  std::string key;
  int command;
};
const std::vector<KeyBinding>& KeyTable();
// The command of a key, or 0 when the key starts nothing.
int CommandForKey(const std::string& key);

// Layout of the window's client area (800 x 600 at the start).
struct MainLayout {
  int panelLeft = 258;
  int logoX = 47;
  int logoY = 0;
  int logoSize = 162;
  int bigButtonX[2] = {60, 134};
  int bigButtonY[2] = {0, 0};  // top and bottom row
  int bigButtonSize = 64;
};
// `freeTop` and `freeHeight`: the band between toolbar and status bar.
MainLayout LayoutFor(int freeTop, int freeHeight);

}  // namespace kv::shell
