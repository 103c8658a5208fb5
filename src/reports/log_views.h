// The operations log on screen and on paper: display, print, purge and the capacity choice.
#pragma once

#include <string>
#include <string_view>

#include "store/shop.h"

namespace kv::reports {

// Bytes of the log shown at once by "Display log".
inline constexpr std::size_t kLogDisplayPart = 31999;

// "Display log": the log in parts of 31999 bytes, "Next" for the following part.
void DisplayLog(store::Shop& shop);

// "&Print log for today" (also the exit variants that print the log).
void PrintLogForToday(store::Shop& shop);
// "Pr&int log from a specific day".
void PrintLogFromDay(store::Shop& shop);
// "Pri&nt the log file": bun4.dat from its beginning.
void PrintLogFile(store::Shop& shop);
// "Print o&ld log file": bun2.dat from its beginning.
void PrintOldLogFile(store::Shop& shop);

// "P&urge log files": deletes bun2.dat and bun4.dat.
void PurgeLogFiles(store::Shop& shop);
// "Log file capacity": the size at which bun4.dat becomes bun2.dat at the next start.
void LogFileCapacity(store::Shop& shop);

// --- the printed log's rules, shared with the page drawing ---------------------------------
// Where the entries of a day ("DD/MM/YYYY") begin: the hour of the first entry whose head
// carries that date; npos when there is none.
std::size_t FindLogDay(std::string_view log, std::string_view day);
// One printed line from `pos`: bytes up to a carriage return, keeping only 31-127, at most 253
// of them. Advances `pos` past what was used.
std::string NextLogLine(std::string_view log, std::size_t& pos);

}  // namespace kv::reports
