// The index must give exactly the results of the plain array walked from the front and sorted
// by a stable insertion sort; a literal model of those rules is the reference.
#include "store/record_index.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kv::store {
namespace {

struct Model {
  std::vector<IndexEntry> entries;  // without the terminator
  std::int64_t slots = 0, deleted = 0, live = 0;

  void Load(const std::vector<std::int64_t>& numbers) {
    for (std::int64_t n : numbers) {
      entries.push_back({n, slots++});
      ++(n < 0 ? deleted : live);
    }
    for (std::size_t i = 1; i < entries.size(); ++i)  // stable insertion sort
      for (std::size_t j = i; j > 0 && entries[j - 1].number > entries[j].number; --j)
        std::swap(entries[j - 1], entries[j]);
  }
  std::size_t FindPosition(std::int64_t n) const {
    std::size_t p = 0;
    while (p < entries.size() && entries[p].number < n) ++p;
    return p;
  }
  std::size_t NextAfter(std::int64_t n) const {
    std::size_t p = 0;
    while (p < entries.size() && entries[p].number <= n) ++p;
    return p;
  }
  std::int64_t Insert(std::int64_t n) {
    std::size_t p = FindPosition(n);
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(p), IndexEntry{n, 0});
    std::int64_t slot;
    if (deleted > 0) {
      slot = entries[0].slot;
      entries[p].slot = slot;
      entries.erase(entries.begin());
      --deleted;
    } else {
      slot = slots++;
      entries[p].slot = slot;
    }
    ++live;
    return slot;
  }
  void Remove(std::int64_t n) {
    std::size_t d = 0;
    while (d < entries.size() && entries[d].number == -1) ++d;
    std::size_t p = FindPosition(n);
    std::int64_t slot = entries[p].slot;
    for (std::size_t i = p; i > d; --i) entries[i] = entries[i - 1];
    entries[d] = {-1, slot};
    ++deleted;
    --live;
  }
};

RecordIndex Loaded(const std::vector<std::int64_t>& numbers) {
  RecordIndex index(true);
  index.BeginLoad(static_cast<std::int64_t>(numbers.size()));
  for (std::int64_t n : numbers) index.AddLoaded(n, n < 0 ? "\0\0" : "AB", 2);
  index.EndLoad();
  return index;
}

void ExpectSame(const RecordIndex& index, const Model& model, const std::string& where) {
  ASSERT_EQ(index.Size(), model.entries.size()) << where;
  for (std::size_t i = 0; i < model.entries.size(); ++i) {
    EXPECT_EQ(index.At(i).number, model.entries[i].number) << where << " position " << i;
    EXPECT_EQ(index.At(i).slot, model.entries[i].slot) << where << " position " << i;
  }
  EXPECT_EQ(index.At(index.Terminator()).number, 0) << where;
  EXPECT_EQ(index.slotCount, model.slots) << where;
  EXPECT_EQ(index.deletedCount, model.deleted) << where;
  EXPECT_EQ(index.liveCount, model.live) << where;
}

TEST(RecordIndex, LoadSortsStablyWithDeletedSlotsFirst) {
  // Duplicates (a damaged file) keep slot order, so a look-up finds the lower slot.
  const std::vector<std::int64_t> numbers = {9, -1, 4, 9, -1, 2, 7};
  RecordIndex index = Loaded(numbers);
  Model model;
  model.Load(numbers);
  ExpectSame(index, model, "load");
  EXPECT_EQ(index.FindSlot(9), 0);
  EXPECT_EQ(index.FirstLive(), 2u);
  // Stock numbers are loaded as stored: other negatives sort before -1, and 0 after it.
  for (const auto& stock : {std::vector<std::int64_t>{3, -5, -1, 0, -1, -7, 2},
                            std::vector<std::int64_t>{1, 2, -1, 3}}) {
    Model m;
    m.Load(stock);
    ExpectSame(Loaded(stock), m, "stock load");
  }
}

TEST(RecordIndex, InsertReusesTheFirstDeletedSlot) {
  RecordIndex index = Loaded({5, -1, 3, -1});
  PendingInsert ins = index.Insert(4, "NEW");
  EXPECT_TRUE(ins.reusedSlot);
  EXPECT_EQ(ins.slot, 1);
  index.CommitInsert(ins);
  EXPECT_EQ(index.slotCount, 4);
  EXPECT_EQ(index.deletedCount, 1);
  EXPECT_EQ(index.liveCount, 3);
  const std::vector<IndexEntry> want = {{-1, 3}, {3, 2}, {4, 1}, {5, 0}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(index.At(i).number, want[i].number);
    EXPECT_EQ(index.At(i).slot, want[i].slot);
  }
  EXPECT_EQ((index.PrefixOf(1)), (Prefix{'N', 'E'}));
}

TEST(RecordIndex, InsertAboveEveryNumberGoesBeforeTheTerminator) {
  RecordIndex index = Loaded({1, 2, 3});
  PendingInsert ins = index.Insert(100, "Z");
  index.CommitInsert(ins);
  EXPECT_FALSE(ins.reusedSlot);
  EXPECT_EQ(ins.slot, 3);
  EXPECT_EQ(index.At(3).number, 100);
  EXPECT_EQ(index.Terminator(), 4u);
  EXPECT_EQ(index.At(4).number, 0);
  EXPECT_EQ(index.slotCount, 4);
}

TEST(RecordIndex, RemovingTheLowestNumberJoinsTheEndOfTheDeletedGroup) {
  RecordIndex index = Loaded({10, -1, 20, 30});
  ASSERT_TRUE(index.Remove(10));
  EXPECT_EQ(index.At(0).number, -1);
  EXPECT_EQ(index.At(0).slot, 1);
  EXPECT_EQ(index.At(1).number, -1);
  EXPECT_EQ(index.At(1).slot, 0);
  EXPECT_EQ(index.At(2).number, 20);
  EXPECT_EQ(index.PrefixOf(0), (Prefix{0, 0}));
  EXPECT_EQ(index.deletedCount, 2);
  EXPECT_EQ(index.liveCount, 2);
  // Neither an absent number nor a deleted entry can be removed.
  EXPECT_FALSE(index.Remove(15));
  EXPECT_FALSE(index.Remove(-1));
  EXPECT_EQ(index.deletedCount, 2);
}

TEST(RecordIndex, NextAfterTheHighestIsTheTerminator) {
  RecordIndex index = Loaded({-1, 3, 8});
  EXPECT_EQ(index.NextAfter(3), 2u);
  EXPECT_EQ(index.NextAfter(8), index.Terminator());
  EXPECT_EQ(index.FindPosition(9), index.Terminator());
  EXPECT_FALSE(index.FindSlot(9).has_value());
}

TEST(RecordIndex, UndoLeavesTheIndexAsItWas) {
  for (bool withDeleted : {true, false}) {
    RecordIndex index =
        Loaded(withDeleted ? std::vector<std::int64_t>{4, -1, 2} : std::vector<std::int64_t>{4, 2});
    Model model;
    model.Load(withDeleted ? std::vector<std::int64_t>{4, -1, 2} : std::vector<std::int64_t>{4, 2});
    const Prefix before = index.PrefixOf(1);
    PendingInsert ins = index.Insert(3, "XY");
    index.UndoInsert(ins);
    ExpectSame(index, model, withDeleted ? "undo reuse" : "undo append");
    EXPECT_EQ(index.PrefixOf(1), before);
    // The next insertion takes the same slot the undone one had.
    EXPECT_EQ(index.Insert(3, "XY").slot, ins.slot);
  }
}

// A removal whose commit was not written is taken back: the number returns at its own slot,
// with its prefix and the counts as they were, wherever it sorts and whatever is deleted.
TEST(RecordIndex, RestoreTakesARemovalBack) {
  const std::vector<std::vector<std::int64_t>> files = {
      {10, 20, 30}, {10, -1, 20, -1, 30}, {-1, 30, 20, 10}, {5}};
  for (const auto& numbers : files) {
    for (std::int64_t n : numbers) {
      if (n < 0) continue;
      const std::string where =
          "number " + std::to_string(n) + " of " + std::to_string(numbers.size()) + " slots";
      RecordIndex index = Loaded(numbers);
      Model model;
      model.Load(numbers);
      const std::int64_t slot = *index.FindSlot(n);
      ASSERT_TRUE(index.Remove(n));
      ASSERT_TRUE(index.Restore(n, slot, "AB")) << where;
      ExpectSame(index, model, where);
      EXPECT_EQ(index.PrefixOf(slot), (Prefix{'A', 'B'})) << where;
    }
  }
  // Only a deleted slot takes a number back, and only a number not live already.
  RecordIndex index = Loaded({10, 20, -1});
  ASSERT_TRUE(index.Remove(10));
  EXPECT_FALSE(index.Restore(10, 1, "AB"));  // 20's slot
  EXPECT_FALSE(index.Restore(10, 7, "AB"));  // no such slot
  EXPECT_FALSE(index.Restore(20, 0, "AB"));  // 20 is live
  EXPECT_EQ(index.deletedCount, 2);
  EXPECT_EQ(index.liveCount, 1);
  EXPECT_TRUE(index.Restore(10, 0, "AB"));
  EXPECT_FALSE(index.Restore(10, 0, "AB"));
}

// Random insertions and removals of `number(k)` for k from 1 to 250, checked against the model
// at every step.
template <typename Number>
void RandomOperationsMatchTheModel(Number number) {
  std::uint64_t state = 12345;
  auto next = [&](int range) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(range));
  };
  std::vector<std::int64_t> numbers;
  for (int i = 0; i < 60; ++i) numbers.push_back(next(5) == 0 ? -1 : number(1 + next(200)));
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(
      std::unique(numbers.begin(), numbers.end(), [](auto a, auto b) { return a == b && a > 0; }),
      numbers.end());
  std::reverse(numbers.begin(), numbers.end());
  RecordIndex index = Loaded(numbers);
  Model model;
  model.Load(numbers);
  for (int step = 0; step < 400; ++step) {
    const std::int64_t n = number(1 + next(250));
    const bool present = index.FindSlot(n).has_value();
    ASSERT_EQ(present, model.FindPosition(n) < model.entries.size() &&
                           model.entries[model.FindPosition(n)].number == n);
    EXPECT_EQ(index.FindPosition(n), model.FindPosition(n));
    EXPECT_EQ(index.NextAfter(n), model.NextAfter(n));
    if (present) {
      index.Remove(n);
      model.Remove(n);
    } else {
      PendingInsert ins = index.Insert(n, "AB");
      index.CommitInsert(ins);
      EXPECT_EQ(ins.slot, model.Insert(n));
    }
    ExpectSame(index, model, "step " + std::to_string(step));
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(RecordIndex, RandomOperationsMatchTheLinearModel) {
  RandomOperationsMatchTheModel([](std::int64_t k) { return k; });
}

// Numbers whose top 32 bits differ are held in separate runs; the answers must not change
// where runs meet, split or empty, nor near the largest number.
TEST(RecordIndex, NumbersAcrossTopHalvesMatchTheLinearModel) {
  RandomOperationsMatchTheModel([](std::int64_t k) -> std::int64_t {
    if (k > 240) return std::numeric_limits<std::int64_t>::max() - (250 - k);
    return ((k * 2654435761) % 31) << 32 | k;
  });
  // Stock numbers are any 64-bit value, below -1 as well, and need not be in order on file.
  constexpr std::int64_t k32 = std::int64_t{1} << 32;
  const std::vector<std::int64_t> stock = {3,  -(k32 << 8), -1,  0,    -5, 2 * k32,
                                           -1, k32 - 1,     k32, -k32, 2};
  RecordIndex index = Loaded(stock);
  Model model;
  model.Load(stock);
  ExpectSame(index, model, "stock across top halves");
  for (std::int64_t n : stock)
    for (std::int64_t probe : {n - 1, n, n + 1}) {
      EXPECT_EQ(index.FindPosition(probe), model.FindPosition(probe)) << probe;
      EXPECT_EQ(index.NextAfter(probe), model.NextAfter(probe)) << probe;
    }
}

}  // namespace
}  // namespace kv::store
