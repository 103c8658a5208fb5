// The shop's data files kept open between accesses. Opening, checking, reading and closing a
// record file for every record cost more than the read itself; a file is opened here once and
// handed out again until its name may lead elsewhere.
//
// A kept file is let go and opened afresh when:
// - this program renamed or removed a name through the shop's file system (a whole-file write
//   such as the import's, the reservation diary's rewrite, the log's roll or purge): every kept
//   file's name is then looked up again, and those that lead to another file or none are let go;
// - something else has replaced or removed it (the directory lock keeps other copies of the
//   program out, but not a hand at the shell): in each holding of the DataMutex, the first
//   access that must know its file current asks a watch of the directory's names (inotify, one
//   read) whether any name changed since it was last asked, and only when one did, or where the
//   directory cannot be watched, looks the kept names up, a stat each. So a write never lands
//   in a file no longer in place and a file taken away is "not present" at once as before, to
//   the next holding. The rest of that holding (a commit's reads and slot writes, each side of
//   its sync being a holding of its own) trusts the answer. A read also trusts a file found
//   current less than `RecheckEvery` ago (by default not at all) and asks nothing; a caller
//   that can let reads trust the kept file a while may set it, as the terminals' service does
//   while it runs (net/service_registration). The watch sees the directory itself moved or
//   removed and is then made afresh on its path; a directory above it renamed under a running
//   shop is not seen.
//
// No fcntl record locks are taken on the data files: the one lock between processes is the
// directory lock on its own file, which no descriptor of a data file can let go. (A POSIX record
// lock would be, by any close of any descriptor of its file, so none may be added here.)
//
// Handles are shared: a kept file let go stays open for whoever still holds it (the journal's
// sync, run without the DataMutex, or a SlotReader) and closes when the last holder drops it.
// Everything here runs with the shop's DataMutex held.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/data_file.h"
#include "store/data_mutex.h"
#include "store/file_system.h"

namespace kv::store {

class KeptFiles final : private FileSystem::Keeper {
 public:
  using Clock = std::chrono::steady_clock;

  // `dir` is the shop's data directory, which must outlive this, as must `lock`, the mutex every
  // access is made under (none: every access looks the name up).
  KeptFiles(FileSystem& files, const std::filesystem::path& dir, const DataMutex* lock = nullptr);
  ~KeptFiles();
  KeptFiles(const KeptFiles&) = delete;
  KeptFiles& operator=(const KeptFiles&) = delete;

  // The data file `name`, open for `mode`: Read, ReadWrite, or Create (made when missing). A
  // file is opened for writing whenever it can be, so that a later write finds it open; one
  // kept for reading only is opened again when a write asks for it. Null when it cannot be
  // opened, as DataFile::Open.
  [[nodiscard]] std::shared_ptr<DataFile> Get(std::string_view name, OpenMode mode);

  // Lets go of one file, or of all of them.
  void Forget(std::string_view name);
  void ForgetAll();

  // How long a read trusts a kept file's name before it is looked up again (zero: every time).
  void RecheckEvery(Clock::duration interval) { recheck_ = interval; }
  // The files kept open now.
  std::size_t Count() const { return kept_.size(); }
  // Rises whenever a kept file is let go because its name no longer leads to it.
  std::uint64_t Replacements() const { return replacements_; }

 private:
  struct Kept {
    std::string name;
    std::shared_ptr<DataFile> file;
    std::optional<FileId> id;  // of the file when it was opened
    bool writable = false;
    Clock::time_point checked;    // when its name was last looked up
    std::uint64_t checkedIn = 0;  // and in which holding of the lock
  };
  // True when the name still leads to the kept file; `trustUnknown` keeps a file whose identity
  // the file system cannot tell.
  bool StillCurrent(Kept& kept, Clock::time_point now, bool trustUnknown);
  // Looks every kept name up again after a name change; drops those that moved.
  void RecheckAll(Clock::time_point now);
  // Where the directory is watched: asks the watch once a holding, and looks every kept name up
  // when it tells of a change, so all kept files are current for the holding; false where
  // there is no watch and each name is to be looked up at its own first access.
  bool WatchedAndCurrent(Clock::time_point now);
  void FileSystemGone(bool canClose) override;
  // The holding of the lock this access is made in (0 without a lock).
  std::uint64_t Holding() const;

  FileSystem& files_;
  const std::filesystem::path& dir_;
  const DataMutex* lock_;
  std::vector<Kept> kept_;  // a handful: the record files, the log and the journal
  std::uint64_t seenChanges_ = 0;
  // The directory's names, watched from when a name is first to be looked up.
  std::unique_ptr<FileSystem::NameWatch> watch_;
  bool watchTried_ = false;
  std::uint64_t replacements_ = 0;
  Clock::duration recheck_ = Clock::duration::zero();
  bool gone_ = false;  // the file system went first: nothing more is opened
};

}  // namespace kv::store
