/*
 * Turns counts over the film and member files into the status figures. FiguresOf does the
 * arithmetic for both ways in: OpeningStatusFigures uses up the tally kept in shop.opened, while
 * ComputeStatusFigures scans both files afresh through CountFiles.
 */
#include "reports/status_figures.h"

#include <optional>
#include <string_view>

#include "counter/pricing.h"
#include "store/file_names.h"
#include "store/slot_reader.h"
#include "ui/captions.h"

namespace kv::reports {

double WeekTotal(const store::ConfigRecord& config, int week) {
  double sum = 0;
  // Week 0 sums elements 1 to 7 and week 1 elements 8 to 14; today's own takings are in neither.
  for (int d = 7 * week + 1; d <= 7 * week + 7; ++d) sum += config.TakingsHistory(d);
  return sum;
}

StatusFigures FiguresOf(const store::StatusTally& tally, const store::ConfigRecord& config,
                        const ui::LocalTime& now) {
  StatusFigures s;
  s.activeFilms = tally.activeFilms;
  // Late by the same rule that charges for it.
  for (const store::TimeStamp& due : tally.dueBack)
    if (counter::OverdueDays(config, due.View(), now) > 0) ++s.overdue;
  s.activeMembers = tally.activeMembers;
  s.totalOwed = tally.totalOwed;
  s.totalCredit = tally.totalCredit;
  s.currentWeek = WeekTotal(config, 0);
  s.lastWeek = WeekTotal(config, 1);
  return s;
}

StatusFigures OpeningStatusFigures(store::Shop& shop) {
  const ui::LocalTime now = shop.clock.Now();
  store::DataLock lock(shop.dataMutex);
  const StatusFigures s = FiguresOf(shop.opened, shop.config, now);
  // The tally serves once: a second call would count nothing on loan and nothing owed.
  shop.opened = store::StatusTally{};
  return s;
}

namespace {

// Counts film.dat and member.dat into `tally`; the message of the file that stopped the count.
std::optional<std::string_view> CountFiles(const store::DataLock& lock, const store::Shop& shop,
                                           store::StatusTally& tally) REQUIRES(shop.dataMutex) {
  auto films = store::SlotReader::Open(lock, shop, store::kFilmFile, sizeof(store::FilmRecord));
  if (!films) return "Data file film.dat, not present.";
  for (std::int64_t slot = 0;; ++slot) {
    const char* bytes = films->Slot(slot);
    if (!bytes) break;
    tally.AddFilm(bytes);
  }
  // A null slot ends the loop both at the end of the file and on a failed read. Failed tells them
  // apart and has to be asked before the reader is closed.
  const bool filmsFailed = films->Failed();
  films.reset();
  if (filmsFailed) return "Data file film.dat, not present.";

  auto members =
      store::SlotReader::Open(lock, shop, store::kMemberFile, sizeof(store::MemberRecord));
  if (!members) return store::kMemberNotPresent;
  for (std::int64_t slot = 0;; ++slot) {
    const char* bytes = members->Slot(slot);
    if (!bytes) break;
    tally.AddMember(bytes);
  }
  const bool membersFailed = members->Failed();
  members.reset();
  if (membersFailed) return store::kMemberNotPresent;
  return std::nullopt;
}

}  // namespace

StatusFigures ComputeStatusFigures(store::Shop& shop) {
  store::StatusTally tally;
  const ui::LocalTime now = shop.clock.Now();
  std::optional<std::string_view> problem;
  StatusFigures s;
  {
    store::DataLock lock(shop.dataMutex);
    problem = CountFiles(lock, shop, tally);
    // Runs after a failure too. If film.dat stopped the count, the member figures are zero; if
    // member.dat did, the film figures are complete.
    s = FiguresOf(tally, shop.config, now);
  }
  if (!problem) return s;
  // A file that fails stops the count: what was counted so far is shown, without the weeks.
  s.currentWeek = s.lastWeek = 0;
  // Shown after the block has released the lock, so that a waiting message does not hold up other
  // users of the data.
  shop.ui.Message(*problem, ui::kFatalError);
  return s;
}

}  // namespace kv::reports
