// "Daily overview" (F12): the day's figures about films, members, rentals, returns and takings
// against the previous day and week; and the lines the printed status report shares with it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "reports/status_figures.h"
#include "store/shop.h"
#include "ui/form.h"

namespace kv::reports {

// What the status displays read from memory, copied under the DataMutex.
struct StatusSnapshot {
  store::ConfigRecord config{};
  std::string siteName;
  long long liveFilms = 0;
  long long liveMembers = 0;
  long long highestFilm = -1;
  long long highestMember = -1;
  ui::LocalTime started{};  // "Ontime"
  ui::LocalTime now{};
};
StatusSnapshot TakeStatusSnapshot(store::Shop& shop);

// The window "KAVENDO STATUS <date> " with one line per figure (labels keyed by id) and "OK".
ui::Form DailyOverviewForm(const StatusSnapshot& s, const StatusFigures& figures);
// The overview's lines in order, as (id, text).
std::vector<std::pair<std::string, std::string>> DailyOverviewLines(const StatusSnapshot& s,
                                                                    const StatusFigures& figures);
// F12: the figures computed afresh, then the window.
void ShowDailyOverview(store::Shop& shop);

// --- lines shared with the printed status report -------------------------------------------
// "Format 1 (VHS): 40% (2 rented)" for format 1 or 2.
std::string FormatShareLine(const store::ConfigRecord& config, int format);
// "Rental items sold (%d): %.2f".
std::string ItemsSoldLine(const store::ConfigRecord& config);
// a x 100 / b as "%.2f%", or "0.00%" unless both are non-zero.
std::string PercentOf(double a, double b);

}  // namespace kv::reports
