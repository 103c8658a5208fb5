// The first eight bytes of each slot's name (a film's title, a member's last name) and the slots
// in the order of those bytes, so that a name pattern finds its records without reading any
// other: 12 bytes a slot. A slot's two-letter prefix is the top of its key. The keys are taken
// as the file is read; the order is put together apart from the index (store/name_orders.h),
// from a copy of the keys sorted without the DataMutex, so that neither start-up nor the other
// terminals wait for a sort of every name. Until it is in place a search reads the keys in slot
// order, which finds the same slots.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/huge_page_allocator.h"

namespace kv::store {

using Prefix = std::array<char, 2>;

// A search pattern: "?" matches any character and every other character itself, position by
// position from the start of the name; a position past the name's end reads as a zero byte.
// The first eight positions are held as a mask over a key.
class NamePattern {
 public:
  static constexpr std::size_t kKeyBytes = 8;

  explicit NamePattern(std::string_view pattern);
  // When the pattern is no longer than a key, the key alone decides; else a match of the key
  // must still be checked against the whole name.
  bool DecidedByKey() const { return decided_; }
  // A key of 0 (no name, or no record) never matches.
  bool Matches(std::uint64_t key) const { return key != 0 && (key & mask_) == value_; }
  // The pattern's leading characters before any "?", at most a key's worth.
  std::size_t LiteralBytes() const { return literal_; }
  std::uint64_t Value() const { return value_; }
  // True when every character within the key lies in the literal start.
  bool AllLiteral() const { return allLiteral_; }

 private:
  std::uint64_t mask_ = 0;
  std::uint64_t value_ = 0;
  std::size_t literal_ = 0;
  bool decided_ = true;
  bool allLiteral_ = true;
};

class NameIndex {
 public:
  using Key = std::uint64_t;
  // The key of a name held in a field of `bytes` bytes, or given as text; 0 for no name.
  static Key KeyOf(const char* name, std::size_t bytes);
  static Key KeyOf(std::string_view name);
  static Prefix PrefixOfKey(Key key) {
    return Prefix{static_cast<char>(key >> 56), static_cast<char>(key >> 48)};
  }

  // --- loading: a key for each slot in turn --------------------------------------------------
  void BeginLoad(std::size_t slots);
  void AddLoaded(Key key) { keys_.push_back(key); }
  void EndLoad();

  // --- change ------------------------------------------------------------------------------
  // Room for `slots` slots.
  void Reserve(std::size_t slots);
  // A new slot after the last, and taking it away again.
  void Append(Key key);
  void PopBack();
  // A slot's name changed; 0 when it holds no record any more.
  void Set(std::size_t slot, Key key);

  // --- look-up -----------------------------------------------------------------------------
  std::size_t Slots() const { return keys_.size(); }
  Key KeyAt(std::int64_t slot) const {
    return slot >= 0 && static_cast<std::size_t>(slot) < keys_.size()
               ? keys_[static_cast<std::size_t>(slot)]
               : 0;
  }
  // The first slot from `from` on whose key matches, or nothing.
  std::optional<std::int64_t> NextMatch(const NamePattern& pattern, std::int64_t from) const;
  // Every slot whose key matches, in slot order.
  std::vector<std::int64_t> AllMatches(const NamePattern& pattern) const;

  // --- the order ----------------------------------------------------------------------------
  bool Ordered() const { return ordered_; }
  // An order being put together: taken from the keys (StartOrder, under the lock), sorted
  // (SortOrder, with no lock) and put in place (FinishOrder, under the lock again).
  struct OrderBuild {
#pragma pack(push, 4)
    struct Item {
      Key key;
      std::uint32_t slot;
    };
#pragma pack(pop)
    std::vector<Item> items;
    std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> order;
    std::uint64_t version = 0;
  };
  OrderBuild StartOrder() const;
  static void SortOrder(OrderBuild& build);
  // Puts the order in place when no key has changed since StartOrder; false (and nothing
  // changed) when one has, and the build must start again.
  bool FinishOrder(OrderBuild&& build);
  // All three at once, under the lock.
  void Order();

  // Memory held, with the order as it is once it has been put together.
  std::size_t MemoryBytes() const {
    return keys_.capacity() * sizeof(Key) +
           std::max(order_.capacity(), keys_.capacity()) * sizeof(std::uint32_t);
  }

 private:
  // The positions in order_ of the keys that begin with the pattern's literal start.
  std::pair<std::size_t, std::size_t> Range(const NamePattern& pattern) const;
  std::size_t OrderPosition(Key key, std::uint32_t slot) const;
  std::vector<Key, HugePageAllocator<Key>> keys_;  // by slot
  // The slots whose key is not 0, by key and then slot, once `ordered_`.
  std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> order_;
  bool ordered_ = true;
  // Rises with every change of the keys, so that an order built meanwhile is known stale.
  std::uint64_t version_ = 0;
};

}  // namespace kv::store
