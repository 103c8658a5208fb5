// Where every subsystem wires its commands into the table. A subsystem exposes
// `void Register...Commands(shell::CommandTable&)` and gets one line here; the front end does
// not change.
#include "shell/command_table.h"
#include "shell/menu_model.h"

namespace kv::shell {

void WireCommands(CommandTable& table) {
  // Every number the menus, toolbar, buttons and keys can send is listed, so an entry whose
  // operation is not built yet is known and does nothing.
  for (const Menu& menu : MenuBar())
    for (const MenuEntry& entry : menu.entries)
      if (!entry.separator) table.List(entry.command);
  for (const ToolButton& b : Toolbar()) table.List(b.command);
  for (const BigButton& b : BigButtons()) table.List(b.command);
  for (const KeyBinding& k : KeyTable()) table.List(k.command);
  table.List(cmd::kPrintStatusReport);

  RegisterShellCommands(table);
}

}  // namespace kv::shell
