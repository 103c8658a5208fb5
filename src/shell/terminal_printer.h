// The printer and till drawer settings a counter terminal keeps for itself. The main PC's
// settings snapshot brings every other setting; these follow the terminal's own printer and
// drawer, so they are laid over each snapshot it takes.
#pragma once

#include <map>
#include <string>

#include "store/config_record.h"

namespace kv::shell {

// Setting name -> value as text, the form the front end stores them in. A name that is
// missing keeps the main PC's value.
using TerminalPrinter = std::map<std::string, std::string>;

// The terminal's printer and drawer settings as they are in `config`.
TerminalPrinter TerminalPrinterOf(const store::ConfigRecord& config);
// Lays the stored settings over a snapshot from the main PC. Values that do not read as a
// number where one is wanted are left out.
void ApplyTerminalPrinter(const TerminalPrinter& printer, store::ConfigRecord& config);

}  // namespace kv::shell
