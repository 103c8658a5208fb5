// A data file opened by its plain name in the data directory for one access and closed at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv::store {

class DataFile {
 public:
  enum class Mode {
    Read,       // existing file, read only
    ReadWrite,  // existing file
    Create,     // read and write, created when absent
    Truncate,   // created or emptied
  };

  [[nodiscard]] static std::optional<DataFile> Open(const std::filesystem::path& dir,
                                                    std::string_view name, Mode mode);
  DataFile(DataFile&& other) noexcept;
  DataFile& operator=(DataFile&& other) noexcept;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  ~DataFile();

  // Size in bytes, or -1 on failure.
  [[nodiscard]] std::int64_t Size() const;
  // Reads exactly `size` bytes at `offset`; false on a short read.
  [[nodiscard]] bool ReadAt(std::int64_t offset, void* data, std::size_t size) const;
  // Reads up to `size` bytes at `offset`; returns the count read (0 at the end, -1 on error).
  [[nodiscard]] std::int64_t ReadSome(std::int64_t offset, void* data, std::size_t size) const;
  [[nodiscard]] bool WriteAt(std::int64_t offset, const void* data, std::size_t size);
  [[nodiscard]] bool Append(const void* data, std::size_t size);
  [[nodiscard]] bool Sync();
  // Cuts the file back to `size` bytes when it is longer.
  [[nodiscard]] bool TruncateTo(std::int64_t size);

  // One record of `size` bytes at slot x size.
  [[nodiscard]] bool ReadSlot(std::int64_t slot, void* record, std::size_t size) const {
    return ReadAt(slot * static_cast<std::int64_t>(size), record, size);
  }
  [[nodiscard]] bool WriteSlot(std::int64_t slot, const void* record, std::size_t size) {
    return WriteAt(slot * static_cast<std::int64_t>(size), record, size);
  }

 private:
  explicit DataFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Writes a whole file through a temporary file in the same directory, flushed and renamed over
// the old one, so a crash or a full disk never leaves it half written.
[[nodiscard]] bool WriteWholeFile(const std::filesystem::path& dir, std::string_view name,
                                  const void* data, std::size_t size);

// Reads a whole file; nothing when it cannot be opened.
[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::filesystem::path& dir,
                                                       std::string_view name);

[[nodiscard]] bool FileExists(const std::filesystem::path& dir, std::string_view name);

}  // namespace kv::store

namespace kv::store {
// Copies a file byte for byte into another directory through a temporary file and a rename.
[[nodiscard]] bool CopyFileInto(const std::filesystem::path& fromDir, std::string_view name,
                                const std::filesystem::path& toDir);
}  // namespace kv::store
