// A file system that reads through to another and keeps every change in memory: a shop opened
// over it goes through all of start-up (journal replay, day rollover, log roll) and leaves the
// directory exactly as it was. Used to check a backup copy without touching it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/file_system.h"

namespace kv::store {

class OverlayFileSystem final : public FileSystem {
 public:
  explicit OverlayFileSystem(FileSystem& base) : base_(base) {}
  ~OverlayFileSystem() override;
  OverlayFileSystem(const OverlayFileSystem&) = delete;
  OverlayFileSystem& operator=(const OverlayFileSystem&) = delete;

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
  struct Handle {
    std::string path;
    int base = -1;  // the file underneath, until it is changed
  };
  // The file's bytes in memory from now on (read whole from underneath on its first change).
  std::string* Changed(Handle& h);
  std::optional<std::string> ReadWhole(const std::string& path);

  FileSystem& base_;
  // Changed files: their bytes, or nothing when removed.
  std::map<std::string, std::optional<std::string>> changed_;
  std::map<int, Handle> handles_;
  int next_ = 0;
};

}  // namespace kv::store
