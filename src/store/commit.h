// store::Commit: a change of several records and the shop's running figures that reaches the
// disk whole or not at all, through the commit journal (store/journal.h).
//
// Use it for every change that writes more than one slot, or a slot and the figures:
//
//   store::DataLock lock(shop.dataMutex);
//   ... look the records up and check them (nothing is written yet) ...
//   store::ConfigRecord figures = shop.config;      // change a copy of the figures
//   figures.takingsToday += takings;
//   store::Commit commit(shop);
//   commit.Film(filmSlot, film);                    // the after-image of each slot
//   commit.Member(memberSlot, member);
//   commit.Figures(figures);
//   commit.Log(entry);                              // the operations-log entry, if any
//   switch (commit.Apply(lock)) { ... }
//
// Apply journals the images with the changed bytes of the figures and the log entry, makes them
// the shop's (shop.config becomes `figures`, and every read of those slots sees the new images),
// syncs the journal, then appends the log entry and writes the slots. It lets go of the DataMutex
// while the journal is synced so that concurrent commits share one sync, and returns with it held
// again: anything read before Apply may have been changed by someone else after it. When Apply
// answers NotWritten or LogNotWritten nothing at all has changed, so index changes made for the
// commit (a new number, a removed one) must be undone by the caller.
//
// A slot written on its own (WriteFilmSlot and the like) needs no journal. The figures of the
// commit reach kv.cfg at the next SaveConfig, which is a checkpoint of the journal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/journal.h"
#include "store/shop.h"

namespace kv::store {

class Commit {
 public:
  explicit Commit(Shop& shop) : shop_(shop) {}

  // The after-image of a slot; a slot named twice keeps the later image. A slot one past the
  // end of the file adds a record to it.
  void Film(std::int64_t slot, const FilmRecord& record);
  void Member(std::int64_t slot, const MemberRecord& record);
  void Stock(std::int64_t slot, const StockRecord& record);
  // Book `day` of resn.dat.
  void Reservation(std::int64_t day, const ReservationBook& book);
  // The figures as they stand after the change; without it the figures in memory are journaled
  // as they are.
  void Figures(const ConfigRecord& config) { figures_ = config; }
  // The operations-log entry that goes with the change.
  void Log(std::string text) { log_ = std::move(text); }

  // Call with the lock held; returns with it held. See above.
  [[nodiscard]] CommitResult Apply(DataLock& lock);

 private:
  void Image(RecordFile file, std::int64_t slot, const void* record, std::size_t size);

  Shop& shop_;
  std::vector<SlotImage> images_;
  std::optional<ConfigRecord> figures_;
  std::string log_;
};

}  // namespace kv::store
