// A counter terminal: the counter's commands over the main PC's records, with no data files of
// its own. The menus offer what a terminal can do (rent, return, members, film look-up, its own
// printer and drawer); the rest is absent.
#pragma once

#include <memory>
#include <string>

#include "commands/command_table.h"
#include "net/remote_records.h"
#include "shell/session.h"
#include "shell/terminal_printer.h"
#include "store/shop.h"

namespace kv::shell {

class TerminalSession {
 public:
  // `shop` is the terminal's: its data directory holds only the pictures fetched for display.
  // `printer`: the terminal's own printer and drawer settings as last saved; `savePrinter`
  // keeps them when the clerk changes them ("Receipts", "Till configuration").
  TerminalSession(store::Shop& shop, net::RemoteRecords& records, FrontEndHooks hooks = {},
                  TerminalPrinter printer = {},
                  std::function<void(const TerminalPrinter&)> savePrinter = {});
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  store::Shop& shop() { return shop_; }
  commands::CommandTable& commands() { return commands_; }
  // Whether the terminal offers a command at all (menus, toolbar and keys leave out the rest).
  bool Offers(int command) const { return commands_.HasOperation(command); }
  int bigButtonFocus = 0;
  bool exitRequested() const { return exitRequested_; }

  // The logon loop, with the names and passwords read from the main PC first. False when the
  // main PC cannot be reached and the clerk gave up.
  [[nodiscard]] bool LogonLoop();
  void LogOff();
  void Run(int command);

 private:
  void Register();
  void SetTitle(const std::string& title);
  // A printer or drawer form, its changes kept as the terminal's own.
  void PrinterForm(void (*form)(store::Shop&));

  store::Shop& shop_;
  net::RemoteRecords& records_;
  FrontEndHooks hooks_;
  TerminalPrinter printer_;
  std::function<void(const TerminalPrinter&)> savePrinter_;
  commands::CommandTable commands_;
  bool exitRequested_ = false;
};

// The terminal's commands, for a table of its own (tests, and the session above).
void RegisterTerminalCommands(commands::CommandTable& table, counter::ShopRecords& records,
                              const std::function<void()>& openHelp = {});

}  // namespace kv::shell
