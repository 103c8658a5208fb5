#include "reports/status_figures.h"

#include "counter/pricing.h"
#include "store/slot_reader.h"
#include "ui/captions.h"

namespace kv::reports {

double WeekTotal(const store::ConfigRecord& config, int week) {
  double sum = 0;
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
  shop.opened = store::StatusTally{};
  return s;
}

StatusFigures ComputeStatusFigures(store::Shop& shop) {
  store::StatusTally tally;
  const ui::LocalTime now = shop.clock.Now();
  store::DataLock lock(shop.dataMutex);
  // A file that fails stops the count: what was counted so far is shown, without the weeks.
  auto partial = [&](std::string_view text) {
    StatusFigures s = FiguresOf(tally, shop.config, now);
    s.currentWeek = s.lastWeek = 0;
    lock.Release();
    shop.ui.Message(text, ui::kFatalError);
    return s;
  };
  auto films = store::SlotReader::Open(lock, shop, store::kFilmFile, sizeof(store::FilmRecord));
  if (!films) return partial("Data file film.dat, not present.");
  for (std::int64_t slot = 0;; ++slot) {
    const char* bytes = films->Slot(slot);
    if (!bytes) break;
    tally.AddFilm(bytes);
  }
  const bool filmsFailed = films->Failed();
  films.reset();
  if (filmsFailed) return partial("Data file film.dat, not present.");

  auto members =
      store::SlotReader::Open(lock, shop, store::kMemberFile, sizeof(store::MemberRecord));
  if (!members) return partial("Data file: member.dat, not present.");
  for (std::int64_t slot = 0;; ++slot) {
    const char* bytes = members->Slot(slot);
    if (!bytes) break;
    tally.AddMember(bytes);
  }
  const bool membersFailed = members->Failed();
  members.reset();
  if (membersFailed) return partial("Data file: member.dat, not present.");
  return FiguresOf(tally, shop.config, now);
}

}  // namespace kv::reports
