// The packed sequence must behave as the plain array of (number, slot) it stands for, in any
// order, and its searches must answer as std::lower_bound and std::upper_bound over that array.
#include "store/packed_entries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace kv::store {
namespace {

struct Plain {
  std::int64_t number;
  std::uint32_t slot;
};

// An ASSERT here leaves this helper only, so a caller that goes on must look at HasFailure itself.
// The size is checked first because the loop reads both sides up to plain.size().
void ExpectSame(const PackedEntries& packed, const std::vector<Plain>& plain,
                const std::vector<std::int64_t>& probes, const std::string& where) {
  ASSERT_EQ(packed.Size(), plain.size()) << where;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(packed.Number(i), plain[i].number) << where << " position " << i;
    ASSERT_EQ(packed.Slot(i), plain[i].slot) << where << " position " << i;
  }
  // This is the first such entry from the front, even when the numbers are out of order; if there
  // is none, the end iterator gives the size.
  const auto firstNotNegative =
      std::find_if(plain.begin(), plain.end(), [](const Plain& p) { return p.number >= 0; });
  EXPECT_EQ(packed.FirstNotNegative(), static_cast<std::size_t>(firstNotNegative - plain.begin()))
      << where;
  for (std::int64_t n : probes) {
    const auto lower = std::lower_bound(
        plain.begin(), plain.end(), n, [](const Plain& p, std::int64_t v) { return p.number < v; });
    const auto upper = std::upper_bound(
        plain.begin(), plain.end(), n, [](std::int64_t v, const Plain& p) { return v < p.number; });
    ASSERT_EQ(packed.LowerBound(n), static_cast<std::size_t>(lower - plain.begin()))
        << where << " lower bound of " << n;
    ASSERT_EQ(packed.UpperBound(n), static_cast<std::size_t>(upper - plain.begin()))
        << where << " upper bound of " << n;
  }
}

// Insertions, erasures and moves at random places, of numbers on both sides of several 32-bit
// boundaries: the sequence goes out of order, runs split, empty and meet again.
TEST(PackedEntries, BehavesAsThePlainArrayInAnyOrder) {
  constexpr std::int64_t k32 = std::int64_t{1} << 32;
  // -k32 - 1 has top half -2, while -k32, -5 and -1 have -1; 0 to k32 - 1 have 0, and k32 and k32
  // + 3 have 1. Some share a top half, so a run can hold different numbers.
  const std::vector<std::int64_t> numbers = {-(k32 << 4),
                                             -k32 - 1,
                                             -k32,
                                             -5,
                                             -1,
                                             0,
                                             1,
                                             7,
                                             k32 - 1,
                                             k32,
                                             k32 + 3,
                                             9 * k32,
                                             std::numeric_limits<std::int64_t>::max(),
                                             std::numeric_limits<std::int64_t>::min()};
  std::vector<std::int64_t> probes = numbers;
  // Neighbours probe the gaps between numbers; the guards keep n - 1 and n + 1 from overflowing at
  // the ends of the range.
  for (std::int64_t n : numbers) {
    if (n > std::numeric_limits<std::int64_t>::min()) probes.push_back(n - 1);
    if (n < std::numeric_limits<std::int64_t>::max()) probes.push_back(n + 1);
  }
  // The fixed seed repeats the same steps on every run, so a failing step can be reached again.
  std::uint64_t state = 99;
  // The shift drops the low bits, which have short periods in a generator modulo a power of two.
  // range is a divisor and must not be 0.
  auto next = [&](std::size_t range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>((state >> 33) % range);
  };
  PackedEntries packed;
  std::vector<Plain> plain;
  std::uint32_t slot = 0;
  for (int i = 0; i < 20; ++i) {
    const std::int64_t n = numbers[next(numbers.size())];
    packed.Append(n, slot);
    plain.push_back({n, slot++});
  }
  ExpectSame(packed, plain, probes, "appended");
  for (int step = 0; step < 3000 && !::testing::Test::HasFailure(); ++step) {
    const std::int64_t n = numbers[next(numbers.size())];
    const std::string where = "step " + std::to_string(step);
    // An empty sequence has to take an insertion: next(0) would divide by zero, and erasing or
    // moving needs an entry.
    switch (plain.empty() ? 0 : next(4)) {
      case 0:
      case 1: {  // one or several of a number
        const std::size_t at = next(plain.size() + 1);
        // One to three copies of a single slot value. As they are equal, it does not matter that
        // the loop below puts each one in front of the last.
        const std::vector<std::uint32_t> slots(1 + next(3), slot++);
        packed.Insert(at, n, slots.data(), slots.size());
        for (std::uint32_t s : slots)
          plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), Plain{n, s});
        break;
      }
      case 2: {
        const std::size_t at = next(plain.size());
        packed.Erase(at);
        plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      }
      default: {
        const std::size_t from = next(plain.size());
        // The target is a position after the entry is taken out: with 5 entries it is 0 to 4, and
        // 4 means behind the remaining four. The entry keeps its slot but takes the number n.
        const std::size_t to = next(plain.size());
        const std::uint32_t moved = plain[from].slot;
        packed.Move(from, to, n);
        plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(from));
        plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(to), Plain{n, moved});
        break;
      }
    }
    ExpectSame(packed, plain, probes, where);
  }
  packed.StableSort();
  std::stable_sort(plain.begin(), plain.end(),
                   [](const Plain& a, const Plain& b) { return a.number < b.number; });
  ExpectSame(packed, plain, probes, "sorted");
}

// A file whose numbers share their top half is one run, and sorts in place.
TEST(PackedEntries, OneRunSortsStably) {
  PackedEntries packed;
  const std::vector<std::int64_t> numbers = {9, 4, 9, 2, 7, 4};
  for (std::size_t i = 0; i < numbers.size(); ++i)
    packed.Append(numbers[i], static_cast<std::uint32_t>(i));
  packed.StableSort();
  // 4 was appended with slots 1 and 5, and 9 with 0 and 2; each pair must keep that order.
  const std::vector<Plain> want = {{2, 3}, {4, 1}, {4, 5}, {7, 4}, {9, 0}, {9, 2}};
  ExpectSame(packed, want, {0, 4, 5, 9, 10}, "one run");
}

}  // namespace
}  // namespace kv::store
