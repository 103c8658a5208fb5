/*
 * Reads and writes files through a FileSystem handle, and replaces or copies whole files by way of
 * a hidden temporary. A DataFile owns one handle: a move passes it on, -1 marks none, and the
 * destructor closes what is left. Replacing keeps one order: write the temporary, sync it, close
 * it, rename it over the real name, so a failure before the rename leaves the old file in place.
 * WholeFileWriter does this piece by piece: Write fills a buffer, Flush hands it to the file, and
 * Commit or the destructor ends the job.
 */
#include "store/data_file.h"

#include <utility>
#include <vector>

namespace kv::store {

namespace {

// ".name.tmp": the hidden temporary a whole-file write goes through.
std::string TempNameOf(std::string_view name) {
  std::string temp(".");
  temp.append(name);
  temp.append(".tmp");
  return temp;
}

}  // namespace

std::atomic<std::uint64_t> DataFile::changes_{0};

std::optional<DataFile> DataFile::Open(FileSystem& files, const std::filesystem::path& dir,
                                       std::string_view name, Mode mode) {
  const int handle = files.Open(dir / std::string(name), mode);
  if (handle < 0) return std::nullopt;
  return DataFile(files, handle);
}

DataFile::DataFile(DataFile&& other) noexcept
    : files_(other.files_), handle_(std::exchange(other.handle_, -1)) {}

// Closes the handle it already holds before taking the other's. Without the self check, a file
// moved onto itself would keep the number of a closed handle.
DataFile& DataFile::operator=(DataFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) files_->Close(handle_);
    files_ = other.files_;
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

DataFile::~DataFile() {
  if (handle_ >= 0) files_->Close(handle_);
}

std::int64_t DataFile::Size() const {
  return files_->Size(handle_);
}

// A read may deliver less than asked, so the loop goes on where the last one stopped: 100 bytes
// may come as 60, then 40 from `offset` + 60. An error gives -1 even when earlier rounds read
// something.
std::int64_t DataFile::ReadSome(std::int64_t offset, void* data, std::size_t size) const {
  std::size_t done = 0;
  auto* p = static_cast<char*>(data);
  while (done < size) {
    const std::int64_t n =
        files_->Read(handle_, offset + static_cast<std::int64_t>(done), p + done, size - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::int64_t>(done);
}

bool DataFile::ReadAt(std::int64_t offset, void* data, std::size_t size) const {
  return ReadSome(offset, data, size) == static_cast<std::int64_t>(size);
}

bool DataFile::WriteAt(std::int64_t offset, const void* data, std::size_t size) {
  // Counted before the first byte goes out, since a write that fails part way may have changed the
  // file too.
  NoteChange();
  std::size_t done = 0;
  const auto* p = static_cast<const char*>(data);
  while (done < size) {
    const std::int64_t n =
        files_->Write(handle_, offset + static_cast<std::int64_t>(done), p + done, size - done);
    // Zero is a failure as well: `done` would not move and the loop would not end.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool DataFile::Append(const void* data, std::size_t size) {
  // The old end is both where the bytes go and where a failed write is cut back to: if 10 of 40
  // bytes reach a 100-byte file, it goes from 110 back to 100.
  const std::int64_t end = Size();
  if (end < 0) return false;
  if (WriteAt(end, data, size)) return true;
  // Whatever part went in comes out again; if even that fails the tail is left to the reader.
  (void)files_->Truncate(handle_, end);
  return false;
}

bool DataFile::Sync() {
  return files_->Sync(handle_);
}

bool DataFile::TruncateTo(std::int64_t size) {
  const std::int64_t now = Size();
  if (now < 0) return false;
  // Without this return, Truncate would be asked to lengthen a shorter file.
  if (now <= size) return true;
  NoteChange();
  return files_->Truncate(handle_, size);
}

// False does not prove that the old file is still there: when only SyncDirectory fails, the new
// content already has the name.
bool WriteWholeFile(FileSystem& files, const std::filesystem::path& dir, std::string_view name,
                    const void* data, std::size_t size) {
  const std::string tempName = TempNameOf(name);
  bool ok = false;
  // `file` lives only as long as this if, so the temporary is closed before it is renamed or
  // removed.
  if (auto file = DataFile::Open(files, dir, tempName, DataFile::Mode::Truncate))
    ok = file->WriteAt(0, data, size) && file->Sync();
  ok = ok && files.Rename(dir / tempName, dir / std::string(name));
  if (!ok) {
    (void)files.Remove(dir / tempName);
    return false;
  }
  // The new name must be durable before anything that relies on the file is.
  return files.SyncDirectory(dir);
}

std::optional<WholeFileWriter> WholeFileWriter::Open(FileSystem& files,
                                                     const std::filesystem::path& dir,
                                                     std::string_view name) {
  std::string tempName = TempNameOf(name);
  auto file = DataFile::Open(files, dir, tempName, DataFile::Mode::Truncate);
  if (!file) return std::nullopt;
  return WholeFileWriter(files, dir, std::string(name), std::move(*file));
}

WholeFileWriter::WholeFileWriter(FileSystem& files, std::filesystem::path dir, std::string name,
                                 DataFile file)
    : files_(&files), dir_(std::move(dir)), name_(std::move(name)), file_(std::move(file)) {}

// A plain move would leave the other's optional filled with an empty DataFile, and its destructor
// would then remove the temporary this writer still needs. Exchanging it for nullopt makes the
// other's Discard return at once.
WholeFileWriter::WholeFileWriter(WholeFileWriter&& other) noexcept
    : files_(other.files_),
      dir_(std::move(other.dir_)),
      name_(std::move(other.name_)),
      file_(std::exchange(other.file_, std::nullopt)),
      buffer_(std::move(other.buffer_)),
      written_(other.written_),
      failed_(other.failed_) {}

WholeFileWriter::~WholeFileWriter() {
  Discard();
}

// A filled `file_` also means that the temporary is still this writer's to remove. Commit empties
// it, so the destructor then leaves the directory alone.
void WholeFileWriter::Discard() {
  if (!file_) return;
  file_.reset();
  (void)files_->Remove(dir_ / TempNameOf(name_));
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
  // Only with an empty buffer may a large piece go straight to the file; otherwise it would land
  // ahead of bytes given earlier.
  if (buffer_.empty() && size >= kBlock) {
    // A caller that writes whole blocks has buffered already: no second copy.
    if (!file_->WriteAt(written_, data, size)) {
      failed_ = true;
      return false;
    }
    written_ += static_cast<std::int64_t>(size);
    return true;
  }
  buffer_.append(static_cast<const char*>(data), size);
  // With 1,048,000 bytes buffered, 1,000 more pass the 1,048,576 limit and all 1,049,000 go out in
  // one write.
  return buffer_.size() < kBlock || Flush();
}

bool WholeFileWriter::Commit() {
  // Flush is also false when `file_` is empty, so a second Commit fails here before Sync could use
  // a missing file.
  if (!Flush() || !file_->Sync()) {
    Discard();
    return false;
  }
  file_.reset();
  if (!files_->Rename(dir_ / TempNameOf(name_), dir_ / name_)) {
    (void)files_->Remove(dir_ / TempNameOf(name_));
    return false;
  }
  // The new name must be durable before anything that relies on the file is.
  return files_->SyncDirectory(dir_);
}

std::optional<std::string> ReadWholeFile(FileSystem& files, const std::filesystem::path& dir,
                                         std::string_view name) {
  auto file = DataFile::Open(files, dir, name, DataFile::Mode::Read);
  if (!file) return std::nullopt;
  const std::int64_t size = file->Size();
  if (size < 0) return std::nullopt;
  std::string data(static_cast<std::size_t>(size), '\0');
  const std::int64_t n = file->ReadSome(0, data.data(), data.size());
  if (n < 0) return std::nullopt;
  // The file may have shrunk since its size was taken; the text is cut to what was read.
  data.resize(static_cast<std::size_t>(n));
  return data;
}

bool FileExists(FileSystem& files, const std::filesystem::path& dir, std::string_view name) {
  return files.Kind(dir / std::string(name)) == FileKind::Regular;
}

bool CopyFileInto(FileSystem& files, const std::filesystem::path& fromDir, std::string_view name,
                  const std::filesystem::path& toDir) {
  auto source = DataFile::Open(files, fromDir, name, DataFile::Mode::Read);
  if (!source) return false;
  const std::string tempName = TempNameOf(name);
  bool ok = true;
  {
    // The inner block closes the target before the rename below.
    auto target = DataFile::Open(files, toDir, tempName, DataFile::Mode::Truncate);
    if (!target) return false;
    std::vector<char> buffer(1 << 20);
    for (std::int64_t offset = 0;;) {
      // A file of 2.5 MiB comes as 1, 1 and 0.5 MiB, then 0 ends the loop.
      const std::int64_t n = source->ReadSome(offset, buffer.data(), buffer.size());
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
  ok = ok && files.Rename(toDir / tempName, toDir / std::string(name));
  if (!ok) (void)files.Remove(toDir / tempName);
  return ok;
}

}  // namespace kv::store
