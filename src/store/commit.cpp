/*
 * Gathers the after-images of one change in memory, one per file and slot, and hands them with the
 * figures and log entry to the journal in a single Apply. Nothing reaches the journal before that
 * call.
 */
#include "store/commit.h"

namespace kv::store {

void Commit::Image(RecordFile file, std::int64_t slot, const void* record, std::size_t size) {
  std::string bytes(static_cast<const char*>(record), size);
  for (SlotImage& image : images_) {
    if (image.file == file && image.slot == slot) {
      image.bytes = std::move(bytes);
      return;
    }
  }
  // Reached when the slot is not yet named; the search above keeps each file and slot pair unique.
  images_.push_back(SlotImage{file, slot, std::move(bytes)});
}

void Commit::Film(std::int64_t slot, const FilmRecord& record) {
  Image(RecordFile::Film, slot, &record, sizeof record);
}
void Commit::Member(std::int64_t slot, const MemberRecord& record) {
  Image(RecordFile::Member, slot, &record, sizeof record);
}
void Commit::Stock(std::int64_t slot, const StockRecord& record) {
  Image(RecordFile::Stock, slot, &record, sizeof record);
}
void Commit::Reservation(std::int64_t day, const ReservationBook& book) {
  Image(RecordFile::Reservation, day, &book, sizeof book);
}

CommitResult Commit::Apply(DataLock& lock) {
  // The analysis cannot tie shop_ to the caller's shop; checked in debug builds instead.
  shop_.dataMutex.AssertHeld();
  const ConfigRecord figures = figures_ ? *figures_ : shop_.config;
  // The images are given up here, so start a new Commit for the next change.
  return shop_.journal->Apply(lock, shop_, std::move(images_), figures, log_);
}

}  // namespace kv::store
