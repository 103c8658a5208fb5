#include "store/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace kv::store {

namespace {

std::string PathOf(const std::filesystem::path& dir, std::string_view name) {
  return (dir / std::string(name)).string();
}

// ".name.tmp": the hidden temporary a whole-file write goes through.
std::string TempNameOf(std::string_view name) {
  std::string temp(".");
  temp.append(name);
  temp.append(".tmp");
  return temp;
}

}  // namespace

std::optional<DataFile> DataFile::Open(const std::filesystem::path& dir, std::string_view name,
                                       Mode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read:
      flags |= O_RDONLY;
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::Create:
      flags |= O_RDWR | O_CREAT;
      break;
    case Mode::Truncate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
  }
  int fd = ::open(PathOf(dir, name).c_str(), flags, 0644);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  return DataFile(fd);
}

DataFile::DataFile(DataFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DataFile::~DataFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t DataFile::Size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

std::int64_t DataFile::ReadSome(std::int64_t offset, void* data, std::size_t size) const {
  std::size_t done = 0;
  auto* p = static_cast<char*>(data);
  while (done < size) {
    ssize_t n = ::pread(fd_, p + done, size - done, offset + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

bool DataFile::ReadAt(std::int64_t offset, void* data, std::size_t size) const {
  return ReadSome(offset, data, size) == static_cast<std::int64_t>(size);
}

bool DataFile::WriteAt(std::int64_t offset, const void* data, std::size_t size) {
  std::size_t done = 0;
  const auto* p = static_cast<const char*>(data);
  while (done < size) {
    ssize_t n = ::pwrite(fd_, p + done, size - done, offset + static_cast<std::int64_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool DataFile::Append(const void* data, std::size_t size) {
  std::int64_t end = Size();
  return end >= 0 && WriteAt(end, data, size);
}

bool DataFile::Sync() {
  return ::fsync(fd_) == 0;
}

bool DataFile::TruncateTo(std::int64_t size) {
  std::int64_t now = Size();
  return now >= 0 && (now <= size || ::ftruncate(fd_, size) == 0);
}

bool WriteWholeFile(const std::filesystem::path& dir, std::string_view name, const void* data,
                    std::size_t size) {
  std::string finalName(name);
  std::string tempName = TempNameOf(finalName);
  {
    auto file = DataFile::Open(dir, tempName, DataFile::Mode::Truncate);
    if (!file) return false;
    if (!file->WriteAt(0, data, size) || !file->Sync()) {
      std::error_code ec;
      std::filesystem::remove(dir / tempName, ec);
      return false;
    }
  }
  if (::rename(PathOf(dir, tempName).c_str(), PathOf(dir, finalName).c_str()) != 0) {
    std::error_code ec;
    std::filesystem::remove(dir / tempName, ec);
    return false;
  }
  return true;
}

std::optional<WholeFileWriter> WholeFileWriter::Open(const std::filesystem::path& dir,
                                                     std::string_view name) {
  std::string tempName = TempNameOf(name);
  auto file = DataFile::Open(dir, tempName, DataFile::Mode::Truncate);
  if (!file) return std::nullopt;
  return WholeFileWriter(dir, std::string(name), std::move(*file));
}

WholeFileWriter::WholeFileWriter(std::filesystem::path dir, std::string name, DataFile file)
    : dir_(std::move(dir)), name_(std::move(name)), file_(std::move(file)) {}

WholeFileWriter::WholeFileWriter(WholeFileWriter&& other) noexcept
    : dir_(std::move(other.dir_)),
      name_(std::move(other.name_)),
      file_(std::exchange(other.file_, std::nullopt)),
      buffer_(std::move(other.buffer_)),
      written_(other.written_),
      failed_(other.failed_) {}

WholeFileWriter::~WholeFileWriter() { Discard(); }

void WholeFileWriter::Discard() {
  if (!file_) return;
  file_.reset();
  std::error_code ec;
  std::filesystem::remove(dir_ / TempNameOf(name_), ec);
}

bool WholeFileWriter::Flush() {
  if (failed_ || !file_) return false;
  if (!buffer_.empty()) {
    if (!file_->WriteAt(written_, buffer_.data(), buffer_.size())) {
      failed_ = true;
      return false;
    }
    written_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
  }
  return true;
}

bool WholeFileWriter::Write(const void* data, std::size_t size) {
  constexpr std::size_t kBlock = 1 << 20;
  if (failed_ || !file_) return false;
  buffer_.append(static_cast<const char*>(data), size);
  return buffer_.size() < kBlock || Flush();
}

bool WholeFileWriter::Commit() {
  if (!Flush() || !file_->Sync()) {
    Discard();
    return false;
  }
  file_.reset();
  if (::rename(PathOf(dir_, TempNameOf(name_)).c_str(), PathOf(dir_, name_).c_str()) != 0) {
    std::error_code ec;
    std::filesystem::remove(dir_ / TempNameOf(name_), ec);
    return false;
  }
  return true;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& dir, std::string_view name) {
  auto file = DataFile::Open(dir, name, DataFile::Mode::Read);
  if (!file) return std::nullopt;
  std::int64_t size = file->Size();
  if (size < 0) return std::nullopt;
  std::string data(static_cast<std::size_t>(size), '\0');
  std::int64_t n = file->ReadSome(0, data.data(), data.size());
  if (n < 0) return std::nullopt;
  data.resize(static_cast<std::size_t>(n));
  return data;
}

bool FileExists(const std::filesystem::path& dir, std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(dir / std::string(name), ec);
}

}  // namespace kv::store

namespace kv::store {

bool CopyFileInto(const std::filesystem::path& fromDir, std::string_view name,
                  const std::filesystem::path& toDir) {
  auto source = DataFile::Open(fromDir, name, DataFile::Mode::Read);
  if (!source) return false;
  std::string tempName = TempNameOf(name);
  bool ok = true;
  {
    auto target = DataFile::Open(toDir, tempName, DataFile::Mode::Truncate);
    if (!target) return false;
    std::vector<char> buffer(1 << 20);
    for (std::int64_t offset = 0;;) {
      std::int64_t n = source->ReadSome(offset, buffer.data(), buffer.size());
      if (n < 0) {
        ok = false;
        break;
      }
      if (n == 0) break;
      if (!target->WriteAt(offset, buffer.data(), static_cast<std::size_t>(n))) {
        ok = false;
        break;
      }
      offset += n;
    }
    ok = ok && target->Sync();
  }
  std::error_code ec;
  if (ok) std::filesystem::rename(toDir / tempName, toDir / std::string(name), ec);
  if (!ok || ec) {
    std::filesystem::remove(toDir / tempName, ec);
    return false;
  }
  return true;
}

}  // namespace kv::store
