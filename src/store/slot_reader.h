// Reading many slots of a record file through one open handle, for scans that walk the file.
// Opening, seeking and closing per record costs three system calls a slot; this keeps the file
// open for one holding of the DataMutex and reads runs of consecutive slots into a window that
// grows while the scan is dense and shrinks while it jumps (a prefix-filtered title search).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "store/data_file.h"
#include "store/shop.h"

namespace kv::store {

class SlotReader {
 public:
  // Opens the file for reading; nothing when it cannot be opened. The reader must not outlive
  // the holding of the lock it was opened under.
  static std::optional<SlotReader> Open(const DataLock& lock, const Shop& shop,
                                        std::string_view file, std::size_t recordSize);
  SlotReader(SlotReader&& other) noexcept;
  SlotReader& operator=(SlotReader&&) = delete;
  ~SlotReader();

  // The bytes of one slot, valid until the next call; nullptr on a short or failed read.
  const char* Slot(std::int64_t slot) {
    assert(lock_->Held());
    if (slot >= first_ && slot < first_ + count_)
      return buffer_.data() + static_cast<std::size_t>(slot - first_) * recordSize_;
    return Fill(slot) ? buffer_.data() : nullptr;
  }
  // Copies one slot; false on a short or failed read.
  bool Read(std::int64_t slot, void* record);

 private:
  SlotReader(const DataLock& lock, DataFile file, std::size_t recordSize);
  bool Fill(std::int64_t slot);

  const DataLock* lock_;
  DataFile file_;
  std::size_t recordSize_;
  std::vector<char> buffer_;  // borrowed from the thread's spare window while the reader lives
  std::int64_t first_ = 0;    // first slot held in the window
  std::int64_t count_ = 0;    // slots held
  std::int64_t window_ = 0;   // slots the next read asks for
};

// film.dat through a SlotReader.
class FilmSlotReader {
 public:
  static std::optional<FilmSlotReader> Open(const DataLock& lock, const Shop& shop);
  bool Read(std::int64_t slot, FilmRecord& record) { return reader_.Read(slot, &record); }
  // The record's bytes in place, valid until the next call; nullptr on a failed read. A scan
  // looks at a field or two of most records and copies only the ones it keeps.
  const char* Slot(std::int64_t slot) { return reader_.Slot(slot); }

 private:
  explicit FilmSlotReader(SlotReader reader) : reader_(std::move(reader)) {}
  SlotReader reader_;
};

// MatchTitlePattern for scans: the same rule, with the record read through `reader`. `pattern`
// is already at least two characters (TwoCharacterPattern). `readFailed` is set when the prefix
// matched but the record could not be read.
bool MatchTitlePattern(const DataLock&, const Shop& shop, std::string_view pattern,
                       std::int64_t slot, FilmSlotReader& reader, FilmRecord& record,
                       bool& readFailed);

}  // namespace kv::store
