#include "store/journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "store/data_file.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/shop.h"

namespace kv::store {

namespace {

// Entry layout, little-endian: magic, whole length, sequence number, checksum (CRC-32 of the
// entry with this field zero), image count, run count; then each image (file, slot, record)
// and each run (offset, length, bytes).
constexpr std::uint32_t kMagic = 0x314a564b;  // "KVJ1"
constexpr std::size_t kHeaderBytes = 24;
constexpr std::size_t kChecksumAt = 16;
// The journal is emptied once it has grown past this.
constexpr std::int64_t kCheckpointBytes = 1 << 20;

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

bool KnownFile(std::uint8_t file) {
  return file >= 1 && file <= 3;
}

// One entry at the front of `bytes`, with its length; nothing when it is torn or damaged.
std::optional<std::pair<JournalEntry, std::size_t>> DecodeOne(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes || Get<std::uint32_t>(bytes, 0) != kMagic) return std::nullopt;
  const std::size_t length = Get<std::uint32_t>(bytes, 4);
  if (length < kHeaderBytes || length > bytes.size()) return std::nullopt;
  std::string check(bytes.substr(0, length));
  std::memset(check.data() + kChecksumAt, 0, 4);
  if (Crc32(check) != Get<std::uint32_t>(bytes, kChecksumAt)) return std::nullopt;

  JournalEntry e;
  e.seq = Get<std::uint64_t>(bytes, 8);
  const std::size_t images = Get<std::uint16_t>(bytes, 20);
  const std::size_t runs = Get<std::uint16_t>(bytes, 22);
  std::size_t at = kHeaderBytes;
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
  if (at != length) return std::nullopt;
  return std::make_pair(std::move(e), length);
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
  }
  return 0;
}

std::optional<RecordFile> RecordFileNamed(std::string_view name) {
  for (RecordFile file : {RecordFile::Film, RecordFile::Member, RecordFile::Stock})
    if (FileNameOf(file) == name) return file;
  return std::nullopt;
}

std::string EncodeJournalEntry(const JournalEntry& entry) {
  std::string out;
  Put(out, kMagic);
  Put(out, std::uint32_t{0});  // the length, filled in below
  Put(out, entry.seq);
  Put(out, std::uint32_t{0});  // the checksum, filled in below
  Put(out, static_cast<std::uint16_t>(entry.images.size()));
  Put(out, static_cast<std::uint16_t>(entry.config.size()));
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
  const auto length = static_cast<std::uint32_t>(out.size());
  std::memcpy(out.data() + 4, &length, 4);
  const std::uint32_t crc = Crc32(out);
  std::memcpy(out.data() + kChecksumAt, &crc, 4);
  return out;
}

std::vector<JournalEntry> DecodeJournal(std::string_view bytes, std::size_t* validBytes) {
  std::vector<JournalEntry> entries;
  std::size_t at = 0;
  while (auto one = DecodeOne(bytes.substr(at))) {
    // A sequence that does not go up is left over from an earlier journal, not a commit of this.
    if (!entries.empty() && one->first.seq <= entries.back().seq) break;
    entries.push_back(std::move(one->first));
    at += one->second;
  }
  if (validBytes) *validBytes = at;
  return entries;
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
}

bool Journal::SyncJournalFile(const Shop& shop) {
  auto file = DataFile::Open(shop.files, shop.dataDir, kJournalFile, DataFile::Mode::Create);
  return file && file->Sync();
}

bool Journal::WaitDurable(const Shop& shop, std::uint64_t seq) {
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
    const bool ok = SyncJournalFile(shop);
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

void Journal::Flush(const Shop& shop, std::uint64_t upTo) {
  std::optional<DataFile> files[4];
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.seq > upTo) {
      ++it;
      continue;
    }
    const auto [file, slot] = it->first;
    auto& f = files[static_cast<int>(file)];
    if (!f)
      f = DataFile::Open(shop.files, shop.dataDir, FileNameOf(file), DataFile::Mode::ReadWrite);
    // An image that cannot be written stays in memory and in the journal for the checkpoint.
    if (f && f->WriteSlot(slot, it->second.bytes.data(), it->second.bytes.size()))
      it = pending_.erase(it);
    else
      ++it;
  }
}

CommitResult Journal::Apply(DataLock& lock, Shop& shop, std::vector<SlotImage> images,
                            const ConfigRecord& figures, std::string_view log) {
  shop.dataMutex.AssertHeld();  // the header cannot name the shop's mutex
  // After a failed sync the journal may have lost entries on the way to the disk: everything
  // is written out the long way before anything more is journaled.
  if (broken_ && !Checkpoint(lock, shop)) return CommitResult::NotWritten;

  JournalEntry entry;
  entry.seq = nextSeq_;
  entry.images = std::move(images);
  if (hasBase_) {
    entry.config = ConfigChanges(base_, figures);
  } else {
    entry.config.push_back(
        ConfigRun{0, std::string(reinterpret_cast<const char*>(&figures), sizeof(ConfigRecord))});
  }
  const std::string bytes = EncodeJournalEntry(entry);

  auto file = DataFile::Open(shop.files, shop.dataDir, kJournalFile, DataFile::Mode::Create);
  if (!file) return CommitResult::NotWritten;
  const std::int64_t end = file->Size();
  if (end < 0 || !file->Append(bytes.data(), bytes.size())) return CommitResult::NotWritten;
  // Even an entry taken back again uses up its number: should it stay in the file after all,
  // the next entry must still follow it.
  ++nextSeq_;
  if (!log.empty() && !AppendLog(lock, shop, log)) {
    // The entry goes with its log line; if it cannot be taken back the next start replays it.
    if (!file->TruncateTo(end)) broken_ = true;
    return CommitResult::LogNotWritten;
  }
  file.reset();

  // From here on the commit is the shop's: every reader sees it.
  for (SlotImage& image : entry.images) {
    const Key key{image.file, image.slot};
    touched_.insert(key);
    pending_[key] = Held{entry.seq, std::move(image.bytes)};
  }
  shop.config = figures;
  base_ = figures;
  hasBase_ = true;
  size_ = end + static_cast<std::int64_t>(bytes.size());
  {
    MutexLock guard(syncMutex_);
    appended_ = entry.seq;
  }

  // Concurrent commits share one sync; the lock is taken again before anything is touched.
  bool durable = WithoutLock(shop.dataMutex, [&] { return WaitDurable(shop, entry.seq); });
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
  const bool journalSynced = appended == 0 || SyncJournalFile(shop);
  Flush(shop, UINT64_MAX);
  bool ok = pending_.empty();
  for (RecordFile file : {RecordFile::Film, RecordFile::Member, RecordFile::Stock}) {
    bool written = false;
    for (const Key& key : touched_) written = written || key.first == file;
    if (!written) continue;
    auto f = DataFile::Open(shop.files, shop.dataDir, FileNameOf(file), DataFile::Mode::ReadWrite);
    ok = ok && f && f->Sync();
  }
  ok =
      ok && WriteWholeFile(shop.files, shop.dataDir, kConfigFile, &shop.config, sizeof shop.config);
  if (!ok) {
    if (!journalSynced) broken_ = true;
    return false;
  }
  std::optional<DataFile> journal;
  if (size_ != 0)
    journal = DataFile::Open(shop.files, shop.dataDir, kJournalFile, DataFile::Mode::Create);
  if (size_ != 0 && (!journal || !journal->TruncateTo(0) || !journal->Sync())) {
    // kv.cfg holds every figure now, but the journal still holds entries a replay would put
    // over it; until it is emptied nothing more may be journaled.
    broken_ = true;
    return false;
  }
  touched_.clear();
  base_ = shop.config;
  hasBase_ = true;
  broken_ = false;
  size_ = 0;
  {
    MutexLock guard(syncMutex_);
    durable_ = std::max(durable_, appended_);
  }
  synced_.notify_all();
  return true;
}

ReplayResult Journal::Replay(const DataLock&, Shop& shop) {
  shop.dataMutex.AssertHeld();  // the header cannot name the shop's mutex
  auto text = ReadWholeFile(shop.files, shop.dataDir, kJournalFile);
  // A shop that has never committed has no journal yet.
  if (!text || text->empty()) {
    size_ = text ? 0 : -1;
    return text || !FileExists(shop.files, shop.dataDir, kJournalFile) ? ReplayResult::Nothing
                                                                       : ReplayResult::Failed;
  }
  const std::vector<JournalEntry> entries = DecodeJournal(*text);

  std::optional<DataFile> files[4];
  bool anyConfig = false;
  for (const JournalEntry& e : entries) {
    anyConfig = anyConfig || !e.config.empty();
    for (const SlotImage& image : e.images) {
      auto& f = files[static_cast<int>(image.file)];
      if (!f)
        f = DataFile::Open(shop.files, shop.dataDir, FileNameOf(image.file),
                           DataFile::Mode::ReadWrite);
      if (!f || !f->WriteSlot(image.slot, image.bytes.data(), image.bytes.size()))
        return ReplayResult::Failed;
    }
  }
  for (auto& f : files)
    if (f && !f->Sync()) return ReplayResult::Failed;
  if (anyConfig) {
    ConfigRecord config;
    std::memset(&config, 0, sizeof config);
    auto cfg = DataFile::Open(shop.files, shop.dataDir, kConfigFile, DataFile::Mode::Read);
    if (!cfg || cfg->ReadSome(0, &config, sizeof config) < 0) return ReplayResult::Failed;
    cfg.reset();
    for (const JournalEntry& e : entries) ApplyConfigRuns(config, e.config);
    if (!WriteWholeFile(shop.files, shop.dataDir, kConfigFile, &config, sizeof config))
      return ReplayResult::Failed;
  }
  // A torn entry at the end goes with the rest.
  auto journal = DataFile::Open(shop.files, shop.dataDir, kJournalFile, DataFile::Mode::ReadWrite);
  if (!journal || !journal->TruncateTo(0) || !journal->Sync()) return ReplayResult::Failed;
  size_ = 0;
  return entries.empty() ? ReplayResult::Nothing : ReplayResult::Replayed;
}

}  // namespace kv::store
