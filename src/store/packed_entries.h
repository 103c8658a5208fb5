// The (number, slot) sequence of a record index, held in 8 bytes an entry: the low 32 bits of
// the number and the slot side by side, and the high 32 bits once for each run of entries that
// share them. Shops number their films and members from 1 upwards, so a whole file is one run
// or a few; the index of a large shop then takes two thirds of the memory (and of the first
// touch at start) that whole numbers would.
//
// It behaves as a plain array of (number, slot): entries keep any order they are given in, and
// the binary searches take the same steps as std::lower_bound and std::upper_bound over that
// array, so even a damaged file that is not in order gives the same answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "store/huge_page_allocator.h"

namespace kv::store {

class PackedEntries {
 public:
  void Clear();
  void Reserve(std::size_t entries);
  std::size_t Capacity() const { return pairs_.capacity(); }
  std::size_t Size() const { return pairs_.size(); }
  bool Empty() const { return pairs_.empty(); }

  std::int64_t Number(std::size_t position) const {
    return Compose(runs_[RunAt(position)].high, pairs_[position].low);
  }
  std::uint32_t Slot(std::size_t position) const { return pairs_[position].slot; }

  // Adds an entry after the last.
  void Append(std::int64_t number, std::uint32_t slot);
  // Puts `count` entries of one number, with the given slots, before `position`.
  void Insert(std::size_t position, std::int64_t number, const std::uint32_t* slots,
              std::size_t count);
  void Insert(std::size_t position, std::int64_t number, std::uint32_t slot) {
    Insert(position, number, &slot, 1);
  }
  void Erase(std::size_t position);
  // Sorts by number, entries of equal numbers keeping their order.
  void StableSort();
  // The entry at `from` leaves and an entry of `number` with its slot takes `to` (a position in
  // the sequence without it): Erase then Insert, moving only the entries between the two.
  void Move(std::size_t from, std::size_t to, std::int64_t number);

  // First position whose number is not below `number` / is above `number`, or Size().
  std::size_t LowerBound(std::int64_t number) const;
  std::size_t UpperBound(std::int64_t number) const;
  // First position whose number is 0 or above, or Size().
  std::size_t FirstNotNegative() const;

  // Memory held, in bytes.
  std::size_t MemoryBytes() const {
    return pairs_.capacity() * sizeof(Pair) + runs_.capacity() * sizeof(Run);
  }

 private:
  struct Pair {
    std::uint32_t low;
    std::uint32_t slot;
  };
  // The entries from `start` up to the next run's start have `high` as their top 32 bits.
  // Runs are never empty, and neighbours differ in `high`.
  struct Run {
    std::uint32_t start;
    std::int32_t high;
  };
  static_assert(sizeof(Pair) == 8 && sizeof(Run) == 8);

  static std::int32_t High(std::int64_t number) { return static_cast<std::int32_t>(number >> 32); }
  static std::uint32_t Low(std::int64_t number) { return static_cast<std::uint32_t>(number); }
  static std::int64_t Compose(std::int32_t high, std::uint32_t low) {
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) | low);
  }

  // The run that holds `position` (which is below Size()).
  std::size_t RunAt(std::size_t position) const;
  std::size_t RunEnd(std::size_t run) const {
    return run + 1 < runs_.size() ? runs_[run + 1].start : pairs_.size();
  }
  void ShiftStarts(std::size_t fromRun, std::int64_t by);
  // The run table's part of an erase at `position` (made before the entries change) and of an
  // insertion of `count` entries with top bits `high` into a sequence of `size` entries.
  void EraseFromRuns(std::size_t position);
  void InsertIntoRuns(std::size_t position, std::int32_t high, std::size_t count, std::size_t size);
  // The libstdc++ steps of lower_bound (`upper` false) or upper_bound over the sequence.
  std::size_t Bound(std::int64_t number, bool upper) const;

  std::vector<Pair, HugePageAllocator<Pair>> pairs_;
  std::vector<Run> runs_;
};

}  // namespace kv::store
