// The sorted in-memory index of a record file: deleted slots first, then live numbers
// ascending, ended by a (0, 0) entry; with an optional name index of the live slots.
// Film, member and stock files share this one implementation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/huge_page_allocator.h"
#include "store/name_index.h"
#include "store/packed_entries.h"

namespace kv::store {

struct IndexEntry {
  std::int64_t number;
  std::int64_t slot;
};

// What an insertion changed, so it can be counted once the record write succeeds or undone
// when it fails.
struct PendingInsert {
  std::int64_t number = 0;
  std::int64_t slot = 0;
  bool reusedSlot = false;
  NameIndex::Key oldKey = 0;
};

class RecordIndex {
 public:
  explicit RecordIndex(bool withPrefix) : withPrefix_(withPrefix) {}

  // --- loading -----------------------------------------------------------------------------
  // The most slots an index holds.
  static constexpr std::int64_t kMaxSlots = 0xFFFFFFFF;
  // Starts a fresh build for a file of `slots` records (at most kMaxSlots).
  void BeginLoad(std::int64_t slots);
  // Slot n's number (as stored after the caller's normalisation) and its name field of
  // `nameBytes` bytes; a deleted slot's name is not indexed.
  void AddLoaded(std::int64_t number, const char* name, std::size_t nameBytes);
  // Sorts the entries (stable, ascending) and appends the terminator.
  void EndLoad();

  // --- look-up -----------------------------------------------------------------------------
  // First position whose number is not below `number`, or the terminator position.
  std::size_t FindPosition(std::int64_t number) const;
  std::optional<std::int64_t> FindSlot(std::int64_t number) const;
  // First position whose number is greater than `number`, or the terminator position.
  std::size_t NextAfter(std::int64_t number) const;
  // Position of the first entry that is not a deleted slot.
  std::size_t FirstLive() const;

  // Entries before the terminator (always equal to the slot count).
  std::size_t Size() const { return entries_.Size(); }
  std::size_t Terminator() const { return entries_.Size(); }
  // Entry at a position; the terminator position reads (0, 0).
  IndexEntry At(std::size_t position) const {
    return position < entries_.Size()
               ? IndexEntry{entries_.Number(position), entries_.Slot(position)}
               : IndexEntry{0, 0};
  }

  // --- change ------------------------------------------------------------------------------
  // Places a new live number (not yet in the index) and chooses its slot: the first deleted
  // slot when there is one, else a new slot at the end of the file. Counts stay as they are.
  PendingInsert Insert(std::int64_t number, std::string_view name);
  // After the record write succeeded.
  void CommitInsert(const PendingInsert& insert);
  // After the record write failed: the index is as it was before Insert.
  void UndoInsert(const PendingInsert& insert);
  // After CommitInsert, when the commit that carried the record was not written after all.
  void RevertInsert(const PendingInsert& insert);
  // Turns a live entry into a deleted one at the end of the deleted group.
  bool Remove(std::int64_t number);
  // Undoes Remove when the commit that carried the deletion was not written after all: the
  // deleted entry of `slot` becomes `number` again, with the name `name`. False (and
  // nothing changed) when `slot` is not a deleted entry or `number` is live already.
  [[nodiscard]] bool Restore(std::int64_t number, std::int64_t slot, std::string_view name);
  // A live slot's name changed.
  void SetPrefix(std::int64_t slot, std::string_view name);

  // --- names -------------------------------------------------------------------------------
  bool HasPrefix() const { return withPrefix_; }
  // The first two bytes of a live slot's name; zeros for a deleted or nameless slot.
  Prefix PrefixOf(std::int64_t slot) const { return NameIndex::PrefixOfKey(names_.KeyAt(slot)); }
  const NameIndex& Names() const { return names_; }
  NameIndex& Names() { return names_; }

  // --- counts ------------------------------------------------------------------------------
  std::int64_t slotCount = 0;
  std::int64_t deletedCount = 0;
  std::int64_t liveCount = 0;

  // Memory held by the index and its name index, in bytes.
  std::size_t MemoryBytes() const;

 private:
  void ReserveFor(std::size_t entries);

  bool withPrefix_;
  PackedEntries entries_;
  // While loading: the slots numbered -1, kept apart so a file in number order needs no sort,
  // and whether the other numbers came in order.
  std::vector<std::uint32_t> loadedDeleted_;
  bool loadedInOrder_ = true;
  std::int64_t lastLoaded_ = 0;
  NameIndex names_;  // empty without names
};

}  // namespace kv::store
