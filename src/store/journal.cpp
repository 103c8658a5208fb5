#include "store/journal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include "store/data_file.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/shop.h"

namespace kv::store {

namespace {

constexpr std::uint32_t kMagic = 0x324a564b;       // "KVJ2"
constexpr std::uint32_t kFirstMagic = 0x314a564b;  // "KVJ1"
constexpr std::size_t kHeaderBytes = 44;
constexpr std::size_t kChecksumAt = 24;
constexpr std::size_t kFirstHeaderBytes = 24;
constexpr std::size_t kFirstChecksumAt = 16;
// The journal is cleared once it has grown past this.
constexpr std::int64_t kCheckpointBytes = 1 << 20;
// journal.dat grows this much at a time, zeros ahead of its entries, and keeps its blocks when a
// checkpoint clears it. An entry then goes into blocks the file already has, and its sync writes
// the data alone, with no new size or blocks to commit: about half the time of a sync that grows
// the file. Zeros after the entries read as the journal's end.
constexpr std::int64_t kGrowBytes = 256 << 10;
// How far before its place the replay looks for an entry's log line (see journal.h).
constexpr std::size_t kLogWindow = 1 << 16;
// Where in kv.cfg the generation is kept.
constexpr std::size_t kGenerationAt = offsetof(ConfigRecord, spare3);

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

template <typename T>
void Put(std::string& out, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out.append(raw, sizeof(T));
}

template <typename T>
T Get(std::string_view bytes, std::size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof(T));
  return value;
}

bool AllZero(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

bool KnownFile(std::uint8_t file) {
  return file >= 1 && file <= 4;
}

// One entry at the front of `bytes`, with its length; nothing when it is torn or damaged.
std::optional<std::pair<JournalEntry, std::size_t>> DecodeOne(std::string_view bytes) {
  if (bytes.size() < kFirstHeaderBytes) return std::nullopt;
  const auto magic = Get<std::uint32_t>(bytes, 0);
  const bool first = magic == kFirstMagic;
  if (!first && magic != kMagic) return std::nullopt;
  const std::size_t header = first ? kFirstHeaderBytes : kHeaderBytes;
  const std::size_t checksumAt = first ? kFirstChecksumAt : kChecksumAt;
  const std::size_t length = Get<std::uint32_t>(bytes, 4);
  if (length < header || length > bytes.size()) return std::nullopt;
  std::string check(bytes.substr(0, length));
  std::memset(check.data() + checksumAt, 0, 4);
  if (Crc32(check) != Get<std::uint32_t>(bytes, checksumAt)) return std::nullopt;

  JournalEntry e;
  e.seq = Get<std::uint64_t>(bytes, 8);
  std::size_t logBytes = 0;
  if (!first) {
    e.generation = Get<std::uint64_t>(bytes, 16);
    e.logOffset = Get<std::int64_t>(bytes, 32);
    logBytes = Get<std::uint32_t>(bytes, 40);
  }
  const std::size_t images = Get<std::uint16_t>(bytes, checksumAt + 4);
  const std::size_t runs = Get<std::uint16_t>(bytes, checksumAt + 6);
  std::size_t at = header;
  for (std::size_t i = 0; i < images; ++i) {
    if (at + 9 > length || !KnownFile(static_cast<std::uint8_t>(bytes[at]))) return std::nullopt;
    const auto file = static_cast<RecordFile>(bytes[at]);
    const auto slot = Get<std::int64_t>(bytes, at + 1);
    const std::size_t size = RecordSizeOf(file);
    at += 9;
    if (slot < 0 || at + size > length) return std::nullopt;
    e.images.push_back(SlotImage{file, slot, std::string(bytes.substr(at, size))});
    at += size;
  }
  for (std::size_t i = 0; i < runs; ++i) {
    if (at + 4 > length) return std::nullopt;
    const auto offset = Get<std::uint16_t>(bytes, at);
    const std::size_t size = Get<std::uint16_t>(bytes, at + 2);
    at += 4;
    if (at + size > length || offset + size > sizeof(ConfigRecord)) return std::nullopt;
    e.config.push_back(ConfigRun{offset, std::string(bytes.substr(at, size))});
    at += size;
  }
  if (at + logBytes != length || e.logOffset < 0) return std::nullopt;
  e.log = std::string(bytes.substr(at, logBytes));
  return std::make_pair(std::move(e), length);
}

// The journal copied aside under a name of its own, for the operator; the name, or nothing.
std::optional<std::string> KeepCopy(const Shop& shop, std::string_view bytes) {
  const ui::LocalTime now = shop.clock.Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d", now.year, now.month, now.day,
                now.hour, now.minute);
  std::string name = std::string(kJournalFile) + ".damaged-" + stamp;
  if (!WriteWholeFile(shop.files, shop.dataDir, name, bytes.data(), bytes.size()))
    return std::nullopt;
  return name;
}

// Writes the log lines of `entries` that bun4.dat lacks (see journal.h) and syncs it.
bool RestoreLogLines(const Shop& shop, const std::vector<JournalEntry>& entries) {
  bool any = false;
  for (const JournalEntry& e : entries) any = any || !e.log.empty();
  if (!any) return true;
  auto file = DataFile::Open(shop.files, shop.dataDir, kLogFile, DataFile::Mode::Create);
  if (!file) return false;
  const std::int64_t size = file->Size();
  if (size < 0) return false;
  std::string log(static_cast<std::size_t>(size), '\0');
  if (file->ReadSome(0, log.data(), log.size()) != size) return false;
  const std::size_t before = log.size();
  for (const JournalEntry& e : entries) {
    if (e.log.empty()) continue;
    const auto at = static_cast<std::size_t>(e.logOffset);
    if (at <= log.size() && log.compare(at, e.log.size(), e.log) == 0) continue;
    const std::size_t from = std::min(at, log.size());
    if (log.find(e.log, from - std::min(from, kLogWindow)) != std::string::npos) continue;
    // Cut short where it stood: the rest of it completes the line.
    std::size_t done = 0;
    if (at < log.size() && log.size() < at + e.log.size() &&
        log.compare(at, std::string::npos, e.log, 0, log.size() - at) == 0)
      done = log.size() - at;
    log.append(e.log, done);
  }
  if (log.size() == before) return true;
  return file->WriteAt(static_cast<std::int64_t>(before), log.data() + before,
                       log.size() - before) &&
         file->Sync();
}

}  // namespace

std::string_view FileNameOf(RecordFile file) {
  switch (file) {
    case RecordFile::Film:
      return kFilmFile;
    case RecordFile::Member:
      return kMemberFile;
    case RecordFile::Stock:
      return kStockFile;
    case RecordFile::Reservation:
      return kReservationFile;
  }
  return {};
}

std::size_t RecordSizeOf(RecordFile file) {
  switch (file) {
    case RecordFile::Film:
      return sizeof(FilmRecord);
    case RecordFile::Member:
      return sizeof(MemberRecord);
    case RecordFile::Stock:
      return sizeof(StockRecord);
    case RecordFile::Reservation:
      return sizeof(ReservationBook);
  }
  return 0;
}

std::optional<RecordFile> RecordFileNamed(std::string_view name) {
  for (RecordFile file :
       {RecordFile::Film, RecordFile::Member, RecordFile::Stock, RecordFile::Reservation})
    if (FileNameOf(file) == name) return file;
  return std::nullopt;
}

std::string EncodeJournalEntry(const JournalEntry& entry) {
  std::string out;
  Put(out, kMagic);
  Put(out, std::uint32_t{0});  // the length, filled in below
  Put(out, entry.seq);
  Put(out, entry.generation);
  Put(out, std::uint32_t{0});  // the checksum, filled in below
  Put(out, static_cast<std::uint16_t>(entry.images.size()));
  Put(out, static_cast<std::uint16_t>(entry.config.size()));
  Put(out, entry.logOffset);
  Put(out, static_cast<std::uint32_t>(entry.log.size()));
  for (const SlotImage& image : entry.images) {
    out.push_back(static_cast<char>(image.file));
    Put(out, image.slot);
    out += image.bytes;
  }
  for (const ConfigRun& run : entry.config) {
    Put(out, run.offset);
    Put(out, static_cast<std::uint16_t>(run.bytes.size()));
    out += run.bytes;
  }
  out += entry.log;
  const auto length = static_cast<std::uint32_t>(out.size());
  std::memcpy(out.data() + 4, &length, 4);
  const std::uint32_t crc = Crc32(out);
  std::memcpy(out.data() + kChecksumAt, &crc, 4);
  return out;
}

JournalScan ScanJournal(std::string_view bytes, std::uint64_t generation) {
  JournalScan scan;
  std::size_t at = 0;
  bool ordered = true;
  while (at < bytes.size()) {
    auto one = DecodeOne(bytes.substr(at));
    if (!one) break;
    JournalEntry& e = one->first;
    if (e.generation == generation) {
      // Within a generation the numbers rise; one that does not was never appended here.
      if (!scan.entries.empty() && e.seq <= scan.entries.back().seq) {
        ordered = false;
        break;
      }
      scan.entries.push_back(std::move(e));
    }
    at += one->second;
  }
  scan.validBytes = at;
  // A crash tears only the last entry: a complete entry of this generation further on means the
  // damage is not a crash's, and the entries after it must not be dropped unseen.
  for (std::size_t next = at + (ordered ? 1 : 0); !scan.damaged && next + 4 <= bytes.size();
       ++next) {
    next = bytes.find("KVJ", next);
    if (next == std::string_view::npos) break;
    auto later = DecodeOne(bytes.substr(next));
    scan.damaged = later && later->first.generation == generation;
  }
  return scan;
}

std::uint64_t JournalGeneration(const ConfigRecord& config) {
  std::uint64_t generation;
  std::memcpy(&generation, reinterpret_cast<const char*>(&config) + kGenerationAt,
              sizeof generation);
  return generation;
}

void SetJournalGeneration(ConfigRecord& config, std::uint64_t generation) {
  std::memcpy(reinterpret_cast<char*>(&config) + kGenerationAt, &generation, sizeof generation);
}

std::vector<ConfigRun> ConfigChanges(const ConfigRecord& before, const ConfigRecord& after) {
  // Runs closer than this are joined: a run costs four bytes of its own.
  constexpr std::size_t kJoin = 8;
  const auto* a = reinterpret_cast<const char*>(&before);
  const auto* b = reinterpret_cast<const char*>(&after);
  std::vector<ConfigRun> runs;
  std::size_t i = 0;
  while (i < sizeof(ConfigRecord)) {
    if (a[i] == b[i]) {
      ++i;
      continue;
    }
    std::size_t end = i + 1, same = 0;
    for (std::size_t k = end; k < sizeof(ConfigRecord) && same < kJoin; ++k) {
      if (a[k] == b[k]) {
        ++same;
      } else {
        same = 0;
        end = k + 1;
      }
    }
    runs.push_back(ConfigRun{static_cast<std::uint16_t>(i), std::string(b + i, end - i)});
    i = end;
  }
  return runs;
}

void ApplyConfigRuns(ConfigRecord& config, const std::vector<ConfigRun>& runs) {
  auto* bytes = reinterpret_cast<char*>(&config);
  for (const ConfigRun& run : runs)
    if (run.offset + run.bytes.size() <= sizeof config)
      std::copy(run.bytes.begin(), run.bytes.end(), bytes + run.offset);
}

// --- the journal of a shop ---------------------------------------------------------------------

const char* Journal::Pending(RecordFile file, std::int64_t slot) const {
  if (pending_.empty()) return nullptr;
  auto it = pending_.find(Key{file, slot});
  return it == pending_.end() ? nullptr : it->second.bytes.data();
}

std::int64_t Journal::PendingEnd(RecordFile file) const {
  std::int64_t end = 0;
  for (auto it = pending_.lower_bound(Key{file, 0});
       it != pending_.end() && it->first.first == file; ++it)
    end = it->first.second + 1;
  return end;
}

bool Journal::Touched(RecordFile file, std::int64_t slot) const {
  return !touched_.empty() && touched_.count(Key{file, slot}) != 0;
}

void Journal::SetBase(const ConfigRecord& onDisk) {
  base_ = onDisk;
  hasBase_ = true;
  generation_ = JournalGeneration(onDisk);
}

std::shared_ptr<DataFile> Journal::JournalFile(const Shop& shop) {
  shop.dataMutex.AssertHeld();  // the header cannot name the shop's mutex
  return shop.keptFiles.Get(kJournalFile, OpenMode::Create);
}

bool Journal::WriteConfigNextGeneration(const Shop& shop, ConfigRecord config) {
  SetJournalGeneration(config, generation_ + 1);
  if (!WriteWholeFile(shop.files, shop.dataDir, kConfigFile, &config, sizeof config)) {
    // kv.cfg may have reached the disk under the next generation or not: an entry journaled now
    // could carry the wrong one, so nothing is until a checkpoint has succeeded.
    broken_ = true;
    return false;
  }
  ++generation_;
  base_ = config;
  hasBase_ = true;
  return true;
}

bool Journal::Locate(const std::shared_ptr<DataFile>& file) {
  if (size_ >= 0 && sized_.lock() == file) return true;
  // A handle this journal has not written through: its entries end where the first entry that
  // cannot be read begins (the zeros of a journal this program cleared or grew, or a torn
  // entry), or, when complete entries of this generation follow that, at the file's end, where
  // the replay will find them all.
  const std::int64_t length = file->Size();
  if (length < 0) return false;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (length > 0 && file->ReadSome(0, bytes.data(), bytes.size()) != length) return false;
  const JournalScan scan = ScanJournal(bytes, generation_);
  const std::size_t end = scan.damaged ? bytes.size() : scan.validBytes;
  size_ = static_cast<std::int64_t>(end);
  room_ = AllZero(std::string_view(bytes).substr(end)) ? length : size_;
  sized_ = file;
  return true;
}

bool Journal::WaitDurable(const std::shared_ptr<DataFile>& journal, std::uint64_t seq) {
  MutexLock guard(syncMutex_);
  while (durable_ < seq) {
    if (failed_ >= seq) return false;
    if (syncing_) {
      synced_.wait(guard);
      continue;
    }
    // No sync is running: this one covers every entry appended so far.
    syncing_ = true;
    const std::uint64_t target = appended_;
    guard.unlock();
    // Any handle of journal.dat syncs the whole file: the one this entry went through will do.
    const bool ok = journal->Sync();
    guard.lock();
    syncing_ = false;
    if (ok)
      durable_ = std::max(durable_, target);
    else
      failed_ = std::max(failed_, target);
    synced_.notify_all();
  }
  return true;
}

namespace {

// The record files a run of slot writes goes to, as the shop keeps them open; each is looked
// up once a run. resn.dat is made when it is missing, as a rebuilt diary may be.
class RecordFiles {
 public:
  explicit RecordFiles(const Shop& shop) : shop_(shop) {}
  DataFile* Get(RecordFile file) {
    shop_.dataMutex.AssertHeld();  // the analysis cannot tie shop_ to the caller's holding
    auto& f = files_[static_cast<int>(file)];
    if (!f)
      f = shop_.keptFiles.Get(FileNameOf(file), file == RecordFile::Reservation
                                                    ? OpenMode::Create
                                                    : OpenMode::ReadWrite);
    return f.get();
  }
  bool SyncAll() {
    for (auto& f : files_)
      if (f && !f->Sync()) return false;
    return true;
  }

 private:
  const Shop& shop_;
  std::shared_ptr<DataFile> files_[5];
};

}  // namespace

bool Journal::WriteLogLines(const Shop& shop, std::uint64_t upTo) {
  if (unlogged_.empty() || unlogged_.begin()->first > upTo) return true;
  shop.dataMutex.AssertHeld();  // the header cannot name the shop's mutex
  auto log = shop.keptFiles.Get(kLogFile, OpenMode::Create);
  for (auto it = unlogged_.begin(); it != unlogged_.end() && it->first <= upTo;) {
    if (!log || !log->Append(it->second.data(), it->second.size())) return false;
    it = unlogged_.erase(it);
  }
  return true;
}

void Journal::Flush(const Shop& shop, std::uint64_t upTo) {
  RecordFiles files(shop);
  std::string run;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.seq > upTo) {
      ++it;
      continue;
    }
    // Images of side-by-side slots of one file (a series rented together) go in one write.
    const std::size_t size = it->second.bytes.size();
    auto end = std::next(it);
    while (end != pending_.end() && end->first.first == it->first.first &&
           end->first.second == std::prev(end)->first.second + 1 && end->second.seq <= upTo &&
           end->second.bytes.size() == size)
      ++end;
    run.clear();
    for (auto image = it; image != end; ++image) run += image->second.bytes;
    DataFile* f = files.Get(it->first.first);
    const std::int64_t offset = it->first.second * static_cast<std::int64_t>(size);
    // Images that cannot be written stay in memory and in the journal for the checkpoint.
    it = f && f->WriteAt(offset, run.data(), run.size()) ? pending_.erase(it, end) : end;
  }
}

CommitResult Journal::Apply(DataLock& lock, Shop& shop, std::vector<SlotImage> images,
                            const ConfigRecord& figures, std::string_view log) {
  shop.dataMutex.AssertHeld();  // the header cannot name the shop's mutex
  // After a failed sync the journal may have lost entries on the way to the disk: everything
  // is written out the long way before anything more is journaled.
  if (broken_ && !Checkpoint(lock, shop)) return CommitResult::NotWritten;

  ConfigRecord after = figures;
  SetJournalGeneration(after, generation_);
  JournalEntry entry;
  entry.seq = nextSeq_;
  entry.generation = generation_;
  entry.images = std::move(images);
  if (hasBase_) {
    entry.config = ConfigChanges(base_, after);
  } else {
    entry.config.push_back(
        ConfigRun{0, std::string(reinterpret_cast<const char*>(&after), sizeof(ConfigRecord))});
  }
  if (!log.empty()) {
    // The line is appended once the entry is on disk (a line of a commit lost on the way would
    // be a lie); a log that cannot be opened now refuses the commit.
    auto logFile = shop.keptFiles.Get(kLogFile, OpenMode::Create);
    entry.logOffset = logFile ? logFile->Size() : -1;
    if (entry.logOffset < 0) return CommitResult::LogNotWritten;
    entry.log = std::string(log);
  }
  const std::string bytes = EncodeJournalEntry(entry);

  const bool created = size_ < 0;
  std::shared_ptr<DataFile> file = JournalFile(shop);
  if (!file) return CommitResult::NotWritten;
  // A journal made now must keep its name through a power cut, or its entries go with it.
  if (created && !shop.files.SyncDirectory(shop.dataDir)) return CommitResult::NotWritten;
  if (!Locate(file)) return CommitResult::NotWritten;
  const std::int64_t end = size_;
  if (!file->WriteAt(end, bytes.data(), bytes.size())) {
    // Part of an entry that stays would hide the entries after it from the replay: it is cut
    // back, and when even that fails the checkpoint empties the journal before anything more.
    const bool cut = file->TruncateTo(end);
    const std::int64_t now = file->Size();
    if (!cut || now != end) {
      broken_ = true;
      size_ = now;
    }
    sized_.reset();
    return CommitResult::NotWritten;
  }
  ++nextSeq_;
  const std::int64_t entryEnd = end + static_cast<std::int64_t>(bytes.size());
  if (entryEnd > room_) {
    // Room for the next entries, synced with this one. A write of zeros cut short harms
    // nothing: they read as the end all the same, and the next entry tries again.
    const std::int64_t grown = (entryEnd / kGrowBytes + 1) * kGrowBytes;
    const std::string zeros(static_cast<std::size_t>(grown - entryEnd), '\0');
    room_ = file->WriteAt(entryEnd, zeros.data(), zeros.size()) ? grown : entryEnd;
  }

  // From here on the commit is the shop's: every reader sees it.
  for (SlotImage& image : entry.images) {
    const Key key{image.file, image.slot};
    touched_.insert(key);
    pending_[key] = Held{entry.seq, std::move(image.bytes)};
  }
  shop.config = after;
  base_ = after;
  hasBase_ = true;
  if (!log.empty()) {
    unlogged_.emplace(entry.seq, std::move(entry.log));
    logged_ = true;
  }
  size_ = entryEnd;
  {
    MutexLock guard(syncMutex_);
    appended_ = entry.seq;
  }

  // Concurrent commits share one sync; the lock is taken again before anything is touched.
  bool durable = WithoutLock(shop.dataMutex, [&] { return WaitDurable(file, entry.seq); });
  file.reset();
  if (!durable) {
    broken_ = true;
    durable = Checkpoint(lock, shop);
    return durable ? CommitResult::Committed : CommitResult::NotDurable;
  }
  std::uint64_t upTo;
  {
    MutexLock guard(syncMutex_);
    upTo = durable_;
  }
  // A line that cannot be appended now is in the entry: the checkpoint or the replay writes it.
  (void)WriteLogLines(shop, upTo);
  Flush(shop, upTo);
  // A checkpoint that fails now leaves the commit safe in the journal; the next one tries again.
  if (size_ > kCheckpointBytes) (void)Checkpoint(lock, shop);
  return CommitResult::Committed;
}

bool Journal::Checkpoint(const DataLock&, const Shop& shop) {
  shop.dataMutex.AssertHeld();  // the header cannot name the shop's mutex
  // The entries go to disk before their slots, so a crash half way through leaves a journal that
  // replays them. A journal that cannot be synced is written out all the same: there is nothing
  // safer left to do.
  std::uint64_t appended;
  {
    MutexLock guard(syncMutex_);
    appended = appended_;
  }
  std::shared_ptr<DataFile> journalFile;
  if (appended != 0) journalFile = JournalFile(shop);
  const bool journalSynced = appended == 0 || (journalFile && journalFile->Sync());
  bool ok = WriteLogLines(shop, UINT64_MAX);
  Flush(shop, UINT64_MAX);
  ok = ok && pending_.empty();
  for (RecordFile file :
       {RecordFile::Film, RecordFile::Member, RecordFile::Stock, RecordFile::Reservation}) {
    bool written = false;
    for (const Key& key : touched_) written = written || key.first == file;
    if (!written) continue;
    auto f = shop.keptFiles.Get(
        FileNameOf(file), file == RecordFile::Reservation ? OpenMode::Create : OpenMode::ReadWrite);
    ok = ok && f && f->Sync();
  }
  // Once kv.cfg is of the next generation the entries are never replayed: their log lines must
  // be on disk first.
  if (ok && logged_) {
    auto log = shop.keptFiles.Get(kLogFile, OpenMode::Create);
    ok = log && log->Sync();
  }
  ok = ok && WriteConfigNextGeneration(shop, shop.config);
  if (!ok) {
    if (!journalSynced) broken_ = true;
    return false;
  }
  // kv.cfg holds every figure now and the journal's entries are of the generation before: a
  // cleared journal is only tidier, but until it is cleared nothing more is journaled, so that
  // the file does not grow without end. Its entries are overwritten with zeros where this
  // journal wrote them, so it keeps its blocks (see kGrowBytes), and no entry is left to be
  // replayed should an older kv.cfg ever be put back; a file it does not know is cut to nothing.
  if (size_ != 0) {
    std::shared_ptr<DataFile> journal = JournalFile(shop);
    const bool known = journal && size_ > 0 && sized_.lock() == journal;
    const std::string zeros(known ? static_cast<std::size_t>(size_) : 0, '\0');
    const bool cleared = journal && (known ? journal->WriteAt(0, zeros.data(), zeros.size())
                                           : journal->TruncateTo(0));
    if (!cleared || !journal->Sync() || (size_ < 0 && !shop.files.SyncDirectory(shop.dataDir))) {
      broken_ = true;
      return false;
    }
    if (!known) room_ = 0;
    sized_ = journal;
  }
  touched_.clear();
  broken_ = false;
  logged_ = false;
  size_ = 0;
  {
    MutexLock guard(syncMutex_);
    durable_ = std::max(durable_, appended_);
  }
  synced_.notify_all();
  return true;
}

ReplayResult Journal::Replay(const DataLock&, Shop& shop, std::string* keptAs) {
  shop.dataMutex.AssertHeld();  // the header cannot name the shop's mutex
  auto text = ReadWholeFile(shop.files, shop.dataDir, kJournalFile);
  // A shop that has never committed has no journal yet.
  if (!text || text->empty()) {
    size_ = text ? 0 : -1;
    return text || !FileExists(shop.files, shop.dataDir, kJournalFile) ? ReplayResult::Nothing
                                                                       : ReplayResult::Failed;
  }
  // Cleared by the last checkpoint: its zeros are room for the next entries.
  if (AllZero(*text)) {
    size_ = 0;
    return ReplayResult::Nothing;
  }
  // The entries follow kv.cfg; without it the start ends at its own message, journal kept.
  ConfigRecord config;
  std::memset(&config, 0, sizeof config);
  {
    auto cfg = DataFile::Open(shop.files, shop.dataDir, kConfigFile, DataFile::Mode::Read);
    if (!cfg) return ReplayResult::Nothing;
    if (cfg->ReadSome(0, &config, sizeof config) < 0) return ReplayResult::Failed;
  }
  generation_ = JournalGeneration(config);
  const JournalScan scan = ScanJournal(*text, generation_);
  if (scan.damaged) {
    auto copy = KeepCopy(shop, *text);
    if (!copy) return ReplayResult::Failed;
    if (keptAs) *keptAs = *copy;
    return ReplayResult::Damaged;
  }

  if (!scan.entries.empty()) {
    // The log lines first: once kv.cfg is of the next generation the entries are gone.
    if (!RestoreLogLines(shop, scan.entries)) return ReplayResult::Failed;
    RecordFiles files(shop);
    for (const JournalEntry& e : scan.entries) {
      for (const SlotImage& image : e.images) {
        DataFile* f = files.Get(image.file);
        if (!f || !f->WriteSlot(image.slot, image.bytes.data(), image.bytes.size()))
          return ReplayResult::Failed;
      }
    }
    if (!files.SyncAll()) return ReplayResult::Failed;
    for (const JournalEntry& e : scan.entries) ApplyConfigRuns(config, e.config);
    if (!WriteConfigNextGeneration(shop, config)) return ReplayResult::Failed;
  }
  // A torn entry at the end, and entries of other generations, go with the rest.
  auto journal = DataFile::Open(shop.files, shop.dataDir, kJournalFile, DataFile::Mode::ReadWrite);
  if (!journal || !journal->TruncateTo(0) || !journal->Sync()) return ReplayResult::Failed;
  broken_ = false;
  size_ = 0;
  return scan.entries.empty() ? ReplayResult::Nothing : ReplayResult::Replayed;
}

}  // namespace kv::store
