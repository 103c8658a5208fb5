// The store's one way to the disk. Every data-file access (slot reads and writes, whole-file
// writes, the log, the commit journal, backups) goes through a FileSystem, so a test can fail a
// chosen write or sync, fill the disk, or stop at any write and open the shop again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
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

// Which file a name or a handle leads to: two that compare equal are the same file.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

class FileSystem {
 public:
  // Whoever keeps handles of this file system open between calls (a shop's kept files), told
  // when the file system goes first, as a test's may.
  class Keeper {
   public:
    // `canClose`: the handles may still be closed through the file system; else they are only
    // to be let go.
    virtual void FileSystemGone(bool canClose) = 0;

   protected:
    ~Keeper() = default;
  };
  void AddKeeper(Keeper* keeper);
  void RemoveKeeper(Keeper* keeper);

  virtual ~FileSystem();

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

  // The file behind a name or a handle; nothing where the file system cannot tell (a file kept
  // open is then trusted until this file system replaces or removes a name).
  [[nodiscard]] virtual std::optional<FileId> IdOf(const std::filesystem::path&) {
    return std::nullopt;
  }
  [[nodiscard]] virtual std::optional<FileId> IdOf(int) { return std::nullopt; }

  // Tells whether a name in one directory was made, removed or replaced, by this program or any
  // other, since it was last asked: one question in place of looking every kept name up.
  class NameWatch {
   public:
    virtual ~NameWatch() = default;
    // True when no name in the directory has changed since the watch began or since the last
    // call; false when one may have, and always once the watch can no longer tell.
    [[nodiscard]] virtual bool Quiet() = 0;
    // False once the directory itself was moved or removed: a new watch of its path is needed.
    [[nodiscard]] virtual bool Alive() const = 0;
  };
  // Nothing where the file system cannot watch a directory.
  [[nodiscard]] virtual std::unique_ptr<NameWatch> WatchNames(const std::filesystem::path&) {
    return nullptr;
  }

  // Rises whenever a name may have come to lead to another file or to none (a rename, a
  // removal), so that whoever keeps files open knows to look again.
  std::uint64_t NameChanges() const { return nameChanges_.load(std::memory_order_acquire); }

 protected:
  // Called by Rename, Remove and RemoveTree once they have acted, whether or not they succeeded.
  void NoteNameChange() { nameChanges_.fetch_add(1, std::memory_order_acq_rel); }
  // Called first by the destructor of a file system whose Close still works then.
  void LetKeepersGo(bool canClose);

 private:
  std::atomic<std::uint64_t> nameChanges_{0};
  std::mutex keepersMutex_;
  std::vector<Keeper*> keepers_;
};

// The real file system. With `syncs` false, Sync and SyncDirectory do nothing and succeed: the
// benchmarks use it to show what the syncs cost.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(bool syncs = true) : syncs_(syncs) {}
  ~PosixFileSystem() override { LetKeepersGo(true); }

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
  std::optional<FileId> IdOf(const std::filesystem::path& path) override;
  std::optional<FileId> IdOf(int handle) override;
  std::unique_ptr<NameWatch> WatchNames(const std::filesystem::path& dir) override;

 private:
  const bool syncs_;
};

// The POSIX file system, for shops and tools given no other. It holds no state but the count
// of name changes.
FileSystem& PosixFiles();

}  // namespace kv::store
