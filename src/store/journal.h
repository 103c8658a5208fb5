// The commit journal, journal.dat in the data directory: how a change of several records and
// the running figures reaches the disk whole or not at all.
//
// Each commit appends one entry holding the after-image of every slot it writes, the bytes of
// the ConfigRecord it changed and its operations-log line, with a checksum. The entry is synced
// before any slot is written; concurrent commits share one sync (the committers wait for it
// without the DataMutex, and whichever finds no sync running starts one for everything appended
// so far). Until its slots are written, a committed image is read from memory, so every reader
// sees the commit as soon as it is journaled. A checkpoint (SaveConfig, an orderly stop, Backup,
// and whenever the journal has grown past a megabyte) writes every slot, syncs the record files
// and bun4.dat, rewrites kv.cfg from memory under the next generation and clears the journal:
// its entries are overwritten with zeros and the file keeps its blocks for the next ones (it
// grows 256K at a time, zeros ahead of its entries), so that an entry's sync writes data into
// blocks the file already has. Zeros where an entry would begin read as the journal's end.
// Opendata replays the entries of a journal left by a crash before it builds the indexes.
//
// Generations: kv.cfg carries the generation of the checkpoint that wrote it (eight bytes of
// its unused area `spare3`, 0 in a kv.cfg never checkpointed), and every entry carries the
// generation of the kv.cfg it follows. The replay applies only the entries of kv.cfg's own
// generation, in the order of their sequence numbers, and then writes kv.cfg under the next
// one; entries of any other generation (an earlier journal, an old journal.dat put back over
// newer files, a replay already done) are never applied. kv.cfg reaches the next generation
// only after the slots of every entry before it are synced, so nothing skipped is lost.
//
// The log line is appended to bun4.dat once its entry is synced, so the log never tells of a
// commit a crash took back; the entry records bun4.dat's size when it was made. The replay
// writes a line it finds neither from there on nor in the 64K before it (concurrent commits
// may append theirs first; lines lost in a power cut move it back), or completes it when it
// was cut short, so a line is written once however often the replay runs. bun4.dat needs no
// sync of its own per commit: its lines are in the synced entries until a checkpoint syncs it.
//
// A torn entry at the end is a commit the crash cut short and is dropped. A damaged entry with
// a complete entry of the current generation after it is not: the start stops with a message,
// journal.dat stays as it is and a copy is kept beside it for the operator.
//
// Commits go through store::Commit (store/commit.h); this is its machinery.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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
class DataFile;

inline constexpr std::string_view kJournalFile = "journal.dat";

// The record files a journal entry can write. resn.dat's records are its day books.
enum class RecordFile : std::uint8_t { Film = 1, Member = 2, Stock = 3, Reservation = 4 };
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
  std::uint64_t generation = 0;  // of the kv.cfg the entry follows
  std::vector<SlotImage> images;
  std::vector<ConfigRun> config;
  std::int64_t logOffset = 0;  // bun4.dat's size before `log` was appended
  std::string log;             // the operations-log line, if any
};

// Entry layout, little-endian: magic "KVJ2", whole length, sequence number, generation, checksum
// (CRC-32 of the entry with this field zero), image count, run count, log offset, log length;
// then each image (file, slot, record), each run (offset, length, bytes) and the log line.
// Entries of the first layout ("KVJ1": no generation, no log) read as generation 0.
std::string EncodeJournalEntry(const JournalEntry& entry);

// What a journal holds for a kv.cfg of `generation`.
struct JournalScan {
  std::vector<JournalEntry> entries;  // of that generation, in order
  std::size_t validBytes = 0;         // where the first torn or damaged entry begins
  // A damaged entry (or one out of order) has a complete entry of that generation after it.
  bool damaged = false;
};
JournalScan ScanJournal(std::string_view bytes, std::uint64_t generation);

// The journal generation kv.cfg was written under (see above).
std::uint64_t JournalGeneration(const ConfigRecord& config);
void SetJournalGeneration(ConfigRecord& config, std::uint64_t generation);
// The byte runs in which `after` differs from `before`.
std::vector<ConfigRun> ConfigChanges(const ConfigRecord& before, const ConfigRecord& after);
void ApplyConfigRuns(ConfigRecord& config, const std::vector<ConfigRun>& runs);

enum class CommitResult {
  Committed,      // journaled, synced, and in memory
  NotWritten,     // nothing changed: the journal could not be written
  LogNotWritten,  // nothing changed: the operations log could not be opened
  NotDurable,     // in memory, but its sync failed and so did writing it out the long way: it
                  // reaches the disk with the next checkpoint that succeeds
};

enum class ReplayResult {
  Nothing,
  Replayed,
  Failed,
  Damaged,  // nothing changed; journal.dat is kept, and copied aside
};

// One per shop. Everything but the shared sync runs with the DataMutex held.
class Journal {
 public:
  // Journals the images, the figures and `log`, makes them the shop's, syncs the journal without
  // the lock, then appends `log` to the operations log and writes the slots. Returns with the
  // lock held again.
  CommitResult Apply(DataLock& lock, Shop& shop, std::vector<SlotImage> images,
                     const ConfigRecord& figures, std::string_view log);

  // Writes every slot, syncs the record files, writes kv.cfg from memory and clears the
  // journal. False when any step failed; the journal then stays as it was.
  bool Checkpoint(const DataLock& lock, const Shop& shop);

  // A committed image not yet written to its slot: its bytes, or nullptr.
  const char* Pending(RecordFile file, std::int64_t slot) const;
  bool AnyPending() const { return !pending_.empty(); }
  // A commit's sync failed and no checkpoint has yet written it out the long way.
  bool Broken() const { return broken_; }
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

  // Opendata: writes the entries of journal.dat of kv.cfg's generation into bun4.dat, the
  // record files and kv.cfg, and empties it, dropping a torn entry at its end. When it is
  // Damaged, `keptAs` receives the name of the copy.
  ReplayResult Replay(const DataLock& lock, Shop& shop, std::string* keptAs = nullptr);

 private:
  using Key = std::pair<RecordFile, std::int64_t>;
  struct Held {
    std::uint64_t seq;
    std::string bytes;
  };

  // journal.dat as the shop keeps it open (made when missing), or null.
  static std::shared_ptr<DataFile> JournalFile(const Shop& shop);
  // Writes kv.cfg from `config` under the next generation; true once it is durable.
  bool WriteConfigNextGeneration(const Shop& shop, ConfigRecord config);
  // Finds size_ and room_ through `file` when it is not the handle they were known through;
  // false when the file cannot be read.
  bool Locate(const std::shared_ptr<DataFile>& file);
  // Waits, without the DataMutex, until entry `seq` is synced, syncing `journal` (the handle the
  // entry went through) when no sync is running; false when its sync failed.
  bool WaitDurable(const std::shared_ptr<DataFile>& journal, std::uint64_t seq);
  // Writes the images whose entries are synced; those not written stay in memory.
  void Flush(const Shop& shop, std::uint64_t upTo);
  // Appends the log lines of the entries up to `upTo`, in order; false when one could not be.
  bool WriteLogLines(const Shop& shop, std::uint64_t upTo);

  std::map<Key, Held> pending_;
  std::set<Key> touched_;
  std::map<std::uint64_t, std::string> unlogged_;  // lines of synced-to-be entries, by number
  ConfigRecord base_{};
  bool hasBase_ = false;
  std::uint64_t generation_ = 0;  // of kv.cfg on disk, carried by every entry
  bool logged_ = false;           // an entry since the last checkpoint carried a log line
  bool broken_ = false;  // a sync failed: nothing is acknowledged until a checkpoint succeeds
  // Where the next entry goes; -1 before journal.dat is known to exist.
  std::int64_t size_ = -1;
  // How far the file's zeros run past size_ (see kGrowBytes in journal.cpp).
  std::int64_t room_ = 0;
  // The handle size_ and room_ were last known through: while the shop keeps that one they hold
  // without asking (this journal is journal.dat's only writer).
  std::weak_ptr<DataFile> sized_;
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
