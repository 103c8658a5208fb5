// A data file opened by its plain name in the data directory, closed when it goes (the shop's
// record files, log and journal stay open between accesses: store/kept_files.h).
// Everything goes through a FileSystem: the shop's (`shop.files`), or the POSIX one for tools
// that work on a directory without a shop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/file_system.h"

namespace kv::store {

class DataFile {
 public:
  using Mode = OpenMode;

  // Nothing when the file cannot be opened or is not a regular file.
  [[nodiscard]] static std::optional<DataFile> Open(FileSystem& files,
                                                    const std::filesystem::path& dir,
                                                    std::string_view name, Mode mode);
  [[nodiscard]] static std::optional<DataFile> Open(const std::filesystem::path& dir,
                                                    std::string_view name, Mode mode) {
    return Open(PosixFiles(), dir, name, mode);
  }
  DataFile(DataFile&& other) noexcept;
  DataFile& operator=(DataFile&& other) noexcept;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  ~DataFile();

  // The file system's handle, for asking it about the file.
  int Handle() const { return handle_; }
  // Forgets the handle without closing it, for a file system that is gone.
  void Abandon() { handle_ = -1; }
  // Size in bytes, or -1 on failure.
  [[nodiscard]] std::int64_t Size() const;
  // Reads exactly `size` bytes at `offset`; false on a short read.
  [[nodiscard]] bool ReadAt(std::int64_t offset, void* data, std::size_t size) const;
  // Reads up to `size` bytes at `offset`; returns the count read (0 at the end, -1 on error).
  [[nodiscard]] std::int64_t ReadSome(std::int64_t offset, void* data, std::size_t size) const;
  // Writes all of `size` bytes at `offset`; false when any of them could not be written.
  [[nodiscard]] bool WriteAt(std::int64_t offset, const void* data, std::size_t size);
  // Adds the bytes at the end, all of them or none: a write that stops part way is cut back,
  // so the file never ends in half an entry.
  [[nodiscard]] bool Append(const void* data, std::size_t size);
  [[nodiscard]] bool Sync();
  // Cuts the file back to `size` bytes when it is longer.
  [[nodiscard]] bool TruncateTo(std::int64_t size);

  // Rises with every write or cut made through any DataFile of this program (whether or not
  // it succeeded), so that what was read in one holding of the lock can be known unchanged in a
  // later one.
  static std::uint64_t Changes() { return changes_.load(std::memory_order_relaxed); }

  // One record of `size` bytes at slot x size.
  [[nodiscard]] bool ReadSlot(std::int64_t slot, void* record, std::size_t size) const {
    return ReadAt(slot * static_cast<std::int64_t>(size), record, size);
  }
  [[nodiscard]] bool WriteSlot(std::int64_t slot, const void* record, std::size_t size) {
    return WriteAt(slot * static_cast<std::int64_t>(size), record, size);
  }

 private:
  DataFile(FileSystem& files, int handle) : files_(&files), handle_(handle) {}
  static void NoteChange() { changes_.fetch_add(1, std::memory_order_relaxed); }

  static std::atomic<std::uint64_t> changes_;
  FileSystem* files_;
  int handle_ = -1;
};

// Writes a whole file through a temporary file in the same directory, synced and renamed over
// the old one, so a crash or a full disk never leaves it half written.
[[nodiscard]] bool WriteWholeFile(FileSystem& files, const std::filesystem::path& dir,
                                  std::string_view name, const void* data, std::size_t size);
[[nodiscard]] inline bool WriteWholeFile(const std::filesystem::path& dir, std::string_view name,
                                         const void* data, std::size_t size) {
  return WriteWholeFile(PosixFiles(), dir, name, data, size);
}

// A whole file written piece by piece through a temporary file in the same directory; the old
// file is replaced only by Commit, after every byte was written and synced, and the new name is
// made durable. Dropped without Commit, the temporary goes and the old file stays as it was.
class WholeFileWriter {
 public:
  // Nothing when the temporary cannot be created.
  [[nodiscard]] static std::optional<WholeFileWriter> Open(FileSystem& files,
                                                           const std::filesystem::path& dir,
                                                           std::string_view name);
  [[nodiscard]] static std::optional<WholeFileWriter> Open(const std::filesystem::path& dir,
                                                           std::string_view name) {
    return Open(PosixFiles(), dir, name);
  }
  WholeFileWriter(WholeFileWriter&& other) noexcept;
  WholeFileWriter& operator=(WholeFileWriter&&) = delete;
  WholeFileWriter(const WholeFileWriter&) = delete;
  ~WholeFileWriter();

  // Buffers the bytes; false once any write has failed.
  [[nodiscard]] bool Write(const void* data, std::size_t size);
  [[nodiscard]] bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Writes what is buffered, syncs, renames the temporary over the file and syncs the directory.
  [[nodiscard]] bool Commit();
  std::int64_t Written() const { return written_; }

 private:
  WholeFileWriter(FileSystem& files, std::filesystem::path dir, std::string name, DataFile file);
  bool Flush();
  void Discard();

  FileSystem* files_;
  std::filesystem::path dir_;
  std::string name_;
  std::optional<DataFile> file_;
  std::string buffer_;
  std::int64_t written_ = 0;  // bytes handed to the file so far
  bool failed_ = false;
};

// Reads a whole file; nothing when it cannot be opened.
[[nodiscard]] std::optional<std::string> ReadWholeFile(FileSystem& files,
                                                       const std::filesystem::path& dir,
                                                       std::string_view name);
[[nodiscard]] inline std::optional<std::string> ReadWholeFile(const std::filesystem::path& dir,
                                                              std::string_view name) {
  return ReadWholeFile(PosixFiles(), dir, name);
}

// True when a regular file of that name is in the directory.
[[nodiscard]] bool FileExists(FileSystem& files, const std::filesystem::path& dir,
                              std::string_view name);
[[nodiscard]] inline bool FileExists(const std::filesystem::path& dir, std::string_view name) {
  return FileExists(PosixFiles(), dir, name);
}

// Copies a file byte for byte into another directory through a temporary file and a rename.
[[nodiscard]] bool CopyFileInto(FileSystem& files, const std::filesystem::path& fromDir,
                                std::string_view name, const std::filesystem::path& toDir);

}  // namespace kv::store
