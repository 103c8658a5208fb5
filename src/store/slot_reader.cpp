#include "store/slot_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "store/record_files.h"

namespace kv::store {

namespace {

// One page of slots for a jumping scan; about a megabyte for a dense one.
constexpr std::int64_t kMinWindowBytes = 4096;
constexpr std::size_t kMaxWindowBytes = 1 << 20;
// A gap this small costs less to read through than a read of its own: a scan that skips no
// more than this at a time is dense.
constexpr std::int64_t kDenseGapBytes = 32 << 10;

// One spare window per thread, kept between scans so that a scan does not pay for fresh pages.
// A reader takes it while it lives; a second reader on the same thread makes its own.
std::vector<char>& SpareWindow() {
  thread_local std::vector<char> spare;
  return spare;
}

}  // namespace

SlotReader::SlotReader(const DataLock* lock, const Journal* journal, std::string_view name,
                       std::shared_ptr<const DataFile> file, std::size_t recordSize)
    : lock_(lock),
      journal_(journal),
      file_(journal ? RecordFileNamed(name) : std::nullopt),
      data_(std::move(file)),
      recordSize_(recordSize) {
  buffer_.swap(SpareWindow());
  buffer_.resize(std::max<std::size_t>(kMaxWindowBytes / recordSize_, 1) * recordSize_);
}

SlotReader::SlotReader(SlotReader&& other) noexcept
    : lock_(other.lock_),
      journal_(other.journal_),
      file_(other.file_),
      data_(std::move(other.data_)),
      recordSize_(other.recordSize_),
      buffer_(std::move(other.buffer_)),
      first_(other.first_),
      count_(other.count_),
      window_(other.window_),
      failed_(other.failed_) {
  other.count_ = 0;
}

SlotReader::~SlotReader() {
  std::vector<char>& spare = SpareWindow();
  if (buffer_.capacity() > spare.capacity()) spare.swap(buffer_);
}

std::optional<SlotReader> SlotReader::Open(const DataLock& lock, const Shop& shop,
                                           std::string_view file, std::size_t recordSize) {
  assert(lock.Held());
  auto f = shop.keptFiles.Get(file, OpenMode::Read);
  if (!f) return std::nullopt;
  return SlotReader(&lock, shop.journal.get(), file, std::move(f), recordSize);
}

std::optional<SlotReader> SlotReader::OpenOnDisk(FileSystem& files,
                                                 const std::filesystem::path& dir,
                                                 std::string_view file, std::size_t recordSize) {
  auto f = DataFile::Open(files, dir, file, DataFile::Mode::Read);
  if (!f) return std::nullopt;
  return SlotReader(nullptr, nullptr, file, std::make_shared<const DataFile>(std::move(*f)),
                    recordSize);
}

bool SlotReader::Fill(std::int64_t slot) {
  const auto size = static_cast<std::int64_t>(recordSize_);
  const std::int64_t minWindow = std::max<std::int64_t>(1, kMinWindowBytes / size);
  const std::int64_t maxWindow = static_cast<std::int64_t>(buffer_.size()) / size;
  // A request close behind the window means the scan is dense: read further ahead next time.
  const std::int64_t gap = slot - (first_ + count_);
  if (window_ == 0)
    window_ = minWindow;
  else if (gap >= 0 && (gap < window_ || gap * size < kDenseGapBytes))
    window_ = std::min(window_ * 2, maxWindow);
  else
    window_ = std::max(window_ / 2, minWindow);
  window_ = std::min(window_, maxWindow);
  first_ = slot;
  count_ = 0;
  failed_ = false;
  if (slot < 0) return false;
  std::int64_t n =
      data_->ReadSome(slot * size, buffer_.data(), static_cast<std::size_t>(window_ * size));
  failed_ = n < 0;
  count_ = n < 0 ? 0 : n / size;
  return count_ > 0;
}

std::int64_t SlotReader::Size() const {
  const std::int64_t size = data_->Size();
  if (size < 0 || !file_ || !journal_->AnyPending()) return size;
  return std::max(size, journal_->PendingEnd(*file_) * static_cast<std::int64_t>(recordSize_));
}

bool SlotReader::Read(std::int64_t slot, void* record) {
  const char* p = Slot(slot);
  if (!p) return false;
  std::memcpy(record, p, recordSize_);
  return true;
}

bool SlotReader::ReadRun(std::int64_t first, std::int64_t count, void* into) {
  assert(!lock_ || lock_->Held());
  failed_ = false;
  if (first < 0 || count < 0) return false;
  const auto size = static_cast<std::int64_t>(recordSize_);
  auto* bytes = static_cast<char*>(into);
  std::int64_t n = data_->ReadSome(first * size, bytes, static_cast<std::size_t>(count * size));
  failed_ = n < 0;
  if (n < 0) return false;
  std::int64_t held = n / size;  // slots read whole from the file
  // Committed images not yet written stand in for their slots, and may lie past the file's end.
  if (file_ && journal_->AnyPending())
    journal_->ForEachPending(*file_, first, first + count, [&](std::int64_t slot, const char* b) {
      std::memcpy(bytes + (slot - first) * size, b, recordSize_);
      if (slot - first == held) ++held;
    });
  return held >= count;
}

bool MatchTitlePattern(const DataLock&, const Shop& shop, std::string_view pattern,
                       std::int64_t slot, FilmSlotReader& reader, FilmRecord& record,
                       bool& readFailed) {
  readFailed = false;
  return MatchTitleRule(shop, pattern, slot, record, [&](std::int64_t s, FilmRecord& r) {
    readFailed = !reader.Read(s, r);
    return !readFailed;
  });
}

bool MatchNamePattern(const DataLock& lock, const Shop& shop, std::string_view lastPattern,
                      std::string_view firstPattern, std::int64_t slot, MemberSlotReader& reader,
                      MemberRecord& record, bool& readFailed) {
  readFailed = false;
  return MatchNameRule(lock, shop, lastPattern, firstPattern, slot, record,
                       [&](std::int64_t s, MemberRecord& r) {
                         readFailed = !reader.Read(s, r);
                         return !readFailed;
                       });
}

}  // namespace kv::store
