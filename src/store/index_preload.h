// Building the indexes of a shop's record files on a thread of their own while the program's
// interface starts. Opendata still does everything in its order (the journal, the checks, the
// messages and questions); it only takes the indexes ready-made when nothing has touched the
// files since they were read, and otherwise reads the files itself as before.
#pragma once

#include <sys/types.h>

#include <array>
#include <filesystem>
#include <optional>
#include <thread>

#include "store/file_system.h"
#include "store/shop.h"
#include "store/status_tally.h"

namespace kv::store {

// The identity and last change of a file, to tell whether it is still the one that was read.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  std::int64_t changedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
std::optional<FileStamp> StampOf(const std::filesystem::path& path);

// The indexes and start-up tally of film.dat, member.dat and mans.dat, read in one pass.
struct PreloadedIndexes {
  FilmIndex films;
  MemberIndex members;
  StockIndex stock;
  StatusTally tally{};
  std::array<FileStamp, 3> stamps{};  // film.dat, member.dat, mans.dat, as they were read
};

class IndexPreload {
 public:
  // Starts the read. The caller holds the data directory against other copies of the program,
  // so only this process can change the files meanwhile.
  IndexPreload(FileSystem& files, std::filesystem::path dataDir);
  IndexPreload(const IndexPreload&) = delete;
  IndexPreload& operator=(const IndexPreload&) = delete;
  ~IndexPreload();

  // Waits for the read to end.
  void Wait();
  // Waits for the read; the indexes when every file was read whole and none of them has
  // changed since. Once only: a second call gives nothing.
  std::optional<PreloadedIndexes> Take();

 private:
  void Run();

  FileSystem& files_;
  std::filesystem::path dataDir_;
  std::optional<PreloadedIndexes> loaded_;
  std::thread thread_;
};

}  // namespace kv::store
