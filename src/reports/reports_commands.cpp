#include "reports/reports_commands.h"

#include "reports/log_commands.h"

namespace kv::reports {

void RegisterReportsCommands(commands::CommandTable& t) {
  using namespace cmd;
  t.Register(kDisplayLog, DisplayLog);
  t.Register(kPrintLogForToday, PrintLogForToday);
  t.Register(kPrintLogFromDay, PrintLogFromDay);
  t.Register(kPrintLogFile, PrintLogFile);
  t.Register(kPrintOldLogFile, PrintOldLogFile);
  t.Register(kPurgeLogFiles, PurgeLogFiles);
  t.Register(kLogFileCapacity, LogFileCapacity);
}

}  // namespace kv::reports
