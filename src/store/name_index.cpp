#include "store/name_index.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <limits>
#include <utility>

namespace kv::store {

namespace {

// The key's bytes from the top down are the name's first bytes, so keys order as the names'
// first eight bytes (unsigned) do.
NameIndex::Key KeyFromBytes(const char* bytes, std::size_t n) {
  NameIndex::Key key = 0;
  for (std::size_t i = 0; i < NamePattern::kKeyBytes; ++i) {
    key <<= 8;
    if (i < n) key |= static_cast<unsigned char>(bytes[i]);
  }
  return key;
}

}  // namespace

NamePattern::NamePattern(std::string_view pattern) {
  decided_ = pattern.size() <= kKeyBytes;
  bool inLiteral = true;
  for (std::size_t i = 0; i < kKeyBytes && i < pattern.size(); ++i) {
    const unsigned shift = static_cast<unsigned>(8 * (kKeyBytes - 1 - i));
    if (pattern[i] == '?') {
      inLiteral = false;
      continue;
    }
    if (inLiteral)
      ++literal_;
    else
      allLiteral_ = false;
    mask_ |= std::uint64_t{0xFF} << shift;
    value_ |= std::uint64_t{static_cast<unsigned char>(pattern[i])} << shift;
  }
}

NameIndex::Key NameIndex::KeyOf(const char* name, std::size_t bytes) {
  const void* zero = std::memchr(name, 0, bytes);
  const std::size_t n =
      zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - name) : bytes;
  return KeyFromBytes(name, n);
}

NameIndex::Key NameIndex::KeyOf(std::string_view name) {
  return KeyOf(name.data(), name.size());
}

void NameIndex::BeginLoad(std::size_t slots) {
  ++version_;
  keys_.clear();
  order_.clear();
  order_.shrink_to_fit();
  ordered_ = false;
  Reserve(slots);
}

void NameIndex::Reserve(std::size_t slots) {
  // Grown a little at a time: a large shop's index has no room to double into.
  if (keys_.capacity() < slots) keys_.reserve(slots + 100);
  if (ordered_ && order_.capacity() < slots) order_.reserve(slots + 100);
}

void NameIndex::EndLoad() {}

NameIndex::OrderBuild NameIndex::StartOrder() const {
  OrderBuild build;
  build.version = version_;
  build.items.reserve(keys_.size());
  for (std::size_t s = 0; s < keys_.size(); ++s)
    if (keys_[s] != 0)
      build.items.push_back(OrderBuild::Item{keys_[s], static_cast<std::uint32_t>(s)});
  // Room for the index to grow into, as Reserve keeps it.
  build.order.reserve(keys_.capacity());
  return build;
}

void NameIndex::SortOrder(OrderBuild& build) {
  using Item = OrderBuild::Item;
  std::vector<Item>& items = build.items;
  const auto before = [](const Item& a, const Item& b) { return a.key < b.key; };
  if (!std::is_sorted(items.begin(), items.end(), before)) {
    // A radix sort of 11 bits a pass from the lowest: stable, so equal keys keep their slots in
    // order, and in linear time, which a comparison sort of a large shop's titles is not. A pass
    // whose digit is the same in every key is left out.
    constexpr unsigned kBits = 11;
    constexpr std::size_t kDigits = std::size_t{1} << kBits;
    constexpr unsigned kPasses = (64 + kBits - 1) / kBits;
    std::vector<std::array<std::uint32_t, kDigits>> counts(kPasses);
    for (const Item& item : items)
      for (unsigned p = 0; p < kPasses; ++p) ++counts[p][(item.key >> (p * kBits)) & (kDigits - 1)];
    std::vector<Item> other(items.size());
    for (unsigned p = 0; p < kPasses; ++p) {
      auto& count = counts[p];
      if (std::any_of(count.begin(), count.end(),
                      [&](std::uint32_t c) { return c == items.size(); }))
        continue;
      std::uint32_t at = 0;
      for (auto& c : count) at += std::exchange(c, at);
      for (const Item& item : items)
        other[count[(item.key >> (p * kBits)) & (kDigits - 1)]++] = item;
      items.swap(other);
    }
  }
  build.order.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) build.order[i] = items[i].slot;
  std::vector<Item>().swap(items);
}

bool NameIndex::FinishOrder(OrderBuild&& build) {
  if (ordered_) return true;
  if (build.version != version_) return false;
  order_ = std::move(build.order);
  ordered_ = true;
  return true;
}

void NameIndex::Order() {
  if (ordered_) return;
  OrderBuild build = StartOrder();
  SortOrder(build);
  [[maybe_unused]] const bool placed = FinishOrder(std::move(build));
  assert(placed);
}

std::size_t NameIndex::OrderPosition(Key key, std::uint32_t slot) const {
  return static_cast<std::size_t>(std::partition_point(order_.begin(), order_.end(),
                                                       [&](std::uint32_t s) {
                                                         const Key k = keys_[s];
                                                         return k < key || (k == key && s < slot);
                                                       }) -
                                  order_.begin());
}

void NameIndex::Append(Key key) {
  ++version_;
  Reserve(keys_.size() + 1);
  keys_.push_back(key);
  const auto slot = static_cast<std::uint32_t>(keys_.size() - 1);
  if (ordered_ && key != 0)
    order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(OrderPosition(key, slot)), slot);
}

void NameIndex::PopBack() {
  ++version_;
  Set(keys_.size() - 1, 0);
  keys_.pop_back();
}

void NameIndex::Set(std::size_t slot, Key key) {
  if (slot >= keys_.size()) return;
  const Key old = keys_[slot];
  if (old == key) return;
  ++version_;
  const auto s = static_cast<std::uint32_t>(slot);
  const auto at = [this](std::size_t p) { return order_.begin() + static_cast<std::ptrdiff_t>(p); };
  if (ordered_ && old != 0) order_.erase(at(OrderPosition(old, s)));
  keys_[slot] = key;
  if (ordered_ && key != 0) order_.insert(at(OrderPosition(key, s)), s);
}

std::pair<std::size_t, std::size_t> NameIndex::Range(const NamePattern& pattern) const {
  assert(ordered_);
  const std::size_t literal = pattern.LiteralBytes();
  const Key top = ~Key{0} << (8 * (NamePattern::kKeyBytes - literal));
  const Key low = pattern.Value() & top;
  const Key high = low | ~top;
  const auto lo = std::partition_point(order_.begin(), order_.end(),
                                       [&](std::uint32_t s) { return keys_[s] < low; });
  const auto hi =
      std::partition_point(lo, order_.end(), [&](std::uint32_t s) { return keys_[s] <= high; });
  return {static_cast<std::size_t>(lo - order_.begin()),
          static_cast<std::size_t>(hi - order_.begin())};
}

std::optional<std::int64_t> NameIndex::NextMatch(const NamePattern& pattern,
                                                 std::int64_t from) const {
  const std::size_t slots = keys_.size();
  std::size_t s = static_cast<std::size_t>(std::max<std::int64_t>(from, 0));
  if (s >= slots) return std::nullopt;
  if (pattern.LiteralBytes() == 0 || !ordered_) {
    // A "?" first, or no order yet: only the keys themselves can tell.
    for (; s < slots; ++s)
      if (pattern.Matches(keys_[s])) return static_cast<std::int64_t>(s);
    return std::nullopt;
  }
  const auto [lo, hi] = Range(pattern);
  if (lo == hi) return std::nullopt;
  // Walking on from `from` meets one of `range` matches spread over the file after about
  // slots / range steps; reading the range costs its length. Walk a few times that first when
  // it is the shorter way, then take the least slot of the range.
  const std::size_t range = hi - lo;
  const std::size_t budget = 4 * (slots / range) + 64;
  if (range > budget) {
    for (const std::size_t end = std::min(slots, s + budget); s < end; ++s)
      if (pattern.Matches(keys_[s])) return static_cast<std::int64_t>(s);
    if (s == slots) return std::nullopt;
  }
  std::uint32_t best = std::numeric_limits<std::uint32_t>::max();
  bool found = false;
  for (std::size_t i = lo; i < hi; ++i) {
    const std::uint32_t slot = order_[i];
    if (slot < s || slot > best) continue;
    if (!pattern.AllLiteral() && !pattern.Matches(keys_[slot])) continue;
    best = slot;
    found = true;
  }
  return found ? std::optional<std::int64_t>(best) : std::nullopt;
}

std::vector<std::int64_t> NameIndex::AllMatches(const NamePattern& pattern) const {
  std::vector<std::int64_t> slots;
  if (pattern.LiteralBytes() == 0 || !ordered_) {
    for (std::size_t s = 0; s < keys_.size(); ++s)
      if (pattern.Matches(keys_[s])) slots.push_back(static_cast<std::int64_t>(s));
    return slots;
  }
  const auto [lo, hi] = Range(pattern);
  for (std::size_t i = lo; i < hi; ++i)
    if (pattern.Matches(keys_[order_[i]])) slots.push_back(order_[i]);
  std::sort(slots.begin(), slots.end());
  return slots;
}

}  // namespace kv::store
