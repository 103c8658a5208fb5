#include "store/index_preload.h"

#include <sys/stat.h>

#include <utility>

#include "store/index_load.h"
#include "store/record_files.h"
#include "store/slot_reader.h"

namespace kv::store {

namespace {

constexpr std::array<std::string_view, 3> kPreloadedFiles = {kFilmFile, kMemberFile, kStockFile};

std::optional<std::array<FileStamp, 3>> StampsOf(const std::filesystem::path& dir) {
  std::array<FileStamp, 3> stamps;
  for (std::size_t i = 0; i < kPreloadedFiles.size(); ++i) {
    auto stamp = StampOf(dir / kPreloadedFiles[i]);
    if (!stamp) return std::nullopt;
    stamps[i] = *stamp;
  }
  return stamps;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{
      st.st_dev, st.st_ino, st.st_size,
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

IndexPreload::IndexPreload(FileSystem& files, std::filesystem::path dataDir)
    : files_(files), dataDir_(std::move(dataDir)), thread_([this] { Run(); }) {}

IndexPreload::~IndexPreload() {
  Wait();
}

void IndexPreload::Run() {
  const auto before = StampsOf(dataDir_);
  if (!before) return;
  PreloadedIndexes loaded;
  // film.dat and member.dat are about the same size: the second is read on a thread of its own,
  // so the two large files take the time of one where a core is free.
  StatusTally memberTally;
  LoadResult members = LoadResult::Missing;
  LoadResult stock = LoadResult::Missing;
  std::thread second([&] {
    members =
        LoadMemberIndex(SlotReader::OpenOnDisk(files_, dataDir_, kMemberFile, sizeof(MemberRecord)),
                        loaded.members, &memberTally);
    if (members == LoadResult::Ok)
      stock = LoadStockIndex(
          SlotReader::OpenOnDisk(files_, dataDir_, kStockFile, sizeof(StockRecord)), loaded.stock);
  });
  const LoadResult films =
      LoadFilmIndex(SlotReader::OpenOnDisk(files_, dataDir_, kFilmFile, sizeof(FilmRecord)),
                    loaded.films, &loaded.tally);
  second.join();
  // Opendata reads the files itself and says what is wrong with them.
  if (films != LoadResult::Ok || members != LoadResult::Ok || stock != LoadResult::Ok) return;
  loaded.tally.TakeMemberFigures(memberTally);
  // A file that changed while it was read is not taken.
  if (StampsOf(dataDir_) != before) return;
  loaded.stamps = *before;
  loaded_ = std::move(loaded);
}

void IndexPreload::Wait() {
  if (thread_.joinable()) thread_.join();
}

std::optional<PreloadedIndexes> IndexPreload::Take() {
  Wait();
  std::optional<PreloadedIndexes> taken = std::move(loaded_);
  loaded_.reset();
  if (taken && StampsOf(dataDir_) != taken->stamps) return std::nullopt;
  return taken;
}

}  // namespace kv::store
