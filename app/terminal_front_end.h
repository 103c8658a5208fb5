// kavendo-terminal: the same front end at another counter, over the main PC's records. It keeps
// no data files: the main PC it works for and its own printer and drawer settings are kept in
// the user's settings (QSettings: ~/.config/kavendo/terminal.conf on Linux), the photographs it
// fetches for display in the user's cache (~/.cache/kavendo-terminal).
#pragma once

#include <QSettings>
#include <QString>
#include <optional>
#include <string>

#include "net/remote_records.h"
#include "shell/terminal_printer.h"

namespace kv::app {

// The main PC named on the command line (`server`: "HOST[:PORT]", `local`: its data
// directory on this machine, for the local socket), else the one remembered. `problem` says
// why there is none.
struct ServerChoice {
  std::optional<net::ServerAddress> address;
  std::string problem;
};
ServerChoice ChooseServer(const QString& server, const QString& local, const QSettings& settings);
// Remembers the main PC for the next start.
void RememberServer(const net::ServerAddress& address, QSettings& settings);

shell::TerminalPrinter LoadTerminalPrinter(const QSettings& settings);
void SaveTerminalPrinter(const shell::TerminalPrinter& printer, QSettings& settings);

// Runs the terminal against the main PC at `address`; the exit code. The address is
// remembered in `settings` once the main PC has answered.
int RunTerminal(const net::ServerAddress& address, QSettings& settings);

}  // namespace kv::app
