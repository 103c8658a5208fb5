// The walk every list over a record index shares: from a number upwards through the live
// entries, reading each record by its slot, until the caller has enough or the index ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/record_files.h"
#include "store/shop.h"
#include "store/slot_reader.h"

namespace kv::lists {

enum class WalkEnd {
  Stopped,     // the visitor asked to stop; `next` is where to go on
  Ended,       // the index (or the range) is exhausted
  NotPresent,  // the data file could not be opened
  ReadFailed,  // a slot could not be read; the walk stops there
};

using store::NotPresentText;

// What a visitor wants after seeing a record.
enum class Step {
  Next,        // go on
  StopAfter,   // stop; the walk goes on after this record
  StopBefore,  // stop; the walk goes on from this record (it opens the next page)
};

// Walks `index` from the first live number not below `next` up to `last`, handing each record
// to `visit(record)`. `next` becomes the number the walk goes on from. Runs under the DataMutex;
// the caller shows any message after letting it go.
template <typename Record, typename Visit>
[[nodiscard]] WalkEnd WalkIndex(const store::DataLock& lock, const store::Shop& shop,
                                const store::RecordIndex& index, std::int64_t& next,
                                std::int64_t last, Visit visit) REQUIRES(shop.dataMutex) {
  auto reader = store::SlotReader::Open(lock, shop, store::kRecordFile<Record>, sizeof(Record));
  if (!reader) return WalkEnd::NotPresent;
  std::size_t pos = index.FindPosition(next < 1 ? 1 : next);
  Record record;
  for (; pos < index.Size(); ++pos) {
    const store::IndexEntry entry = index.At(pos);
    if (entry.number < 1) continue;
    if (entry.number > last) return WalkEnd::Ended;
    if (!reader->Read(entry.slot, &record)) return WalkEnd::ReadFailed;
    const Step step = visit(static_cast<const Record&>(record));
    next = step == Step::StopBefore ? entry.number : entry.number + 1;
    if (step != Step::Next) return WalkEnd::Stopped;
  }
  return WalkEnd::Ended;
}

}  // namespace kv::lists
