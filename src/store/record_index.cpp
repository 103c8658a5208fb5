#include "store/record_index.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace kv::store {

namespace {

template <typename E>
bool NumberLess(const E& e, std::int64_t n) {
  return e.number < n;
}
template <typename E>
bool NumberGreater(std::int64_t n, const E& e) {
  return n < e.number;
}

}  // namespace

Prefix RecordIndex::PrefixFromName(std::string_view name) {
  Prefix p{0, 0};
  if (!name.empty()) {
    p[0] = name[0];
    if (name.size() > 1) p[1] = name[1];
  }
  return p;
}

void RecordIndex::ReserveFor(std::size_t entries) {
  // Room for the slots in use plus 100, grown in steps so additions stay cheap.
  if (entries_.capacity() < entries + 1) entries_.reserve(entries + 100);
  if (withPrefix_ && prefixes_.capacity() < entries + 1) prefixes_.reserve(entries + 100);
}

void RecordIndex::BeginLoad(std::int64_t slots) {
  entries_.clear();
  prefixes_.clear();
  loadedDeleted_.clear();
  entries_.reserve(static_cast<std::size_t>(slots) + 100);
  if (withPrefix_) prefixes_.reserve(static_cast<std::size_t>(slots) + 100);
  slotCount = deletedCount = liveCount = 0;
}

void RecordIndex::AddLoaded(std::int64_t number, const char* name) {
  if (number == -1)
    loadedDeleted_.push_back(Hold(number, slotCount));
  else
    entries_.push_back(Hold(number, slotCount));
  if (withPrefix_) prefixes_.push_back(Prefix{name[0], name[0] ? name[1] : '\0'});
  ++slotCount;
  if (number < 0)
    ++deletedCount;
  else
    ++liveCount;
}

void RecordIndex::EndLoad() {
  // The same order as a stable sort of every slot: the -1 entries were set apart in slot order
  // and go back in where -1 sorts. Files are mostly in number order, so the rest is often
  // sorted already.
  auto less = [](const Held& a, const Held& b) { return a.number < b.number; };
  if (!std::is_sorted(entries_.begin(), entries_.end(), less))
    std::stable_sort(entries_.begin(), entries_.end(), less);
  if (!loadedDeleted_.empty()) {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), -1, NumberLess<Held>);
    entries_.insert(at, loadedDeleted_.begin(), loadedDeleted_.end());
  }
  loadedDeleted_.clear();
  loadedDeleted_.shrink_to_fit();
}

std::size_t RecordIndex::FindPosition(std::int64_t number) const {
  return static_cast<std::size_t>(
      std::lower_bound(entries_.begin(), entries_.end(), number, NumberLess<Held>) -
      entries_.begin());
}

std::optional<std::int64_t> RecordIndex::FindSlot(std::int64_t number) const {
  std::size_t p = FindPosition(number);
  if (p < entries_.size() && entries_[p].number == number) return entries_[p].slot;
  return std::nullopt;
}

std::size_t RecordIndex::NextAfter(std::int64_t number) const {
  return static_cast<std::size_t>(
      std::upper_bound(entries_.begin(), entries_.end(), number, NumberGreater<Held>) -
      entries_.begin());
}

std::size_t RecordIndex::FirstLive() const {
  return static_cast<std::size_t>(
      std::find_if(entries_.begin(), entries_.end(), [](const Held& e) { return e.number >= 0; }) -
      entries_.begin());
}

PendingInsert RecordIndex::Insert(std::int64_t number, std::string_view name) {
  PendingInsert ins;
  ins.number = number;
  ReserveFor(entries_.size() + 1);
  if (deletedCount > 0 && !entries_.empty() && entries_.front().number < 0) {
    // Take the slot of the first deleted entry and drop that entry from the front.
    ins.slot = entries_.front().slot;
    ins.reusedSlot = true;
    entries_.erase(entries_.begin());
  } else {
    ins.slot = slotCount;
    if (withPrefix_) prefixes_.push_back(Prefix{0, 0});
  }
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(FindPosition(number)),
                  Hold(number, ins.slot));
  if (withPrefix_) {
    ins.oldPrefix = prefixes_[static_cast<std::size_t>(ins.slot)];
    prefixes_[static_cast<std::size_t>(ins.slot)] = PrefixFromName(name);
  }
  return ins;
}

void RecordIndex::CommitInsert(const PendingInsert& ins) {
  ++liveCount;
  if (ins.reusedSlot)
    --deletedCount;
  else
    ++slotCount;
}

void RecordIndex::RevertInsert(const PendingInsert& ins) {
  --liveCount;
  if (ins.reusedSlot)
    ++deletedCount;
  else
    --slotCount;
  UndoInsert(ins);
}

void RecordIndex::UndoInsert(const PendingInsert& ins) {
  std::size_t p = FindPosition(ins.number);
  while (p < entries_.size() && entries_[p].number == ins.number && entries_[p].slot != ins.slot)
    ++p;
  assert(p < entries_.size() && entries_[p].slot == ins.slot);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(p));
  if (ins.reusedSlot) {
    entries_.insert(entries_.begin(), Hold(-1, ins.slot));
    if (withPrefix_) prefixes_[static_cast<std::size_t>(ins.slot)] = ins.oldPrefix;
  } else if (withPrefix_) {
    prefixes_.pop_back();
  }
}

bool RecordIndex::Remove(std::int64_t number) {
  std::size_t p = FindPosition(number);
  if (p >= entries_.size() || entries_[p].number != number) return false;
  std::size_t d = FirstLive();
  if (p < d) return false;  // a deleted entry is not a live number
  std::int64_t slot = entries_[p].slot;
  // Entries d..p-1 move up by one; the removed item's slot joins the end of the deleted group.
  std::memmove(&entries_[d + 1], &entries_[d], (p - d) * sizeof(Held));
  entries_[d] = Hold(-1, slot);
  if (withPrefix_) prefixes_[static_cast<std::size_t>(slot)] = Prefix{0, 0};
  ++deletedCount;
  --liveCount;
  return true;
}

bool RecordIndex::Restore(std::int64_t number, std::int64_t slot, std::string_view name) {
  if (number < 0 || FindSlot(number)) return false;
  const std::size_t live = FirstLive();
  std::size_t d = 0;
  while (d < live && entries_[d].slot != static_cast<std::uint32_t>(slot)) ++d;
  if (d == live) return false;
  // Entries after the deleted one up to the number's place move down by one, so the entry
  // goes back where it sorts without growing the vector.
  const std::size_t p = FindPosition(number);
  std::memmove(&entries_[d], &entries_[d + 1], (p - 1 - d) * sizeof(Held));
  entries_[p - 1] = Hold(number, slot);
  if (withPrefix_) prefixes_[static_cast<std::size_t>(slot)] = PrefixFromName(name);
  --deletedCount;
  ++liveCount;
  return true;
}

void RecordIndex::SetPrefix(std::int64_t slot, std::string_view name) {
  if (withPrefix_ && slot >= 0 && static_cast<std::size_t>(slot) < prefixes_.size())
    prefixes_[static_cast<std::size_t>(slot)] = PrefixFromName(name);
}

std::size_t RecordIndex::MemoryBytes() const {
  return entries_.capacity() * sizeof(Held) + prefixes_.capacity() * sizeof(Prefix);
}

}  // namespace kv::store
