// The commit journal, journal.dat in the data directory: how a change of several records and
// the running figures reaches the disk whole or not at all.
//
// Each commit appends one entry holding the after-image of every slot it writes and the bytes
// of the ConfigRecord it changed, with a checksum. The entry is synced before any slot is
// written; concurrent commits share one sync (the committers wait for it without the
// DataMutex, and whichever finds no sync running starts one for everything appended so far).
// Until its slots are written, a committed image is read from memory, so every reader sees the
// commit as soon as it is journaled. A checkpoint (SaveConfig, an orderly stop, Backup, and
// whenever the journal has grown past a megabyte) writes every slot, syncs the record files,
// rewrites kv.cfg from memory and empties the journal. Opendata replays the complete entries of
// a journal left by a crash before it builds the indexes, and drops a torn one at the end.
//
// Commits go through store::Commit (store/commit.h); this is its machinery.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "store/config_record.h"
#include "store/mutex.h"

namespace kv::store {

struct Shop;
class DataLock;

inline constexpr std::string_view kJournalFile = "journal.dat";

// The record files a journal entry can write.
enum class RecordFile : std::uint8_t { Film = 1, Member = 2, Stock = 3 };
std::string_view FileNameOf(RecordFile file);
std::size_t RecordSizeOf(RecordFile file);
// The record file of that name, if it is one.
std::optional<RecordFile> RecordFileNamed(std::string_view name);

struct SlotImage {
  RecordFile file;
  std::int64_t slot;
  std::string bytes;  // one whole record
};

// Bytes of the ConfigRecord from `offset` on.
struct ConfigRun {
  std::uint16_t offset;
  std::string bytes;
};

struct JournalEntry {
  std::uint64_t seq = 0;
  std::vector<SlotImage> images;
  std::vector<ConfigRun> config;
};

std::string EncodeJournalEntry(const JournalEntry& entry);
// The complete entries from the start of a journal, in order; `validBytes` receives where the
// first torn or damaged entry (if any) begins.
std::vector<JournalEntry> DecodeJournal(std::string_view bytes, std::size_t* validBytes = nullptr);
// The byte runs in which `after` differs from `before`.
std::vector<ConfigRun> ConfigChanges(const ConfigRecord& before, const ConfigRecord& after);
void ApplyConfigRuns(ConfigRecord& config, const std::vector<ConfigRun>& runs);

enum class CommitResult {
  Committed,      // journaled, synced, and in memory
  NotWritten,     // nothing changed: the journal could not be written
  LogNotWritten,  // nothing changed: the operations log could not be appended to
  NotDurable,     // in memory, but its sync failed and so did writing it out the long way: it
                  // reaches the disk with the next checkpoint that succeeds
};

enum class ReplayResult { Nothing, Replayed, Failed };

// One per shop. Everything but the shared sync runs with the DataMutex held.
class Journal {
 public:
  // Journals the images and the figures (and appends `log` to the operations log with them),
  // makes them the shop's, syncs the journal without the lock, then writes the slots. Returns
  // with the lock held again.
  CommitResult Apply(DataLock& lock, Shop& shop, std::vector<SlotImage> images,
                     const ConfigRecord& figures, std::string_view log);

  // Writes every slot, syncs the record files, writes kv.cfg from memory and empties the
  // journal. False when any step failed; the journal then stays as it was.
  bool Checkpoint(const DataLock& lock, const Shop& shop);

  // A committed image not yet written to its slot: its bytes, or nullptr.
  const char* Pending(RecordFile file, std::int64_t slot) const;
  bool AnyPending() const { return !pending_.empty(); }
  // Hands `visit(slot, bytes)` each committed image of `file` not yet written whose slot lies
  // in [from, to), in slot order.
  template <typename Visit>
  void ForEachPending(RecordFile file, std::int64_t from, std::int64_t to, Visit visit) const {
    for (auto it = pending_.lower_bound(Key{file, from});
         it != pending_.end() && it->first.first == file && it->first.second < to; ++it)
      visit(it->first.second, it->second.bytes.data());
  }
  // One past the highest slot of `file` held in memory (0 when none).
  std::int64_t PendingEnd(RecordFile file) const;
  // True when an entry since the last checkpoint wrote this slot: a write that bypasses the
  // journal must come after a checkpoint, or a replay would put the older image back.
  bool Touched(RecordFile file, std::int64_t slot) const;

  // kv.cfg as it is on disk: what the figures of the next entry are told apart from.
  void SetBase(const ConfigRecord& onDisk);

  // Opendata: writes the complete entries of journal.dat into the record files and kv.cfg and
  // empties it, dropping a torn entry at its end.
  ReplayResult Replay(const DataLock& lock, Shop& shop);

 private:
  using Key = std::pair<RecordFile, std::int64_t>;
  struct Held {
    std::uint64_t seq;
    std::string bytes;
  };

  bool SyncJournalFile(const Shop& shop);
  // Waits, without the DataMutex, until entry `seq` is synced; false when its sync failed.
  bool WaitDurable(const Shop& shop, std::uint64_t seq);
  // Writes the images whose entries are synced; those not written stay in memory.
  void Flush(const Shop& shop, std::uint64_t upTo);

  std::map<Key, Held> pending_;
  std::set<Key> touched_;
  ConfigRecord base_{};
  bool hasBase_ = false;
  bool broken_ = false;  // a sync failed: nothing is acknowledged until a checkpoint succeeds
  std::int64_t size_ = -1;
  std::uint64_t nextSeq_ = 1;

  // The shared sync.
  Mutex syncMutex_;
  CondVar synced_;
  std::uint64_t appended_ GUARDED_BY(syncMutex_) = 0;  // the last entry written to the file
  std::uint64_t durable_ GUARDED_BY(syncMutex_) = 0;   // the last entry known to be on disk
  std::uint64_t failed_ GUARDED_BY(syncMutex_) = 0;    // the last entry whose sync failed
  bool syncing_ GUARDED_BY(syncMutex_) = false;
};

}  // namespace kv::store
