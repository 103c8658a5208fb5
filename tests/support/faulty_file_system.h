// A file system over the real one that fails on cue: the nth write or sync, a disk that is full
// after so many more bytes, or a crash at a write or a sync after which nothing more reaches
// the disk. With unsynced writes tracked, PowerCut() also takes back every write that was not
// synced, as a power cut may, so a test can show what a commit leaves behind at any point.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "store/file_system.h"

namespace kv::test {

// How a run is cut short: a write or a sync fails and the shop goes on, or the machine stops
// there: with the process's unsynced writes on disk (a kill), without any of them (a power
// cut), or without the journal's alone while the record files' pages made it (the worst case
// of a power cut).
enum class Cut {
  FailWrite,
  FailSync,
  StopAtWrite,
  StopAtSync,
  PowerCutAtWrite,
  PowerCutAtSync,
  JournalLostAtWrite,
  JournalLostAtSync,
};
inline constexpr Cut kEveryCut[] = {
    Cut::FailWrite,       Cut::FailSync,       Cut::StopAtWrite,        Cut::StopAtSync,
    Cut::PowerCutAtWrite, Cut::PowerCutAtSync, Cut::JournalLostAtWrite, Cut::JournalLostAtSync};
const char* CutName(Cut cut);
// True when the cut counts syncs rather than writes.
bool AtSync(Cut cut);

class FaultyFileSystem : public store::PosixFileSystem {
 public:
  // Sets the cut at write or sync n (0: none), counting from now.
  void Arm(Cut cut, int n);
  // After the run: what a power cut of that kind takes back from the disk.
  void Land(Cut cut);

  // Counting from the next call, 1 being the next one. 0 clears the fault.
  void FailWrite(int n);
  void FailSync(int n);
  // Writes fail once this many more bytes have gone in (a write may go in part way).
  void SpaceLeft(std::int64_t bytes);
  // Every write to a file under `dir` fails as on a full disk (an empty path: none); the rest of
  // the machine's disks keep working.
  void FullUnder(const std::filesystem::path& dir);
  // Write n puts only its first `tornBytes` in and fails; so does every later change.
  void CrashAtWrite(int n, std::size_t tornBytes = 0);
  // Sync n fails and every later change with it.
  void CrashAtSync(int n);
  // Keeps what each unsynced write replaced, so PowerCut() can put it back.
  void TrackUnsynced(bool on);
  // Takes back every write and truncation not yet synced (needs TrackUnsynced); with a name,
  // only those of that file, as a disk may have written the others' pages already.
  void PowerCut(const std::string& onlyFile = {});
  // No faults; the counts start again.
  void Reset();

  int Writes() const;
  int Syncs() const;
  bool Crashed() const;

  int Open(const std::filesystem::path& path, store::OpenMode mode) override;
  void Close(int handle) override;
  std::int64_t Write(int handle, std::int64_t offset, const void* data, std::size_t size) override;
  bool Sync(int handle) override;
  bool Truncate(int handle, std::int64_t size) override;
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool Remove(const std::filesystem::path& path) override;
  bool SyncDirectory(const std::filesystem::path& dir) override;
  bool CreateDirectories(const std::filesystem::path& dir) override;

 private:
  // What one unsynced change replaced: the old bytes from `offset` and the old size.
  struct Undo {
    std::int64_t offset;
    std::string oldBytes;
    std::int64_t oldSize;
  };
  void Remember(int handle, std::int64_t offset, std::int64_t end);

  mutable std::mutex mutex_;
  int writes_ = 0, syncs_ = 0;
  int failWrite_ = 0, failSync_ = 0, crashWrite_ = 0, crashSync_ = 0;
  std::size_t tornBytes_ = 0;
  std::int64_t spaceLeft_ = -1;  // -1: no limit
  std::string fullDir_;
  bool crashed_ = false;
  bool track_ = false;
  std::map<int, std::string> paths_;
  std::map<std::string, std::vector<Undo>> unsynced_;
};

}  // namespace kv::test
