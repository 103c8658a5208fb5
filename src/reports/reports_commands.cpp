/*
 * Binds the reports subsystem's commands to the functions that carry them out. The handlers
 * registered from the log and rental count headers take just the shop, so they go into the table
 * directly, without an adapter.
 */
#include "reports/reports_commands.h"

#include "reports/daily_overview.h"
#include "reports/highest_historic.h"
#include "reports/log_views.h"
#include "reports/rental_counts.h"
#include "reports/status_report.h"
#include "reports/takings_graph.h"
#include "reports/takings_history.h"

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

  // Display and print are separate commands with a handler each, and so are amending and purging;
  // a new report needs its own line here to be reachable through the table.
  t.Register(kDailyOverview, ShowDailyOverview);
  t.Register(kPrintStatusReport, PrintStatusReport);
  t.Register(kTakings, DisplayTakings);
  t.Register(kPrintTakings, PrintTakings);
  t.Register(kTakingsAmendment, AmendTakings);
  t.Register(kPurgeTakings, PurgeTakings);
  t.Register(kHighestHistoric, HighestHistoric);
  t.Register(kRentalsByCategory, RentalsByCategory);
  t.Register(kRentalsByChargeBand, RentalsByChargeBand);
  t.Register(kDisplayAverages, DisplayAverages);
}

}  // namespace kv::reports
