// Reading and writing records by slot, and the index operations of film.dat, member.dat and
// mans.dat. Everything here runs with the DataMutex held and shows no messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/data_file.h"
#include "store/file_names.h"
#include "store/shop.h"

namespace kv::store {

// --- films ------------------------------------------------------------------------------
[[nodiscard]] std::size_t FindFilmPosition(const DataLock&, const Shop& shop, ItemNumber number)
    REQUIRES(shop.dataMutex);
[[nodiscard]] std::optional<std::int64_t> FindFilmSlot(const DataLock&, const Shop& shop,
                                                       ItemNumber number) REQUIRES(shop.dataMutex);
[[nodiscard]] std::size_t NextFilmAfter(const DataLock&, const Shop& shop, ItemNumber number)
    REQUIRES(shop.dataMutex);
[[nodiscard]] PendingInsert InsertFilmEntry(const DataLock&, Shop& shop, ItemNumber number,
                                            std::string_view title) REQUIRES(shop.dataMutex);
void RemoveFilmEntry(const DataLock&, Shop& shop, ItemNumber number) REQUIRES(shop.dataMutex);
// Puts a number taken out by RemoveFilmEntry back at its own slot, for a commit of the deletion
// that was not written; false when the slot is not deleted in the index or the number is there.
[[nodiscard]] bool RestoreFilmEntry(const DataLock&, Shop& shop, ItemNumber number,
                                    std::int64_t slot, std::string_view title)
    REQUIRES(shop.dataMutex);
void SetFilmPrefix(const DataLock&, Shop& shop, std::int64_t slot, std::string_view title)
    REQUIRES(shop.dataMutex);
// True when the data file `name` is in place (a regular file that opens), looked up through the
// kept files: once a holding of the lock, which the reads and writes after it then share.
[[nodiscard]] bool DataFilePresent(const DataLock&, const Shop& shop, std::string_view name)
    REQUIRES(shop.dataMutex);
// What this program knows of the state of the shop's files: equal in two holdings of the lock
// when nothing was written, cut, renamed or found replaced in between, so what the first read
// still holds in the second. (Another program writing into a file in place is not seen.)
struct FilesState {
  std::uint64_t writes = 0;
  std::uint64_t names = 0;
  std::uint64_t replacements = 0;
  bool operator==(const FilesState&) const = default;
};
[[nodiscard]] FilesState CurrentFilesState(const DataLock&, const Shop& shop)
    REQUIRES(shop.dataMutex);
[[nodiscard]] bool ReadFilmSlot(const DataLock&, const Shop& shop, std::int64_t slot,
                                FilmRecord& record) REQUIRES(shop.dataMutex);
[[nodiscard]] bool WriteFilmSlot(const DataLock&, const Shop& shop, std::int64_t slot,
                                 const FilmRecord& record) REQUIRES(shop.dataMutex);
// Inserts the record's number, writes it to its slot (appending a new slot) and counts it;
// on a failed write the index is left as it was. The slot, or nothing when the write failed.
[[nodiscard]] std::optional<std::int64_t> AddFilmRecord(const DataLock&, Shop& shop,
                                                        const FilmRecord& record)
    REQUIRES(shop.dataMutex);
// The shared title rule: "?" matches any character; the first positions are tested against the
// name index first, and the record is read (into `record`) only when they match.
[[nodiscard]] bool MatchTitlePattern(const DataLock&, const Shop& shop, std::string_view pattern,
                                     std::int64_t slot, FilmRecord& record)
    REQUIRES(shop.dataMutex);

// The next live slot from `from` on whose title may match the pattern, by the name index alone:
// every slot passed over does not match, and the slot given does when the pattern is no longer
// than the index's key (else its record decides). Nothing when no slot is left.
[[nodiscard]] std::optional<std::int64_t> NextTitleCandidate(const DataLock&, const Shop& shop,
                                                             std::string_view pattern,
                                                             std::int64_t from)
    REQUIRES(shop.dataMutex);
// Every such slot, in slot order.
[[nodiscard]] std::vector<std::int64_t> TitleCandidates(const DataLock&, const Shop& shop,
                                                        std::string_view pattern)
    REQUIRES(shop.dataMutex);

// --- members ----------------------------------------------------------------------------
[[nodiscard]] std::size_t FindMemberPosition(const DataLock&, const Shop& shop, MemberNumber number)
    REQUIRES(shop.dataMutex);
[[nodiscard]] std::optional<std::int64_t> FindMemberSlot(const DataLock&, const Shop& shop,
                                                         MemberNumber number)
    REQUIRES(shop.dataMutex);
[[nodiscard]] std::size_t NextMemberAfter(const DataLock&, const Shop& shop, MemberNumber number)
    REQUIRES(shop.dataMutex);
[[nodiscard]] PendingInsert InsertMemberEntry(const DataLock&, Shop& shop, MemberNumber number,
                                              std::string_view lastName) REQUIRES(shop.dataMutex);
void RemoveMemberEntry(const DataLock&, Shop& shop, MemberNumber number) REQUIRES(shop.dataMutex);
[[nodiscard]] bool RestoreMemberEntry(const DataLock&, Shop& shop, MemberNumber number,
                                      std::int64_t slot, std::string_view lastName)
    REQUIRES(shop.dataMutex);
void SetMemberPrefix(const DataLock&, Shop& shop, std::int64_t slot, std::string_view lastName)
    REQUIRES(shop.dataMutex);
[[nodiscard]] bool ReadMemberSlot(const DataLock&, const Shop& shop, std::int64_t slot,
                                  MemberRecord& record) REQUIRES(shop.dataMutex);
[[nodiscard]] bool WriteMemberSlot(const DataLock&, const Shop& shop, std::int64_t slot,
                                   const MemberRecord& record) REQUIRES(shop.dataMutex);
[[nodiscard]] std::optional<std::int64_t> AddMemberRecord(const DataLock&, Shop& shop,
                                                          const MemberRecord& record)
    REQUIRES(shop.dataMutex);
[[nodiscard]] bool MatchNamePattern(const DataLock&, const Shop& shop, std::string_view lastPattern,
                                    std::string_view firstPattern, std::int64_t slot,
                                    MemberRecord& record) REQUIRES(shop.dataMutex);
// The two halves of MatchNamePattern: positions 0 and 1 of the last-name pattern against the
// slot's prefix (false for a deleted or nameless slot), and both patterns against a record
// already read.
[[nodiscard]] bool MemberPrefixMatches(const DataLock&, const Shop& shop,
                                       std::string_view lastPattern, std::int64_t slot)
    REQUIRES(shop.dataMutex);
bool MemberNameMatches(const MemberRecord& record, std::string_view lastPattern,
                       std::string_view firstPattern);
// NextTitleCandidate and TitleCandidates for the last-name pattern of a name search; the
// first-name pattern is left to the record.
[[nodiscard]] std::optional<std::int64_t> NextNameCandidate(const DataLock&, const Shop& shop,
                                                            std::string_view lastPattern,
                                                            std::int64_t from)
    REQUIRES(shop.dataMutex);
[[nodiscard]] std::vector<std::int64_t> NameCandidates(const DataLock&, const Shop& shop,
                                                       std::string_view lastPattern)
    REQUIRES(shop.dataMutex);
// The next free member number from the member start setting.
[[nodiscard]] MemberNumber NextFreeMemberNumber(const DataLock&, const Shop& shop)
    REQUIRES(shop.dataMutex);

// --- stock ------------------------------------------------------------------------------
[[nodiscard]] std::optional<std::int64_t> FindStockSlot(const DataLock&, const Shop& shop,
                                                        std::int64_t number)
    REQUIRES(shop.dataMutex);
[[nodiscard]] bool ReadStockSlot(const DataLock&, const Shop& shop, std::int64_t slot,
                                 StockRecord& record) REQUIRES(shop.dataMutex);
[[nodiscard]] bool WriteStockSlot(const DataLock&, const Shop& shop, std::int64_t slot,
                                  const StockRecord& record) REQUIRES(shop.dataMutex);
[[nodiscard]] std::optional<std::int64_t> AddStockRecord(const DataLock&, Shop& shop,
                                                         const StockRecord& record)
    REQUIRES(shop.dataMutex);

// --- shared rules -----------------------------------------------------------------------
// Pattern positions match when the pattern has "?" or the same byte; `text` may be longer.
bool MatchPattern(std::string_view pattern, const char* text, std::size_t textBytes);
// A one-character pattern is searched as that character and "?".
std::string TwoCharacterPattern(std::string_view pattern);
// The pattern's positions within the name index's key against a slot's key; a deleted or
// nameless slot never matches.
bool PrefixMatches(const RecordIndex& index, std::string_view pattern, std::int64_t slot);
// The first free number from `first` on, following an unbroken run of numbers in the index.
std::int64_t NextFreeNumber(const RecordIndex& index, std::int64_t first);
// The panel line of a file's slot count: "Film records: %d", with " (%d deleted)" when any are.
std::string RecordCountLine(const DataLock&, std::string_view what, const RecordIndex& index);

// MatchTitlePattern and MatchNamePattern with the record read by `read(slot, record)`, which is
// false when it cannot be read; for scans that read through a SlotReader.
template <typename Read>
bool MatchTitleRule(const Shop& shop, std::string_view pattern, std::int64_t slot,
                    FilmRecord& record, Read read) REQUIRES(shop.dataMutex) {
  const std::string p = TwoCharacterPattern(pattern);
  if (!PrefixMatches(shop.films, p, slot) || !read(slot, record)) return false;
  return p.size() <= NamePattern::kKeyBytes ||
         MatchPattern(p, record.title.data, sizeof(record.title.data));
}
template <typename Read>
bool MatchNameRule(const DataLock& lock, const Shop& shop, std::string_view lastPattern,
                   std::string_view firstPattern, std::int64_t slot, MemberRecord& record,
                   Read read) REQUIRES(shop.dataMutex) {
  return MemberPrefixMatches(lock, shop, lastPattern, slot) && read(slot, record) &&
         MemberNameMatches(record, lastPattern, firstPattern);
}

}  // namespace kv::store
