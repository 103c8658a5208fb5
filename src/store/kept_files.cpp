#include "store/kept_files.h"

#include <algorithm>

namespace kv::store {

KeptFiles::KeptFiles(FileSystem& files, const std::filesystem::path& dir, const DataMutex* lock)
    : files_(files), dir_(dir), lock_(lock) {
  files_.AddKeeper(this);
}

KeptFiles::~KeptFiles() {
  if (!gone_) files_.RemoveKeeper(this);
}

void KeptFiles::FileSystemGone(bool canClose) {
  gone_ = true;
  if (!canClose)
    for (Kept& k : kept_) k.file->Abandon();
  kept_.clear();
}

bool KeptFiles::StillCurrent(Kept& kept, Clock::time_point now, bool trustUnknown) {
  kept.checked = now;
  kept.checkedIn = Holding();
  if (!kept.id) {
    if (!trustUnknown) ++replacements_;
    return trustUnknown;
  }
  const std::optional<FileId> now_id = files_.IdOf(dir_ / kept.name);
  if (now_id && *now_id == *kept.id) return true;
  ++replacements_;
  return false;
}

void KeptFiles::RecheckAll(Clock::time_point now) {
  // Read before the look-ups: a change made while they run is seen by the next Get.
  seenChanges_ = files_.NameChanges();
  std::erase_if(kept_, [&](Kept& k) { return !StillCurrent(k, now, false); });
}

bool KeptFiles::WatchedAndCurrent(Clock::time_point now) {
  if (!lock_) return false;
  if (!watchTried_) {
    // Files kept before the watch began are looked up once more after it.
    watchTried_ = true;
    watch_ = files_.WatchNames(dir_);
    if (!watch_) return false;
  } else if (!watch_) {
    return false;
  } else if (watch_->Quiet()) {
    for (Kept& k : kept_) {
      k.checked = now;
      k.checkedIn = Holding();
    }
    return true;
  } else if (!watch_->Alive()) {
    // A new watch before the look-ups, so a change made while they run is not missed.
    watch_ = files_.WatchNames(dir_);
  }
  // The changes the watch told of are gone from it: every kept name is looked up now.
  RecheckAll(now);
  return true;
}

std::shared_ptr<DataFile> KeptFiles::Get(std::string_view name, OpenMode mode) {
  if (gone_) return nullptr;
  const Clock::time_point now = Clock::now();
  if (files_.NameChanges() != seenChanges_) RecheckAll(now);
  const bool write = mode != OpenMode::Read;
  auto find = [&] {
    return std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.name == name; });
  };
  auto it = find();
  // Looked up once a holding; a read may trust it for a while longer (see kept_files.h).
  if (it != kept_.end() && !(lock_ && it->checkedIn == Holding()) &&
      (write || now - it->checked >= recheck_)) {
    if (WatchedAndCurrent(now)) {
      it = find();
    } else if (!StillCurrent(*it, now, true)) {
      kept_.erase(it);
      it = kept_.end();
    }
  }
  if (it != kept_.end() && (it->writable || !write)) return it->file;

  // Opened for writing when it may be, so that reads and writes share the one handle.
  bool writable = true;
  std::optional<DataFile> opened =
      DataFile::Open(files_, dir_, name, write ? mode : OpenMode::ReadWrite);
  if (!opened && !write) {
    writable = false;
    opened = DataFile::Open(files_, dir_, name, OpenMode::Read);
  }
  if (!opened) return nullptr;
  Kept kept{std::string(name),
            std::make_shared<DataFile>(std::move(*opened)),
            std::nullopt,
            writable,
            now,
            Holding()};
  kept.id = files_.IdOf(kept.file->Handle());
  if (it != kept_.end()) {
    *it = std::move(kept);
    return it->file;
  }
  kept_.push_back(std::move(kept));
  return kept_.back().file;
}

std::uint64_t KeptFiles::Holding() const {
  return lock_ ? lock_->Holding() : 0;
}

void KeptFiles::Forget(std::string_view name) {
  std::erase_if(kept_, [&](const Kept& k) { return k.name == name; });
}

void KeptFiles::ForgetAll() {
  kept_.clear();
}

}  // namespace kv::store
