// The store's one way to the disk. Every data-file access (slot reads and writes, whole-file
// writes, the log, the commit journal, backups) goes through a FileSystem, so a test can fail a
// chosen write or sync, fill the disk, or stop at any write and open the shop again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kv::store {

enum class OpenMode {
  Read,       // existing file, read only
  ReadWrite,  // existing file
  Create,     // read and write, created when absent
  Truncate,   // created or emptied
};

enum class FileKind { Missing, Regular, Directory, Other };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // A handle of 0 or more, or -1. Only regular files open: a pipe, socket or device under a
  // data file's name is refused without waiting on it. New files are made 0640, since the data
  // files hold PINs, card numbers and operator passwords.
  [[nodiscard]] virtual int Open(const std::filesystem::path& path, OpenMode mode) = 0;
  virtual void Close(int handle) = 0;
  // Transfers up to `size` bytes at `offset`: the count moved (0 at the end of a read), or -1.
  [[nodiscard]] virtual std::int64_t Read(int handle, std::int64_t offset, void* data,
                                          std::size_t size) = 0;
  [[nodiscard]] virtual std::int64_t Write(int handle, std::int64_t offset, const void* data,
                                           std::size_t size) = 0;
  // Makes what was written to the file durable.
  [[nodiscard]] virtual bool Sync(int handle) = 0;
  // The size in bytes, or -1.
  [[nodiscard]] virtual std::int64_t Size(int handle) = 0;
  [[nodiscard]] virtual bool Truncate(int handle, std::int64_t size) = 0;
  // Replaces `to` with `from` in one step.
  [[nodiscard]] virtual bool Rename(const std::filesystem::path& from,
                                    const std::filesystem::path& to) = 0;
  // True when the file is gone afterwards (also when it was not there).
  [[nodiscard]] virtual bool Remove(const std::filesystem::path& path) = 0;
  [[nodiscard]] virtual FileKind Kind(const std::filesystem::path& path) = 0;
  // Makes the names in a directory durable (after a rename).
  [[nodiscard]] virtual bool SyncDirectory(const std::filesystem::path& dir) = 0;
  [[nodiscard]] virtual bool CreateDirectories(const std::filesystem::path& dir) = 0;
  // The names in a directory (no "." or ".."), or nothing when it cannot be read.
  [[nodiscard]] virtual std::optional<std::vector<std::string>> List(
      const std::filesystem::path& dir) = 0;
  // Removes a directory and everything in it; true when it is gone (also when it was not there).
  [[nodiscard]] virtual bool RemoveTree(const std::filesystem::path& dir) = 0;
};

// The real file system. With `syncs` false, Sync and SyncDirectory do nothing and succeed: the
// benchmarks use it to show what the syncs cost.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(bool syncs = true) : syncs_(syncs) {}

  int Open(const std::filesystem::path& path, OpenMode mode) override;
  void Close(int handle) override;
  std::int64_t Read(int handle, std::int64_t offset, void* data, std::size_t size) override;
  std::int64_t Write(int handle, std::int64_t offset, const void* data, std::size_t size) override;
  bool Sync(int handle) override;
  std::int64_t Size(int handle) override;
  bool Truncate(int handle, std::int64_t size) override;
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool Remove(const std::filesystem::path& path) override;
  FileKind Kind(const std::filesystem::path& path) override;
  bool SyncDirectory(const std::filesystem::path& dir) override;
  bool CreateDirectories(const std::filesystem::path& dir) override;
  std::optional<std::vector<std::string>> List(const std::filesystem::path& dir) override;
  bool RemoveTree(const std::filesystem::path& dir) override;

 private:
  const bool syncs_;
};

// The POSIX file system, for shops and tools given no other. It holds no state.
FileSystem& PosixFiles();

}  // namespace kv::store
