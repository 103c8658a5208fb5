/*
 * Serves a path from the file system underneath until it is first changed, and from a copy in
 * memory after that. The map changed_ decides which: a path without an entry is untouched, one
 * with bytes is read and written there, and one with an empty optional counts as removed. Entries
 * are not taken out again, so a handle whose base is -1 can rely on its path having one. Changes
 * belong to the path, so handles on the same path see each other's writes.
 */
#include "store/overlay_file_system.h"

#include <algorithm>
#include <cstring>

namespace kv::store {

OverlayFileSystem::~OverlayFileSystem() {
  LetKeepersGo(true);
  for (auto& [id, h] : handles_)
    if (h.base >= 0) base_.Close(h.base);
}

std::optional<std::string> OverlayFileSystem::ReadWhole(const std::string& path) {
  const int fd = base_.Open(path, OpenMode::Read);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[1 << 16];
  for (std::int64_t offset = 0;;) {
    const std::int64_t n = base_.Read(fd, offset, buffer, sizeof buffer);
    // A failed read gives nothing rather than the part read so far, which would pass for a shorter
    // file.
    if (n < 0) {
      base_.Close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
  base_.Close(fd);
  return bytes;
}

// Write and Truncate come through here, so the first change through any handle makes the copy and
// later ones find it. Null means the file underneath could not be read; nothing has changed then.
std::string* OverlayFileSystem::Changed(Handle& h) {
  auto it = changed_.find(h.path);
  if (it == changed_.end() || !it->second) {
    std::optional<std::string> bytes = h.base >= 0 ? ReadWhole(h.path) : std::string();
    if (!bytes) return nullptr;
    it = changed_.insert_or_assign(h.path, std::move(bytes)).first;
  }
  // The path is now served from memory, so this handle lets the file underneath go, even when
  // another handle made the copy.
  if (h.base >= 0) {
    base_.Close(h.base);
    h.base = -1;
  }
  return &*it->second;
}

int OverlayFileSystem::Open(const std::filesystem::path& path, OpenMode mode) {
  Handle h{path.string()};
  auto it = changed_.find(h.path);
  if (it != changed_.end()) {
    if (!it->second) {
      if (mode == OpenMode::Read || mode == OpenMode::ReadWrite) return -1;
      it->second = std::string();
    }
    if (mode == OpenMode::Truncate) it->second->clear();
  } else {
    // Opened for reading whatever the mode, since writes go to memory.
    h.base = base_.Open(path, OpenMode::Read);
    if (h.base < 0) {
      // A file that is there but cannot be opened fails in every mode; only a missing one may
      // start out empty.
      if (mode == OpenMode::Read || mode == OpenMode::ReadWrite ||
          base_.Kind(path) != FileKind::Missing)
        return -1;
      changed_[h.path] = std::string();
    } else if (mode == OpenMode::Truncate) {
      base_.Close(h.base);
      h.base = -1;
      changed_[h.path] = std::string();
    }
  }
  handles_[next_] = std::move(h);
  // Numbers only go up, so that of a closed handle is not given out again.
  return next_++;
}

void OverlayFileSystem::Close(int handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return;
  if (it->second.base >= 0) base_.Close(it->second.base);
  handles_.erase(it);
}

std::int64_t OverlayFileSystem::Read(int handle, std::int64_t offset, void* data,
                                     std::size_t size) {
  auto it = handles_.find(handle);
  if (it == handles_.end() || offset < 0) return -1;
  Handle& h = it->second;
  // A file changed through another handle is read from memory by every handle.
  auto changed = changed_.find(h.path);
  if (changed == changed_.end()) return base_.Read(h.base, offset, data, size);
  const std::optional<std::string>& bytes = changed->second;
  if (!bytes) return -1;
  if (static_cast<std::size_t>(offset) >= bytes->size()) return 0;
  // With 10 bytes held, a read of 4 at offset 8 gives n = 2.
  const std::size_t n = std::min(size, bytes->size() - static_cast<std::size_t>(offset));
  std::memcpy(data, bytes->data() + offset, n);
  return static_cast<std::int64_t>(n);
}

std::int64_t OverlayFileSystem::Write(int handle, std::int64_t offset, const void* data,
                                      std::size_t size) {
  auto it = handles_.find(handle);
  if (it == handles_.end() || offset < 0) return -1;
  std::string* bytes = Changed(it->second);
  if (!bytes) return -1;
  const std::size_t end = static_cast<std::size_t>(offset) + size;
  // Writing 5 bytes at offset 15 of a 10-byte file grows it to 20, and resize fills bytes 10 to 14
  // with zeros.
  if (bytes->size() < end) bytes->resize(end);
  std::memcpy(bytes->data() + offset, data, size);
  return static_cast<std::int64_t>(size);
}

bool OverlayFileSystem::Sync(int handle) {
  return handles_.count(handle) != 0;
}

std::int64_t OverlayFileSystem::Size(int handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return -1;
  auto changed = changed_.find(it->second.path);
  if (changed == changed_.end()) return base_.Size(it->second.base);
  return changed->second ? static_cast<std::int64_t>(changed->second->size()) : -1;
}

bool OverlayFileSystem::Truncate(int handle, std::int64_t size) {
  auto it = handles_.find(handle);
  if (it == handles_.end() || size < 0) return false;
  std::string* bytes = Changed(it->second);
  if (!bytes) return false;
  bytes->resize(static_cast<std::size_t>(size));
  return true;
}

bool OverlayFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::optional<std::string> bytes;
  auto it = changed_.find(from.string());
  if (it != changed_.end())
    bytes = it->second;
  else
    bytes = ReadWhole(from.string());
  if (!bytes) return false;
  // The bytes replace whatever the new name held, and the old name is marked removed so that the
  // file underneath no longer shows through.
  changed_[to.string()] = std::move(bytes);
  changed_[from.string()] = std::nullopt;
  NoteNameChange();
  return true;
}

bool OverlayFileSystem::Remove(const std::filesystem::path& path) {
  // The entry hides any file underneath; a name that was never there is marked as well and also
  // gives true.
  changed_[path.string()] = std::nullopt;
  NoteNameChange();
  return true;
}

FileKind OverlayFileSystem::Kind(const std::filesystem::path& path) {
  auto it = changed_.find(path.string());
  if (it != changed_.end()) return it->second ? FileKind::Regular : FileKind::Missing;
  return base_.Kind(path);
}

bool OverlayFileSystem::SyncDirectory(const std::filesystem::path&) {
  return true;
}

// Only files are kept in memory; a directory start-up would make is taken as made.
bool OverlayFileSystem::CreateDirectories(const std::filesystem::path&) {
  return true;
}

std::optional<std::vector<std::string>> OverlayFileSystem::List(const std::filesystem::path& dir) {
  return base_.List(dir);
}

bool OverlayFileSystem::RemoveTree(const std::filesystem::path&) {
  return false;
}

}  // namespace kv::store
