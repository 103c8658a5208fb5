/*
 * Turns a record file, read front to back, into a filled index, with an optional tally fed in the
 * same pass. The three public loaders differ only in record size, where the name lies, how numbers
 * of 0 or below are treated and what sees each record; one shared loop does the rest. The index is
 * usable only after Ok: a read that fails midway returns with the load begun but not ended.
 */
#include "store/index_load.h"

#include <cstddef>
#include <cstring>

#include "store/film_record.h"
#include "store/member_record.h"
#include "store/stock_record.h"

namespace kv::store {

namespace {

// Reads a record file in large blocks and builds its index, handing each record's bytes to
// `visit` on the way. `nameOffset` and `nameBytes` are where the name index takes the name from;
// `deletedAtZero` makes numbers of 0 or below deleted (-1).
template <typename Visit>
LoadResult LoadIndex(std::optional<SlotReader> reader, std::size_t recordSize,
                     std::size_t nameOffset, std::size_t nameBytes, bool deletedAtZero,
                     RecordIndex& index, Visit visit) {
  if (!reader) return LoadResult::Missing;
  std::int64_t size = reader->Size();
  // A negative size means the size could not be had, which counts as Missing; only exactly 0 is
  // Empty.
  if (size <= 0) return size == 0 ? LoadResult::Empty : LoadResult::Missing;
  // Only whole records are accepted: at 260 bytes each, 26000 bytes give 100 slots, while 26100
  // leave 100 over and are Corrupt.
  if (size % static_cast<std::int64_t>(recordSize) != 0) return LoadResult::Corrupt;
  std::int64_t slots = size / static_cast<std::int64_t>(recordSize);
  if (slots > RecordIndex::kMaxSlots) return LoadResult::Corrupt;
  index.BeginLoad(slots);
  for (std::int64_t slot = 0; slot < slots; ++slot) {
    const char* rec = reader->Slot(slot);
    if (!rec) return LoadResult::Missing;
    // The visitor gets the raw bytes before the number is adjusted, so it sees deleted slots too.
    visit(rec);
    std::int64_t number;
    std::memcpy(&number, rec, sizeof number);
    if (deletedAtZero && number <= 0) number = -1;
    // Deleted slots are added as well, giving one call per slot in file order.
    index.AddLoaded(number, rec + nameOffset, nameBytes);
  }
  index.EndLoad();
  return LoadResult::Ok;
}

}  // namespace

LoadResult LoadFilmIndex(std::optional<SlotReader> reader, RecordIndex& index, StatusTally* tally) {
  constexpr std::size_t name = offsetof(FilmRecord, title);
  constexpr std::size_t bytes = sizeof(FilmRecord::title);
  // Tested once here, so the loop has no null check per record.
  if (!tally)
    return LoadIndex(std::move(reader), sizeof(FilmRecord), name, bytes, true, index,
                     [](const char*) {});
  return LoadIndex(std::move(reader), sizeof(FilmRecord), name, bytes, true, index,
                   [tally](const char* film) { tally->AddFilm(film); });
}

LoadResult LoadMemberIndex(std::optional<SlotReader> reader, RecordIndex& index,
                           StatusTally* tally) {
  constexpr std::size_t name = offsetof(MemberRecord, lastName);
  constexpr std::size_t bytes = sizeof(MemberRecord::lastName);
  if (!tally)
    return LoadIndex(std::move(reader), sizeof(MemberRecord), name, bytes, true, index,
                     [](const char*) {});
  return LoadIndex(std::move(reader), sizeof(MemberRecord), name, bytes, true, index,
                   [tally](const char* member) { tally->AddMember(member); });
}

LoadResult LoadStockIndex(std::optional<SlotReader> reader, RecordIndex& index) {
  // Stock passes no name, and its numbers go in unchanged, even 0 or below.
  return LoadIndex(std::move(reader), sizeof(StockRecord), 0, 0, false, index, [](const char*) {});
}

}  // namespace kv::store
