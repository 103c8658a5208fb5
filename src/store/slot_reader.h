// Reading many slots of a record file through one open handle, for scans that walk the file.
// It reads through the shop's kept handle of the file (store/kept_files.h), and reads runs of
// consecutive slots into a window that grows while the scan is dense and shrinks while it jumps
// (a prefix-filtered title search).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "store/data_file.h"
#include "store/record_files.h"
#include "store/shop.h"

namespace kv::store {

class SlotReader {
 public:
  // Reads the file through the shop's kept handle; nothing when it cannot be opened. The reader
  // must not outlive the holding of the lock it was opened under.
  [[nodiscard]] static std::optional<SlotReader> Open(const DataLock& lock, const Shop& shop,
                                                      std::string_view file, std::size_t recordSize)
      REQUIRES(shop.dataMutex);
  // A reader of the file as it is on disk, with no lock and no committed images: for a read
  // made before the shop is open (the index preload), whose result is checked before use.
  [[nodiscard]] static std::optional<SlotReader> OpenOnDisk(FileSystem& files,
                                                            const std::filesystem::path& dir,
                                                            std::string_view file,
                                                            std::size_t recordSize);
  SlotReader(SlotReader&& other) noexcept;
  SlotReader& operator=(SlotReader&&) = delete;
  ~SlotReader();

  // The bytes of one slot, valid until the next call; nullptr on a short or failed read.
  const char* Slot(std::int64_t slot) {
    assert(!lock_ || lock_->Held());
    if (file_ && journal_->AnyPending())
      if (const char* held = journal_->Pending(*file_, slot)) return held;
    if (slot >= first_ && slot < first_ + count_)
      return buffer_.data() + static_cast<std::size_t>(slot - first_) * recordSize_;
    return Fill(slot) ? buffer_.data() : nullptr;
  }
  // Copies one slot; false on a short or failed read.
  [[nodiscard]] bool Read(std::int64_t slot, void* record);
  // Copies `count` consecutive slots from `first` straight into `into`, with one read of the
  // file and no copy through the window; false when any of them could not be read.
  [[nodiscard]] bool ReadRun(std::int64_t first, std::int64_t count, void* into);
  // The file's size in bytes, or -1; committed records not yet written count.
  std::int64_t Size() const;
  // After a short read: true when the file could not be read, false when it ended.
  bool Failed() const { return failed_; }

 private:
  SlotReader(const DataLock* lock, const Journal* journal, std::string_view name,
             std::shared_ptr<const DataFile> file, std::size_t recordSize);
  bool Fill(std::int64_t slot);

  const DataLock* lock_;            // null for a reader of the file on disk
  const Journal* journal_;          // null for a reader of the file on disk
  std::optional<RecordFile> file_;  // a record file, whose committed images are read first
  std::shared_ptr<const DataFile> data_;
  std::size_t recordSize_;
  std::vector<char> buffer_;  // borrowed from the thread's spare window while the reader lives
  std::int64_t first_ = 0;    // first slot held in the window
  std::int64_t count_ = 0;    // slots held
  std::int64_t window_ = 0;   // slots the next read asks for
  bool failed_ = false;       // the last read of the file failed
};

// The record file of each kind of record.
template <typename Record>
inline constexpr std::string_view kRecordFile = {};
template <>
inline constexpr std::string_view kRecordFile<FilmRecord> = kFilmFile;
template <>
inline constexpr std::string_view kRecordFile<MemberRecord> = kMemberFile;
template <>
inline constexpr std::string_view kRecordFile<StockRecord> = kStockFile;

// A SlotReader over the file of one kind of record.
template <typename Record>
class RecordSlotReader {
 public:
  // Nothing when the file cannot be opened (it is not present).
  [[nodiscard]] static std::optional<RecordSlotReader> Open(const DataLock& lock, const Shop& shop)
      REQUIRES(shop.dataMutex) {
    auto r = SlotReader::Open(lock, shop, kRecordFile<Record>, sizeof(Record));
    if (!r) return std::nullopt;
    return RecordSlotReader(std::move(*r));
  }
  [[nodiscard]] bool Read(std::int64_t slot, Record& record) { return reader_.Read(slot, &record); }
  [[nodiscard]] bool ReadRun(std::int64_t first, std::int64_t count, Record* into) {
    return reader_.ReadRun(first, count, into);
  }
  // The record's bytes in place, valid until the next call; nullptr on a failed read. A scan
  // looks at a field or two of most records and copies only the ones it keeps.
  const char* Slot(std::int64_t slot) { return reader_.Slot(slot); }
  // Hands `visit(slot, record)` each record from slot `from` to the end of the file, until it
  // returns false. False when the file could not be read to its end; a deleted record is
  // handed on like any other.
  template <typename Visit>
  [[nodiscard]] bool ForEach(std::int64_t from, Visit visit) {
    Record record;
    for (std::int64_t slot = from; reader_.Read(slot, &record); ++slot)
      if (!visit(slot, static_cast<const Record&>(record))) return true;
    return !reader_.Failed();
  }

 private:
  explicit RecordSlotReader(SlotReader reader) : reader_(std::move(reader)) {}
  SlotReader reader_;
};

using FilmSlotReader = RecordSlotReader<FilmRecord>;
using MemberSlotReader = RecordSlotReader<MemberRecord>;

// MatchTitlePattern and MatchNamePattern for scans: the same rules, with the record read
// through `reader`. `readFailed` is set when the prefix matched but the record could not be read.
[[nodiscard]] bool MatchTitlePattern(const DataLock&, const Shop& shop, std::string_view pattern,
                                     std::int64_t slot, FilmSlotReader& reader, FilmRecord& record,
                                     bool& readFailed) REQUIRES(shop.dataMutex);
[[nodiscard]] bool MatchNamePattern(const DataLock&, const Shop& shop, std::string_view lastPattern,
                                    std::string_view firstPattern, std::int64_t slot,
                                    MemberSlotReader& reader, MemberRecord& record,
                                    bool& readFailed) REQUIRES(shop.dataMutex);

}  // namespace kv::store
