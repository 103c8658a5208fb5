/*
 * Passes file calls on to the real disk while counting writes and syncs, and makes a chosen one
 * fail or stop the disk. While tracking is on, the old bytes are kept before each write or
 * truncation, a sync of the file drops them, and PowerCut puts back those that remain. Arm sets a
 * cut up before the change and Land carries out the loss after it. Once stopped, the disk refuses
 * changes until Reset. One mutex guards the counts and records.
 */
#include "support/faulty_file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kv::test {

// The names are looked up by the enumerator's value, so they must stay in the order of Cut.
const char* CutName(Cut cut) {
  constexpr const char* names[] = {
      "fail write",         "fail sync",         "stop at write",         "stop at sync",
      "power cut at write", "power cut at sync", "journal lost at write", "journal lost at sync"};
  return names[static_cast<int>(cut)];
}

bool AtSync(Cut cut) {
  return cut == Cut::FailSync || cut == Cut::StopAtSync || cut == Cut::PowerCutAtSync ||
         cut == Cut::JournalLostAtSync;
}

void FaultyFileSystem::Arm(Cut cut, int n) {
  // Relies on the order of Cut: the power cuts and journal losses come last, and only they need
  // the old bytes.
  TrackUnsynced(cut >= Cut::PowerCutAtWrite);
  if (n <= 0) return;
  switch (cut) {
    case Cut::FailWrite:
      FailWrite(n);
      break;
    case Cut::FailSync:
      FailSync(n);
      break;
    case Cut::StopAtWrite:
    case Cut::PowerCutAtWrite:
    case Cut::JournalLostAtWrite:
      CrashAtWrite(n, 7);  // the write is torn
      break;
    case Cut::StopAtSync:
    case Cut::PowerCutAtSync:
    case Cut::JournalLostAtSync:
      CrashAtSync(n);
      break;
  }
}

void FaultyFileSystem::Land(Cut cut) {
  // Tested first, because these values also pass the power cut test below. Here only the journal
  // loses its unsynced changes.
  if (cut >= Cut::JournalLostAtWrite)
    PowerCut("journal.dat");
  else if (cut >= Cut::PowerCutAtWrite)
    PowerCut();
}

void FaultyFileSystem::FailWrite(int n) {
  std::lock_guard guard(mutex_);
  // Counts from now: after 5 writes, n = 2 fails the 7th. Writes are numbered from 1, so 0 matches
  // none and switches the failure off.
  failWrite_ = n > 0 ? writes_ + n : 0;
}

void FaultyFileSystem::FailSync(int n) {
  std::lock_guard guard(mutex_);
  failSync_ = n > 0 ? syncs_ + n : 0;
}

void FaultyFileSystem::SpaceLeft(std::int64_t bytes) {
  std::lock_guard guard(mutex_);
  spaceLeft_ = bytes;
}

void FaultyFileSystem::CrashAtWrite(int n, std::size_t tornBytes) {
  std::lock_guard guard(mutex_);
  crashWrite_ = n > 0 ? writes_ + n : 0;
  tornBytes_ = tornBytes;
}

void FaultyFileSystem::CrashAtSync(int n) {
  std::lock_guard guard(mutex_);
  crashSync_ = n > 0 ? syncs_ + n : 0;
}

void FaultyFileSystem::TrackUnsynced(bool on) {
  std::lock_guard guard(mutex_);
  track_ = on;
  if (!on) unsynced_.clear();
}

void FaultyFileSystem::Reset() {
  std::lock_guard guard(mutex_);
  writes_ = syncs_ = 0;
  failWrite_ = failSync_ = crashWrite_ = crashSync_ = 0;
  tornBytes_ = 0;
  // Negative means no limit, while 0 is a full disk.
  spaceLeft_ = -1;
  fullDir_.clear();
  crashed_ = false;
  unsynced_.clear();
}

int FaultyFileSystem::Writes() const {
  std::lock_guard guard(mutex_);
  return writes_;
}
int FaultyFileSystem::Syncs() const {
  std::lock_guard guard(mutex_);
  return syncs_;
}
bool FaultyFileSystem::Crashed() const {
  std::lock_guard guard(mutex_);
  return crashed_;
}

int FaultyFileSystem::Open(const std::filesystem::path& path, store::OpenMode mode) {
  std::lock_guard guard(mutex_);
  const bool creates = mode == store::OpenMode::Truncate ||
                       (mode == store::OpenMode::Create && Kind(path) == store::FileKind::Missing);
  // After a crash existing files can still be opened, but none may be created or emptied.
  if (crashed_ && creates) return -1;
  // An emptying open is a truncation like any other, so it is opened whole and cut here.
  const int handle = PosixFileSystem::Open(
      path, mode == store::OpenMode::Truncate ? store::OpenMode::Create : mode);
  if (handle < 0) return -1;
  paths_[handle] = path.string();
  if (mode == store::OpenMode::Truncate) {
    if (track_) Remember(handle, 0, PosixFileSystem::Size(handle));
    if (!PosixFileSystem::Truncate(handle, 0)) {
      PosixFileSystem::Close(handle);
      paths_.erase(handle);
      return -1;
    }
  }
  return handle;
}

void FaultyFileSystem::Close(int handle) {
  std::lock_guard guard(mutex_);
  paths_.erase(handle);
  PosixFileSystem::Close(handle);
}

// Must run before the change, with the mutex held. For a write over bytes 90 to 120 of a 100-byte
// file it keeps the 10 bytes from 90 and the size 100. A change wholly past the end keeps just the
// size.
void FaultyFileSystem::Remember(int handle, std::int64_t offset, std::int64_t end) {
  const std::int64_t size = PosixFileSystem::Size(handle);
  Undo undo{offset, {}, size};
  if (end > size) end = size;
  if (end > offset) {
    undo.oldBytes.resize(static_cast<std::size_t>(end - offset));
    const std::int64_t n =
        PosixFileSystem::Read(handle, offset, undo.oldBytes.data(), undo.oldBytes.size());
    undo.oldBytes.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  }
  // Filed by path rather than handle, so the record outlives the closing of the file.
  unsynced_[paths_[handle]].push_back(std::move(undo));
}

void FaultyFileSystem::FullUnder(const std::filesystem::path& dir) {
  std::lock_guard guard(mutex_);
  // The trailing separator keeps a directory named "backups" from also matching "backups2".
  fullDir_ = dir.empty() ? std::string() : (dir / "").string();
}

std::int64_t FaultyFileSystem::Write(int handle, std::int64_t offset, const void* data,
                                     std::size_t size) {
  std::lock_guard guard(mutex_);
  if (crashed_) {
    errno = EIO;
    return -1;
  }
  ++writes_;
  // Only this one write fails; the next goes through, unlike after a crash.
  if (writes_ == failWrite_) {
    errno = EIO;
    return -1;
  }
  if (writes_ == crashWrite_) {
    crashed_ = true;
    size = std::min(size, tornBytes_);
    if (size == 0) {
      errno = EIO;
      return -1;
    }
  }
  if (!fullDir_.empty() && paths_[handle].rfind(fullDir_, 0) == 0) {
    errno = ENOSPC;
    return -1;
  }
  if (spaceLeft_ >= 0) {
    if (spaceLeft_ == 0) {
      errno = ENOSPC;
      return -1;
    }
    // The last write that finds room is cut short: with 10 bytes left, a write of 25 puts in 10
    // and returns 10, and the next gets ENOSPC.
    size = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(size), spaceLeft_));
  }
  // Comes after the size has been cut down, so the record covers just the bytes about to be
  // replaced.
  if (track_) Remember(handle, offset, offset + static_cast<std::int64_t>(size));
  const std::int64_t n = PosixFileSystem::Write(handle, offset, data, size);
  if (n > 0 && spaceLeft_ >= 0) spaceLeft_ -= n;
  // A torn write has put its part in, and is reported as the failure it is.
  if (crashed_) {
    errno = EIO;
    return -1;
  }
  return n;
}

bool FaultyFileSystem::Sync(int handle) {
  std::lock_guard guard(mutex_);
  if (crashed_) return false;
  ++syncs_;
  // A failed sync leaves the old bytes on record, so a later power cut still takes the changes
  // back.
  if (syncs_ == failSync_) return false;
  if (syncs_ == crashSync_) {
    crashed_ = true;
    return false;
  }
  if (!PosixFileSystem::Sync(handle)) return false;
  // Syncing one handle settles the changes made to that path through other handles too.
  unsynced_.erase(paths_[handle]);
  return true;
}

bool FaultyFileSystem::Truncate(int handle, std::int64_t size) {
  std::lock_guard guard(mutex_);
  if (crashed_) return false;
  if (track_) Remember(handle, size, PosixFileSystem::Size(handle));
  return PosixFileSystem::Truncate(handle, size);
}

bool FaultyFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::lock_guard guard(mutex_);
  if (crashed_ || !PosixFileSystem::Rename(from, to)) return false;
  // The name now leads to the renamed file, with whatever of it was not yet synced.
  auto moved = unsynced_.extract(from.string());
  // Records of the replaced file must go, or a power cut would write its old bytes into the file
  // that took its name.
  unsynced_.erase(to.string());
  if (!moved.empty()) {
    moved.key() = to.string();
    unsynced_.insert(std::move(moved));
  }
  return true;
}

bool FaultyFileSystem::Remove(const std::filesystem::path& path) {
  std::lock_guard guard(mutex_);
  if (crashed_) return false;
  // Dropped so that a new file made under this name does not inherit them.
  unsynced_.erase(path.string());
  return PosixFileSystem::Remove(path);
}

bool FaultyFileSystem::SyncDirectory(const std::filesystem::path& dir) {
  std::lock_guard guard(mutex_);
  return !crashed_ && PosixFileSystem::SyncDirectory(dir);
}

bool FaultyFileSystem::CreateDirectories(const std::filesystem::path& dir) {
  std::lock_guard guard(mutex_);
  return !crashed_ && PosixFileSystem::CreateDirectories(dir);
}

void FaultyFileSystem::PowerCut(const std::string& onlyFile) {
  std::lock_guard guard(mutex_);
  crashed_ = true;
  for (auto& [path, undos] : unsynced_) {
    // With a name given, the other files keep their unsynced changes, as if those had reached the
    // disk.
    if (!onlyFile.empty() && std::filesystem::path(path).filename() != onlyFile) continue;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    // Newest first: if A was overwritten by B and then C, the records hold A and B, and putting
    // back B and then A ends at A. The size is reset at each step, so a file created and never
    // synced ends up empty but is not removed.
    for (auto it = undos.rbegin(); it != undos.rend(); ++it) {
      if (!it->oldBytes.empty())
        (void)!::pwrite(fd, it->oldBytes.data(), it->oldBytes.size(), it->offset);
      (void)!::ftruncate(fd, it->oldSize);
    }
    ::close(fd);
  }
  unsynced_.clear();
}

}  // namespace kv::test
