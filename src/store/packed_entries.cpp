/*
 * Keeps a list of 64-bit numbers with their slots, storing only the low half of each number beside
 * its slot in pairs_. The top halves lie in runs_, where a run says from which position on a top
 * half holds, up to the start of the next run. The first run starts at 0, no run is empty, and
 * neighbouring runs differ in their top half; every change keeps this by adjusting runs_ together
 * with pairs_. The searches need the numbers in ascending order, which Append does not check and
 * StableSort brings about.
 */
#include "store/packed_entries.h"

#include <algorithm>
#include <cstring>

namespace kv::store {

void PackedEntries::Clear() {
  pairs_.clear();
  runs_.clear();
}

void PackedEntries::Reserve(std::size_t entries) {
  pairs_.reserve(entries);
}

std::size_t PackedEntries::RunAt(std::size_t position) const {
  if (runs_.size() == 1) return 0;
  // Finds the first run starting after the position; the one before it holds the entry. With
  // starts 0, 5 and 9, position 5 finds the run at 9 and gives run 1. There must be at least one
  // run.
  auto after = std::upper_bound(runs_.begin(), runs_.end(), position,
                                [](std::size_t p, const Run& run) { return p < run.start; });
  return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

void PackedEntries::ShiftStarts(std::size_t fromRun, std::int64_t by) {
  for (std::size_t r = fromRun; r < runs_.size(); ++r)
    runs_[r].start = static_cast<std::uint32_t>(static_cast<std::int64_t>(runs_[r].start) + by);
}

void PackedEntries::Append(std::int64_t number, std::uint32_t slot) {
  const std::int32_t high = High(number);
  if (runs_.empty() || runs_.back().high != high)
    runs_.push_back(Run{static_cast<std::uint32_t>(pairs_.size()), high});
  pairs_.push_back(Pair{Low(number), slot});
}

// Makes room in runs_ alone. The size is that of the list before the insertion, and is passed in
// because Move calls this while pairs_ still counts the entry being moved.
void PackedEntries::InsertIntoRuns(std::size_t position, std::int32_t high, std::size_t count,
                                   std::size_t size) {
  const auto at = [](std::size_t p) { return static_cast<std::uint32_t>(p); };
  if (runs_.empty()) {
    runs_.push_back(Run{0, high});
    return;
  }
  std::size_t r = runs_.size();
  if (position < size) {
    r = RunAt(position);
    if (runs_[r].start < position) {  // inside a run
      const std::int32_t around = runs_[r].high;
      if (around == high) {
        ShiftStarts(r + 1, static_cast<std::int64_t>(count));
        return;
      }
      // Two entries put at 4 into a run covering 0 to 9 leave runs starting at 0, 4 and 6, the
      // last with the old top half again. Only the runs after these three still have to shift.
      const Run split[] = {Run{at(position), high}, Run{at(position + count), around}};
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r + 1), split, split + 2);
      ShiftStarts(r + 3, static_cast<std::int64_t>(count));
      return;
    }
  }
  // Between run r - 1 and run r: the new entries join whichever shares their top bits.
  if (r > 0 && runs_[r - 1].high == high) {
    ShiftStarts(r, static_cast<std::int64_t>(count));
  } else if (r < runs_.size() && runs_[r].high == high) {
    // Run r now begins with the new entries, so its start stays and only the runs behind it shift.
    ShiftStarts(r + 1, static_cast<std::int64_t>(count));
  } else {
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r), Run{at(position), high});
    ShiftStarts(r + 1, static_cast<std::int64_t>(count));
  }
}

void PackedEntries::EraseFromRuns(std::size_t position) {
  const std::size_t r = RunAt(position);
  ShiftStarts(r + 1, -1);
  // The following starts have already moved down by one but pairs_ has not shrunk yet, hence the -
  // 1 for the last run. Callers must therefore adjust the runs before pairs_.
  const std::size_t end = r + 1 < runs_.size() ? runs_[r + 1].start : pairs_.size() - 1;
  if (end != runs_[r].start) return;
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
  // The runs either side of the emptied one may now meet.
  if (r > 0 && r < runs_.size() && runs_[r - 1].high == runs_[r].high)
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
}

void PackedEntries::Insert(std::size_t position, std::int64_t number, const std::uint32_t* slots,
                           std::size_t count) {
  if (count == 0) return;
  InsertIntoRuns(position, High(number), count, pairs_.size());
  const auto at = pairs_.insert(pairs_.begin() + static_cast<std::ptrdiff_t>(position), count,
                                Pair{Low(number), 0});
  for (std::size_t i = 0; i < count; ++i) at[static_cast<std::ptrdiff_t>(i)].slot = slots[i];
}

void PackedEntries::Erase(std::size_t position) {
  EraseFromRuns(position);
  pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(position));
}

// The target is a position in the list as it stands once the entry is taken out. Moving A from 0
// to 2 in A B C D shifts B and C down and gives B C A D. Only the entries between the two places
// move, and pairs_ keeps its size.
void PackedEntries::Move(std::size_t from, std::size_t to, std::int64_t number) {
  const std::uint32_t slot = pairs_[from].slot;
  const std::size_t size = pairs_.size();
  EraseFromRuns(from);
  InsertIntoRuns(to, High(number), 1, size - 1);
  if (to <= from)
    std::memmove(&pairs_[to + 1], &pairs_[to], (from - to) * sizeof(Pair));
  else
    std::memmove(&pairs_[from], &pairs_[from + 1], (to - from) * sizeof(Pair));
  pairs_[to] = Pair{Low(number), slot};
}

void PackedEntries::StableSort() {
  if (runs_.size() <= 1) {
    // One run: the low halves order it alone, and sort where they lie.
    std::stable_sort(pairs_.begin(), pairs_.end(),
                     [](const Pair& a, const Pair& b) { return a.low < b.low; });
    return;
  }
#pragma pack(push, 4)
  // Packed to 4, an entry takes 12 bytes instead of 16 in the temporary copy.
  struct Whole {
    std::int64_t number;
    std::uint32_t slot;
  };
#pragma pack(pop)
  std::vector<Whole> whole(pairs_.size());
  for (std::size_t r = 0; r < runs_.size(); ++r)
    for (std::size_t i = runs_[r].start; i < RunEnd(r); ++i)
      whole[i] = Whole{Compose(runs_[r].high, pairs_[i].low), pairs_[i].slot};
  std::stable_sort(whole.begin(), whole.end(),
                   [](const Whole& a, const Whole& b) { return a.number < b.number; });
  Clear();
  // Appending in sorted order brings equal top halves together, so each gets a single run.
  for (const Whole& e : whole) Append(e.number, e.slot);
}

// Halves the range until it is empty, keeping the place sought between first and first + length.
// In 3 5 5 8, the number 5 has its lower bound at 1 and its upper bound at 3.
std::size_t PackedEntries::Bound(std::int64_t number, bool upper) const {
  const std::int32_t high = High(number);
  const std::uint32_t low = Low(number);
  std::size_t first = 0;
  std::size_t length = pairs_.size();
  // One halving step: past the middle entry when it lies before the place sought.
  auto step = [&first, &length](std::size_t half, bool beforePlace) {
    if (beforePlace) {
      first += half + 1;
      length -= half + 1;
    } else {
      length = half;
    }
  };
  while (length > 0) {
    const std::size_t r = RunAt(first);
    if (first + length <= RunEnd(r)) {
      // The rest lies in one run: its top bits decide alone, or the low halves do.
      if (runs_[r].high != high) return runs_[r].high < high ? first + length : first;
      while (length > 0) {
        const std::size_t half = length >> 1;
        // Low halves compare unsigned, which is right for negative numbers too: -2 and -1 share
        // the top half -1, and their low halves are 4294967294 and 4294967295.
        const std::uint32_t x = pairs_[first + half].low;
        step(half, upper ? x <= low : x < low);
      }
      return first;
    }
    const std::size_t half = length >> 1;
    // The range still spans several runs, so the whole number has to be compared.
    const std::int64_t x = Number(first + half);
    step(half, upper ? x <= number : x < number);
  }
  return first;
}

std::size_t PackedEntries::LowerBound(std::int64_t number) const {
  return Bound(number, false);
}

std::size_t PackedEntries::UpperBound(std::int64_t number) const {
  return Bound(number, true);
}

// In an ordered list the first run with a top half of 0 or more starts at the answer, so pairs_
// need not be searched. Without such a run the result is the size, which is 0 for an empty list.
std::size_t PackedEntries::FirstNotNegative() const {
  // A number is negative exactly when its top half is.
  for (const Run& run : runs_)
    if (run.high >= 0) return run.start;
  return pairs_.size();
}

}  // namespace kv::store
