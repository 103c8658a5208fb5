#include "store/record_index.h"

#include <algorithm>
#include <cassert>

namespace kv::store {

void RecordIndex::ReserveFor(std::size_t entries) {
  // Room for the slots in use plus 100, grown in steps so additions stay cheap.
  if (entries_.Capacity() < entries + 1) entries_.Reserve(entries + 100);
  if (withPrefix_) names_.Reserve(entries + 1);
}

void RecordIndex::BeginLoad(std::int64_t slots) {
  entries_.Clear();
  loadedDeleted_.clear();
  loadedInOrder_ = true;
  entries_.Reserve(static_cast<std::size_t>(slots) + 100);
  if (withPrefix_) names_.BeginLoad(static_cast<std::size_t>(slots));
  slotCount = deletedCount = liveCount = 0;
}

void RecordIndex::AddLoaded(std::int64_t number, const char* name, std::size_t nameBytes) {
  const auto slot = static_cast<std::uint32_t>(slotCount);
  if (number == -1) {
    loadedDeleted_.push_back(slot);
  } else {
    if (!entries_.Empty() && number < lastLoaded_) loadedInOrder_ = false;
    lastLoaded_ = number;
    entries_.Append(number, slot);
  }
  if (withPrefix_) names_.AddLoaded(number < 0 ? 0 : NameIndex::KeyOf(name, nameBytes));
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
  if (!loadedInOrder_) entries_.StableSort();
  entries_.Insert(entries_.LowerBound(-1), -1, loadedDeleted_.data(), loadedDeleted_.size());
  loadedDeleted_.clear();
  loadedDeleted_.shrink_to_fit();
  if (withPrefix_) names_.EndLoad();
}

std::size_t RecordIndex::FindPosition(std::int64_t number) const {
  return entries_.LowerBound(number);
}

std::optional<std::int64_t> RecordIndex::FindSlot(std::int64_t number) const {
  std::size_t p = FindPosition(number);
  if (p < entries_.Size() && entries_.Number(p) == number) return entries_.Slot(p);
  return std::nullopt;
}

std::size_t RecordIndex::NextAfter(std::int64_t number) const {
  return entries_.UpperBound(number);
}

std::size_t RecordIndex::FirstLive() const {
  return entries_.FirstNotNegative();
}

PendingInsert RecordIndex::Insert(std::int64_t number, std::string_view name) {
  PendingInsert ins;
  ins.number = number;
  ReserveFor(entries_.Size() + 1);
  if (deletedCount > 0 && !entries_.Empty() && entries_.Number(0) < 0) {
    // Take the slot of the first deleted entry and drop that entry from the front.
    ins.slot = entries_.Slot(0);
    ins.reusedSlot = true;
    entries_.Erase(0);
  } else {
    ins.slot = slotCount;
  }
  entries_.Insert(FindPosition(number), number, static_cast<std::uint32_t>(ins.slot));
  if (withPrefix_) {
    ins.oldKey = names_.KeyAt(ins.slot);
    if (ins.reusedSlot)
      names_.Set(static_cast<std::size_t>(ins.slot), NameIndex::KeyOf(name));
    else
      names_.Append(NameIndex::KeyOf(name));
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
  while (p < entries_.Size() && entries_.Number(p) == ins.number && entries_.Slot(p) != ins.slot)
    ++p;
  assert(p < entries_.Size() && entries_.Slot(p) == ins.slot);
  entries_.Erase(p);
  if (ins.reusedSlot) {
    entries_.Insert(0, -1, static_cast<std::uint32_t>(ins.slot));
    if (withPrefix_) names_.Set(static_cast<std::size_t>(ins.slot), ins.oldKey);
  } else if (withPrefix_) {
    names_.PopBack();
  }
}

bool RecordIndex::Remove(std::int64_t number) {
  std::size_t p = FindPosition(number);
  if (p >= entries_.Size() || entries_.Number(p) != number) return false;
  std::size_t d = FirstLive();
  if (p < d) return false;  // a deleted entry is not a live number
  std::int64_t slot = entries_.Slot(p);
  // Entries d..p-1 move up by one; the removed item's slot joins the end of the deleted group.
  entries_.Move(p, d, -1);
  if (withPrefix_) names_.Set(static_cast<std::size_t>(slot), 0);
  ++deletedCount;
  --liveCount;
  return true;
}

bool RecordIndex::Restore(std::int64_t number, std::int64_t slot, std::string_view name) {
  if (number < 0 || FindSlot(number)) return false;
  const std::size_t live = FirstLive();
  std::size_t d = 0;
  while (d < live && entries_.Slot(d) != static_cast<std::uint32_t>(slot)) ++d;
  if (d == live) return false;
  // Entries after the deleted one up to the number's place move down by one, so the entry
  // goes back where it sorts without growing the vector.
  const std::size_t p = FindPosition(number);
  entries_.Move(d, p - 1, number);
  if (withPrefix_) names_.Set(static_cast<std::size_t>(slot), NameIndex::KeyOf(name));
  --deletedCount;
  ++liveCount;
  return true;
}

void RecordIndex::SetPrefix(std::int64_t slot, std::string_view name) {
  if (withPrefix_ && slot >= 0) names_.Set(static_cast<std::size_t>(slot), NameIndex::KeyOf(name));
}

std::size_t RecordIndex::MemoryBytes() const {
  return entries_.MemoryBytes() + names_.MemoryBytes();
}

}  // namespace kv::store
