/*
 * Reads, writes and adds fixed-size records by slot, and keeps the in-memory number and name
 * indexes in step with them. A read takes the journal's pending image before the file; a write
 * makes the journal checkpoint a slot it has touched, then goes straight to the file. An addition
 * lets the index choose the slot, writes the record, and then commits or undoes the index entry.
 * Searches test the name index's keys first and leave to the record what the key can't settle. The
 * film, member and stock functions mostly pick the index and file for these shared steps, under
 * the shop's data mutex.
 */
#include "store/record_files.h"

#include <cstring>
#include <string>

#include "store/data_file.h"
#include "store/operations_log.h"
#include "ui/text.h"

namespace kv::store {

namespace {

// A committed image not yet written to its slot is the record.
template <typename Record>
bool ReadSlot(const DataLock&, const Shop& shop, RecordFile file, std::int64_t slot, Record& record)
    REQUIRES(shop.dataMutex) {
  // This look-up must come before the file: until the image is written out, the slot on disk still
  // has the older bytes.
  if (const char* held = shop.journal->Pending(file, slot)) {
    // A raw copy, so the held image must be at least sizeof(Record) bytes long and Record must be
    // the type that `file` stores.
    std::memcpy(&record, held, sizeof(Record));
    return true;
  }
  auto f = shop.keptFiles.Get(FileNameOf(file), OpenMode::Read);
  return f && f->ReadSlot(slot, &record, sizeof(Record));
}

// A slot a journal entry wrote since the last checkpoint is checkpointed first, or a replay
// after a crash would put the entry's older image back over this write.
template <typename Record>
bool WriteSlot(const DataLock& lock, const Shop& shop, RecordFile file, std::int64_t slot,
               const Record& record) REQUIRES(shop.dataMutex) {
  // A failed checkpoint ends the write before the new record goes out, and AddRecord then undoes
  // its index entry.
  if (shop.journal->Touched(file, slot) && !shop.journal->Checkpoint(lock, shop)) return false;
  auto f = shop.keptFiles.Get(FileNameOf(file), OpenMode::ReadWrite);
  return f && f->WriteSlot(slot, &record, sizeof(Record));
}

// The index entry goes in first because Insert chooses the slot. With 10 slots and none deleted,
// the record gets slot 10 and the commit makes the slot count 11; with a deleted slot to reuse,
// the slot count stays and the deleted count drops by one. Insert doesn't look for duplicates, so
// the caller must know that the number is free.
template <typename Record>
std::optional<std::int64_t> AddRecord(const DataLock& lock, RecordIndex& index, const Shop& shop,
                                      RecordFile file, const Record& record, std::string_view name)
    REQUIRES(shop.dataMutex) {
  PendingInsert ins = index.Insert(record.number, name);
  if (!WriteSlot(lock, shop, file, ins.slot, record)) {
    // The counts haven't changed yet, so only the entry and its name key are put back.
    // RevertInsert would be wrong here, as it also takes back the counts of a commit.
    index.UndoInsert(ins);
    // A partly appended record would leave a file whose size is no longer whole slots.
    if (!ins.reusedSlot) {
      // Only a new slot is cut off. A reused one lies among the existing records, and cutting
      // there would drop every record after it.
      auto f = shop.keptFiles.Get(FileNameOf(file), OpenMode::ReadWrite);
      // Slot numbers start at 0, so the slot times the record size is the length of all the
      // records before it: a failed slot 10 of 64-byte records cuts the file to 640 bytes, keeping
      // slots 0 to 9.
      if (!f || !f->TruncateTo(ins.slot * static_cast<std::int64_t>(sizeof(Record))))
        LogFailure(lock, shop, shop.clock.Now(),
                   "Unable to cut " + std::string(FileNameOf(file)) + " back to whole records.");
    }
    return std::nullopt;
  }
  index.CommitInsert(ins);
  return ins.slot;
}

// A search without its index's order reads the keys in slot order; the order is sorted apart.
void AskForOrder(const Shop& shop, const RecordIndex& index) REQUIRES(shop.dataMutex) {
  if (!index.Names().Ordered()) shop.nameOrders.Request();
}

}  // namespace

std::string TwoCharacterPattern(std::string_view pattern) {
  std::string p(pattern);
  // "A" becomes "A?", while an empty pattern stays empty and so matches any text.
  if (p.size() == 1) p += '?';
  return p;
}

bool PrefixMatches(const RecordIndex& index, std::string_view pattern, std::int64_t slot) {
  return NamePattern(pattern).Matches(index.Names().KeyAt(slot));
}

bool MatchPattern(std::string_view pattern, const char* text, std::size_t textBytes) {
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Tested before the length, so a "?" past the end of the text still passes: "AB?" matches the
    // two bytes "AB", but "ABC" does not.
    if (pattern[i] == '?') continue;
    if (i >= textBytes || text[i] != pattern[i]) return false;
  }
  return true;
}

std::int64_t NextFreeNumber(const RecordIndex& index, std::int64_t first) {
  std::size_t p = index.FindPosition(first);
  // The size test matters because the terminator reads as number 0, which would make a `first` of
  // 0 look taken in an empty index.
  if (p >= index.Size() || index.At(p).number != first) return first;
  std::int64_t last = first;
  // With 5, 6, 7 and 9 in the index and `first` 5, `last` climbs to 7, the 9 ends the run and the
  // answer is 8.
  for (++p; p < index.Size() && index.At(p).number == last + 1; ++p) ++last;
  return last + 1;
}

std::string RecordCountLine(const DataLock&, std::string_view what, const RecordIndex& index) {
  // The slot count includes the deleted ones: 12 slots with 3 deleted hold 9 live records.
  const auto slots = static_cast<long long>(index.slotCount);
  const auto deleted = static_cast<long long>(index.deletedCount);
  // A string_view need not end in a zero byte, which "%s" needs, hence the copy.
  const std::string name(what);
  return deleted > 0 ? ui::Format("%s records: %lld (%lld deleted)", name.c_str(), slots, deleted)
                     : ui::Format("%s records: %lld", name.c_str(), slots);
}

// --- films ------------------------------------------------------------------------------

std::size_t FindFilmPosition(const DataLock&, const Shop& shop, ItemNumber number) {
  // This is a place in number order, not a slot. An absent number gives the place of the next
  // greater one or the end, so the caller must compare the number found there.
  return shop.films.FindPosition(number);
}
std::optional<std::int64_t> FindFilmSlot(const DataLock&, const Shop& shop, ItemNumber number) {
  return shop.films.FindSlot(number);
}
std::size_t NextFilmAfter(const DataLock&, const Shop& shop, ItemNumber number) {
  return shop.films.NextAfter(number);
}
PendingInsert InsertFilmEntry(const DataLock&, Shop& shop, ItemNumber number,
                              std::string_view title) {
  // Changes the index alone. The caller writes the record and then passes the result to
  // CommitInsert or UndoInsert, or the counts no longer fit the entries.
  return shop.films.Insert(number, title);
}
void RemoveFilmEntry(const DataLock&, Shop& shop, ItemNumber number) {
  // An absent number changes nothing, and the result that would tell is dropped. The record in the
  // file isn't touched here.
  shop.films.Remove(number);
}
bool RestoreFilmEntry(const DataLock&, Shop& shop, ItemNumber number, std::int64_t slot,
                      std::string_view title) {
  return shop.films.Restore(number, slot, title);
}
void SetFilmPrefix(const DataLock&, Shop& shop, std::int64_t slot, std::string_view title) {
  shop.films.SetPrefix(slot, title);
}
bool DataFilePresent(const DataLock&, const Shop& shop, std::string_view name) {
  return shop.keptFiles.Get(name, OpenMode::Read) != nullptr;
}

FilesState CurrentFilesState(const DataLock&, const Shop& shop) {
  // The values fill writes, names and replacements by position, so their order must follow the
  // struct's.
  return {DataFile::Changes(), shop.files.NameChanges(), shop.keptFiles.Replacements()};
}

bool ReadFilmSlot(const DataLock& lock, const Shop& shop, std::int64_t slot, FilmRecord& record) {
  return ReadSlot(lock, shop, RecordFile::Film, slot, record);
}
bool WriteFilmSlot(const DataLock& lock, const Shop& shop, std::int64_t slot,
                   const FilmRecord& record) {
  // The index isn't updated: a changed title also needs SetFilmPrefix, or searches go on using the
  // old key.
  return WriteSlot(lock, shop, RecordFile::Film, slot, record);
}
std::optional<std::int64_t> AddFilmRecord(const DataLock& lock, Shop& shop,
                                          const FilmRecord& record) {
  return AddRecord(lock, shop.films, shop, RecordFile::Film, record, record.title.View());
}
bool MatchTitlePattern(const DataLock& lock, const Shop& shop, std::string_view pattern,
                       std::int64_t slot, FilmRecord& record) {
  return MatchTitleRule(shop, pattern, slot, record, [&](std::int64_t s, FilmRecord& r) {
    // The lock analysis checks a lambda's body apart from the function around it, so the holding
    // has to be stated again.
    shop.dataMutex.AssertHeld();  // called within this holding
    return ReadFilmSlot(lock, shop, s, r);
  });
}

std::optional<std::int64_t> NextTitleCandidate(const DataLock&, const Shop& shop,
                                               std::string_view pattern, std::int64_t from) {
  AskForOrder(shop, shop.films);
  // `from` itself is included, so a caller going on after a match passes that slot plus one.
  return shop.films.Names().NextMatch(NamePattern(TwoCharacterPattern(pattern)), from);
}
std::vector<std::int64_t> TitleCandidates(const DataLock&, const Shop& shop,
                                          std::string_view pattern) {
  AskForOrder(shop, shop.films);
  return shop.films.Names().AllMatches(NamePattern(TwoCharacterPattern(pattern)));
}

// --- members ----------------------------------------------------------------------------

std::size_t FindMemberPosition(const DataLock&, const Shop& shop, MemberNumber number) {
  return shop.members.FindPosition(number);
}
std::optional<std::int64_t> FindMemberSlot(const DataLock&, const Shop& shop, MemberNumber number) {
  return shop.members.FindSlot(number);
}
std::size_t NextMemberAfter(const DataLock&, const Shop& shop, MemberNumber number) {
  return shop.members.NextAfter(number);
}
PendingInsert InsertMemberEntry(const DataLock&, Shop& shop, MemberNumber number,
                                std::string_view lastName) {
  return shop.members.Insert(number, lastName);
}
void RemoveMemberEntry(const DataLock&, Shop& shop, MemberNumber number) {
  shop.members.Remove(number);
}
bool RestoreMemberEntry(const DataLock&, Shop& shop, MemberNumber number, std::int64_t slot,
                        std::string_view lastName) {
  return shop.members.Restore(number, slot, lastName);
}
void SetMemberPrefix(const DataLock&, Shop& shop, std::int64_t slot, std::string_view lastName) {
  shop.members.SetPrefix(slot, lastName);
}
bool ReadMemberSlot(const DataLock& lock, const Shop& shop, std::int64_t slot,
                    MemberRecord& record) {
  return ReadSlot(lock, shop, RecordFile::Member, slot, record);
}
bool WriteMemberSlot(const DataLock& lock, const Shop& shop, std::int64_t slot,
                     const MemberRecord& record) {
  return WriteSlot(lock, shop, RecordFile::Member, slot, record);
}
std::optional<std::int64_t> AddMemberRecord(const DataLock& lock, Shop& shop,
                                            const MemberRecord& record) {
  // Only the last name is indexed; first names are compared once the record has been read.
  return AddRecord(lock, shop.members, shop, RecordFile::Member, record, record.lastName.View());
}
bool MatchNamePattern(const DataLock& lock, const Shop& shop, std::string_view lastPattern,
                      std::string_view firstPattern, std::int64_t slot, MemberRecord& record) {
  // The prefix test comes first and spares the read for most slots that can't match. `record` may
  // be overwritten even when the answer is then false.
  return MatchNameRule(lock, shop, lastPattern, firstPattern, slot, record,
                       [&](std::int64_t s, MemberRecord& r) {
                         shop.dataMutex.AssertHeld();  // called within this holding
                         return ReadMemberSlot(lock, shop, s, r);
                       });
}
bool MemberPrefixMatches(const DataLock&, const Shop& shop, std::string_view lastPattern,
                         std::int64_t slot) {
  return PrefixMatches(shop.members, TwoCharacterPattern(lastPattern), slot);
}
bool MemberNameMatches(const MemberRecord& record, std::string_view lastPattern,
                       std::string_view firstPattern) {
  // The last-name pattern is widened just as in the index test, so both halves judge the same
  // pattern.
  if (!MatchPattern(TwoCharacterPattern(lastPattern), record.lastName.data,
                    sizeof(record.lastName.data)))
    return false;
  return firstPattern.empty() ||
         MatchPattern(firstPattern, record.firstName.data, sizeof(record.firstName.data));
}
std::optional<std::int64_t> NextNameCandidate(const DataLock&, const Shop& shop,
                                              std::string_view lastPattern, std::int64_t from) {
  AskForOrder(shop, shop.members);
  return shop.members.Names().NextMatch(NamePattern(TwoCharacterPattern(lastPattern)), from);
}
std::vector<std::int64_t> NameCandidates(const DataLock&, const Shop& shop,
                                         std::string_view lastPattern) {
  AskForOrder(shop, shop.members);
  return shop.members.Names().AllMatches(NamePattern(TwoCharacterPattern(lastPattern)));
}
MemberNumber NextFreeMemberNumber(const DataLock&, const Shop& shop) {
  // With a start setting of 1000 the search begins at 1001. Nothing is reserved, so the number
  // should be used within the same holding of the lock.
  return NextFreeNumber(shop.members, shop.config.MemberStart() + 1);
}

// --- stock ------------------------------------------------------------------------------

std::optional<std::int64_t> FindStockSlot(const DataLock&, const Shop& shop, std::int64_t number) {
  return shop.stock.FindSlot(number);
}
bool ReadStockSlot(const DataLock& lock, const Shop& shop, std::int64_t slot, StockRecord& record) {
  return ReadSlot(lock, shop, RecordFile::Stock, slot, record);
}
bool WriteStockSlot(const DataLock& lock, const Shop& shop, std::int64_t slot,
                    const StockRecord& record) {
  return WriteSlot(lock, shop, RecordFile::Stock, slot, record);
}
std::optional<std::int64_t> AddStockRecord(const DataLock& lock, Shop& shop,
                                           const StockRecord& record) {
  // Stock passes no name; RecordIndex uses one only when it was built with names.
  return AddRecord(lock, shop.stock, shop, RecordFile::Stock, record, std::string_view());
}

}  // namespace kv::store
