// Building a record file's index from the file read front to back, for Opendata, a reload
// after an import and the index preload.
#pragma once

#include <optional>

#include "store/record_index.h"
#include "store/slot_reader.h"
#include "store/status_tally.h"

namespace kv::store {

enum class LoadResult { Ok, Missing, Empty, Corrupt };

// `reader` is the file's (nothing when it could not be opened). The tally, when given, counts
// every record on the way.
LoadResult LoadFilmIndex(std::optional<SlotReader> reader, RecordIndex& index, StatusTally* tally);
LoadResult LoadMemberIndex(std::optional<SlotReader> reader, RecordIndex& index,
                           StatusTally* tally);
LoadResult LoadStockIndex(std::optional<SlotReader> reader, RecordIndex& index);

}  // namespace kv::store
