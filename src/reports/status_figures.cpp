#include "reports/status_figures.h"

#include <cstddef>
#include <cstring>

#include "counter/pricing.h"
#include "store/slot_reader.h"
#include "ui/captions.h"

namespace kv::reports {

namespace {}  // namespace

double WeekTotal(const store::ConfigRecord& config, int week) {
  double sum = 0;
  for (int d = 7 * week + 1; d <= 7 * week + 7; ++d) sum += config.TakingsHistory(d);
  return sum;
}

StatusFigures ComputeStatusFigures(store::Shop& shop) {
  StatusFigures s;
  const ui::LocalTime now = shop.clock.Now();
  store::DataLock lock(shop.dataMutex);
  auto films = store::SlotReader::Open(lock, shop, store::kFilmFile, sizeof(store::FilmRecord));
  if (!films) {
    lock.Release();
    shop.ui.Message("Data file film.dat, not present.", ui::kFatalError);
    return s;
  }
  constexpr auto kNumber = offsetof(store::FilmRecord, number);
  constexpr auto kOnLoanTo = offsetof(store::FilmRecord, onLoanTo);
  constexpr auto kDueBack = offsetof(store::FilmRecord, dueBack);
  // Most items are on the shelf: look at the two fields in place and read the due date only of
  // the items out.
  for (std::int64_t slot = 0;; ++slot) {
    const char* bytes = films->Slot(slot);
    if (!bytes) break;
    std::int64_t number, onLoanTo;
    std::memcpy(&number, bytes + kNumber, sizeof number);
    std::memcpy(&onLoanTo, bytes + kOnLoanTo, sizeof onLoanTo);
    if (number <= 0 || onLoanTo == 0) continue;
    ++s.activeFilms;
    store::TimeStamp due;
    std::memcpy(&due, bytes + kDueBack, sizeof due);
    // Late by the same rule that charges for it.
    if (counter::OverdueDays(shop.config, due.View(), now) > 0) ++s.overdue;
  }
  const bool filmsFailed = films->Failed();
  films.reset();
  if (filmsFailed) {
    lock.Release();
    shop.ui.Message("Data file film.dat, not present.", ui::kFatalError);
    return s;
  }

  auto members =
      store::SlotReader::Open(lock, shop, store::kMemberFile, sizeof(store::MemberRecord));
  if (!members) {
    lock.Release();
    shop.ui.Message("Data file: member.dat, not present.", ui::kFatalError);
    return s;
  }
  constexpr auto kMemberNumber = offsetof(store::MemberRecord, number);
  constexpr auto kBalance = offsetof(store::MemberRecord, balance);
  constexpr auto kOpen = offsetof(store::MemberRecord, transactionOpen);
  for (std::int64_t slot = 0;; ++slot) {
    const char* bytes = members->Slot(slot);
    if (!bytes) break;
    std::int64_t number, open;
    float balance;
    std::memcpy(&number, bytes + kMemberNumber, sizeof number);
    if (number <= 0) continue;
    std::memcpy(&open, bytes + kOpen, sizeof open);
    std::memcpy(&balance, bytes + kBalance, sizeof balance);
    if (open != 0) ++s.activeMembers;
    if (balance < 0) s.totalCredit += balance;
    if (balance > 0) s.totalOwed += balance;
  }
  const bool membersFailed = members->Failed();
  members.reset();
  if (membersFailed) {
    lock.Release();
    shop.ui.Message("Data file: member.dat, not present.", ui::kFatalError);
    return s;
  }

  s.currentWeek = WeekTotal(shop.config, 0);
  s.lastWeek = WeekTotal(shop.config, 1);
  return s;
}

}  // namespace kv::reports
