/*
 * Counts the start figures in two passes under one hold of the data lock, films first and then
 * members. A file that cannot be opened or read through gives nothing, not a partial count.
 */
#include "reports/start_status.h"

#include "counter/pricing.h"
#include "store/slot_reader.h"

namespace kv::reports {

std::optional<StartStatus> ComputeStartStatus(store::Shop& shop) {
  StartStatus s;
  // Read once, so that all films are judged against the same moment.
  const ui::LocalTime now = shop.clock.Now();
  store::DataLock lock(shop.dataMutex);
  const store::ConfigRecord config = shop.config;
  auto films = store::FilmSlotReader::Open(lock, shop);
  if (!films) return std::nullopt;
  const bool filmsRead = films->ForEach(0, [&](std::int64_t, const store::FilmRecord& f) {
    if (f.number > 0 && f.onLoanTo != 0) {
      ++s.activeFilms;
      // Late by the same rule that charges for it.
      if (counter::OverdueDays(config, f.dueBack.View(), now) > 0) ++s.overdue;
    }
    return true;
  });
  // Closes the film reader before the member reader is opened.
  films.reset();
  if (!filmsRead) return std::nullopt;
  auto members = store::MemberSlotReader::Open(lock, shop);
  if (!members) return std::nullopt;
  const bool membersRead = members->ForEach(0, [&](std::int64_t, const store::MemberRecord& m) {
    if (m.number > 0 && m.transactionOpen != 0) ++s.activeMembers;
    return true;
  });
  if (!membersRead) return std::nullopt;
  return s;
}

}  // namespace kv::reports
