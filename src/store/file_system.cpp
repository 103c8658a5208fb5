#include "store/file_system.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kv::store {

void FileSystem::AddKeeper(Keeper* keeper) {
  std::lock_guard guard(keepersMutex_);
  keepers_.push_back(keeper);
}

void FileSystem::RemoveKeeper(Keeper* keeper) {
  std::lock_guard guard(keepersMutex_);
  std::erase(keepers_, keeper);
}

void FileSystem::LetKeepersGo(bool canClose) {
  std::vector<Keeper*> keepers;
  {
    std::lock_guard guard(keepersMutex_);
    keepers.swap(keepers_);
  }
  for (Keeper* keeper : keepers) keeper->FileSystemGone(canClose);
}

// A derived file system has let its keepers go already where its Close could still run.
FileSystem::~FileSystem() {
  LetKeepersGo(false);
}

int PosixFileSystem::Open(const std::filesystem::path& path, OpenMode mode) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (mode) {
    case OpenMode::Read:
      flags |= O_RDONLY;
      break;
    case OpenMode::ReadWrite:
      flags |= O_RDWR;
      break;
    case OpenMode::Create:
      flags |= O_RDWR | O_CREAT;
      break;
    case OpenMode::Truncate:
      flags |= O_RDWR | O_CREAT;  // emptied below, once it is known to be a regular file
      break;
  }
  const int fd = ::open(path.c_str(), flags, 0640);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0 ||
      (mode == OpenMode::Truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void PosixFileSystem::Close(int handle) {
  if (handle >= 0) ::close(handle);
}

std::int64_t PosixFileSystem::Read(int handle, std::int64_t offset, void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::pread(handle, data, size, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

std::int64_t PosixFileSystem::Write(int handle, std::int64_t offset, const void* data,
                                    std::size_t size) {
  for (;;) {
    const ssize_t n = ::pwrite(handle, data, size, offset);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// The data and what reading it needs (its size, its blocks), not the times: the data files'
// times carry nothing, and leaving them out spares a sync the file system's own journal commit
// whenever a write moved the modification time on.
bool PosixFileSystem::Sync(int handle) {
  return !syncs_ || ::fdatasync(handle) == 0;
}

std::int64_t PosixFileSystem::Size(int handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return -1;
  return st.st_size;
}

bool PosixFileSystem::Truncate(int handle, std::int64_t size) {
  return ::ftruncate(handle, size) == 0;
}

bool PosixFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  const bool ok = ::rename(from.c_str(), to.c_str()) == 0;
  NoteNameChange();
  return ok;
}

bool PosixFileSystem::Remove(const std::filesystem::path& path) {
  const bool ok = ::unlink(path.c_str()) == 0 || errno == ENOENT;
  NoteNameChange();
  return ok;
}

FileKind PosixFileSystem::Kind(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileKind::Missing;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISDIR(st.st_mode)) return FileKind::Directory;
  return FileKind::Other;
}

bool PosixFileSystem::SyncDirectory(const std::filesystem::path& dir) {
  if (!syncs_) return true;
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool PosixFileSystem::CreateDirectories(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return !ec && Kind(dir) == FileKind::Directory;
}

std::optional<std::vector<std::string>> PosixFileSystem::List(const std::filesystem::path& dir) {
  std::error_code ec;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  if (ec) return std::nullopt;
  return names;
}

bool PosixFileSystem::RemoveTree(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  NoteNameChange();
  return !ec;
}

std::optional<FileId> PosixFileSystem::IdOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileId> PosixFileSystem::IdOf(int handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

namespace {

// inotify on the directory. Events are queued by the system call that changes the name, before
// it returns, so a change made before Quiet is asked is always in the queue by then.
class PosixNameWatch final : public FileSystem::NameWatch {
 public:
  explicit PosixNameWatch(int fd) : fd_(fd) {}
  ~PosixNameWatch() override { ::close(fd_); }
  PosixNameWatch(const PosixNameWatch&) = delete;
  PosixNameWatch& operator=(const PosixNameWatch&) = delete;

  bool Quiet() override {
    bool quiet = true;
    alignas(inotify_event) char events[4096];
    while (alive_) {
      const ssize_t n = ::read(fd_, events, sizeof events);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) break;
      quiet = false;
      if (n <= 0) {
        alive_ = false;  // the watch is broken: nothing it says can be trusted
        break;
      }
      for (ssize_t at = 0; at < n;) {
        inotify_event e{};
        std::memcpy(&e, events + at, sizeof e);
        if (e.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) alive_ = false;
        at += static_cast<ssize_t>(sizeof e + e.len);
      }
    }
    return quiet && alive_;
  }
  bool Alive() const override { return alive_; }

 private:
  int fd_;
  bool alive_ = true;
};

}  // namespace

std::unique_ptr<FileSystem::NameWatch> PosixFileSystem::WatchNames(
    const std::filesystem::path& dir) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return nullptr;  // out of watches: names are looked up instead
  constexpr std::uint32_t kNames = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
  if (::inotify_add_watch(fd, dir.c_str(), kNames) < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixNameWatch>(fd);
}

FileSystem& PosixFiles() {
  static PosixFileSystem files;  // no state of its own: every call goes straight to the system
  return files;
}

}  // namespace kv::store
