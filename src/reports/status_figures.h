// The status figures of the daily overview, the status report and the message panel at start:
// counts over film.dat and member.dat, and the week totals of the takings history.
#pragma once

#include "store/shop.h"

namespace kv::reports {

struct StatusFigures {
  long long activeFilms = 0;    // items on loan
  long long overdue = 0;        // items on loan past their due time
  long long activeMembers = 0;  // members with an open transaction
  double totalOwed = 0;         // sum of the positive balances
  double totalCredit = 0;       // sum of the negative balances (a negative amount)
  double currentWeek = 0;       // the seven days before today
  double lastWeek = 0;          // the seven days before those
};

// The figures of a tally, items overdue counted against `now`, and the week totals.
StatusFigures FiguresOf(const store::StatusTally& tally, const store::ConfigRecord& config,
                        const ui::LocalTime& now);

// The figures at start, from the counts Opendata gathered while it read the files (no second
// read of film.dat and member.dat); the tally is freed.
StatusFigures OpeningStatusFigures(store::Shop& shop);

// Scans film.dat and member.dat under the DataMutex. A file that cannot be opened is reported
// ("Data file film.dat, not present." / "Data file: member.dat, not present.", "Fatal error")
// and stops the computation: the figures computed so far are returned.
StatusFigures ComputeStatusFigures(store::Shop& shop);

// The week totals of a takings history: elements 1-7 and 8-14.
double WeekTotal(const store::ConfigRecord& config, int week);

}  // namespace kv::reports
