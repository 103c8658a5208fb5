/*
 * Builds a sorted file of the records whose names start within a chosen character range, then
 * reads it back a page at a time for the screen and for print. The build is a bucket sort: the
 * index's name prefixes give the size of each bucket, one pass over the data file drops the
 * records into place, and each bucket is then sorted by full name. The two readers open the file
 * afresh for each page under the data lock and keep only a record position between calls. Messages
 * wait until the lock has been released.
 */
#include "lists/work_file.h"

#include <algorithm>
#include <new>
#include <vector>

#include "store/data_file.h"
#include "store/slot_reader.h"
#include "ui/captions.h"

namespace kv::lists {

namespace {

constexpr int kSecondBytes = 256 - 32;  // second name bytes 32..255

// Only the first character of the entry counts, so "mills" gives 'M'. Cancel and an empty entry
// both give nothing.
std::optional<char> AskCharacter(store::Shop& shop, std::string_view question,
                                 std::string_view proposed) {
  const auto entry = shop.ui.Prompt(question, proposed);
  if (!entry || entry->empty()) return std::nullopt;
  char c = (*entry)[0];
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return c;
}

// The work file's bucket of a name prefix, or -1 when the name is not listed.
int BucketOf(store::Prefix prefix, signed char low, signed char high) {
  // Read as signed, a first byte of 128 or more is negative and falls below a low bound of space
  // or letter. The second byte is read unsigned, so there the high codes stay listed.
  const auto first = static_cast<signed char>(prefix[0]);
  const auto second = static_cast<unsigned char>(prefix[1]);
  if (first < low || first > high || second < 32) return -1;
  // With low 'B', the prefix "Ca" gives (67 - 66) * 224 + (97 - 32) = 289.
  return (first - low) * kSecondBytes + (second - 32);
}

bool NameLess(const store::SortedListRecord& a, const store::SortedListRecord& b) {
  return a.name.View() < b.name.View();  // byte by byte, by character code
}

}  // namespace

std::optional<CharacterRange> AskCharacterRange(store::Shop& shop) {
  const auto start = AskCharacter(shop, "Enter the start character:", "A");
  // A start below 'A' ends here, before the second question is asked.
  if (!start || static_cast<signed char>(*start) < 'A') return std::nullopt;
  const auto end = AskCharacter(shop, "Enter the end character:", "Z");
  // An end equal to the start is accepted: "M" to "M" lists one letter.
  if (!end || static_cast<signed char>(*end) < static_cast<signed char>(*start))
    return std::nullopt;
  return CharacterRange{*start, *end};
}

bool BuildWorkFile(store::Shop& shop, const WorkFileSource& source, CharacterRange range) {
  const auto low = static_cast<signed char>(range.start == 'A' ? ' ' : range.start);
  const auto high = static_cast<signed char>(range.end);
  std::string problem;
  std::string_view caption = ui::kProblem;
  shop.ui.Busy(true);
  {
    // Held from the reading of the index to the writing of the work file, so that slots and
    // prefixes still match the records read.
    store::DataLock lock(shop.dataMutex);
    const store::RecordIndex& index = *source.index;
    // Each live slot's bucket, and the size of every bucket, from the index's name prefixes;
    // the records then go straight to their places in one sequential read of the file.
    const std::size_t buckets = static_cast<std::size_t>(high - low + 1) * kSecondBytes;
    // For A to Z, low is the space, so there are (90 - 32 + 1) * 224 = 13216 buckets. The extra
    // element lets start[b + 1] close the last bucket.
    std::vector<std::int64_t> start(buckets + 1, 0);
    std::vector<int> bucketOfSlot;
    std::vector<store::SortedListRecord> records;
    try {
      bucketOfSlot.assign(static_cast<std::size_t>(index.slotCount), -1);
      for (std::size_t pos = index.FirstLive(); pos < index.Size(); ++pos) {
        const store::IndexEntry entry = index.At(pos);
        // The slot is used as a subscript below, so one outside the index's slot count must be
        // skipped here.
        if (entry.number < 1 || entry.slot < 0 || entry.slot >= index.slotCount) continue;
        const int bucket = BucketOf(index.PrefixOf(entry.slot), low, high);
        if (bucket < 0) continue;
        bucketOfSlot[static_cast<std::size_t>(entry.slot)] = bucket;
        // Counted one place ahead, so that the running sum below turns sizes into starting
        // positions: sizes 2, 0, 3 are held as 0, 2, 0, 3 and become 0, 2, 2, 5.
        ++start[static_cast<std::size_t>(bucket) + 1];
      }
      for (std::size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
      records.resize(static_cast<std::size_t>(start[buckets]));
    } catch (const std::bad_alloc&) {
      problem = "Insufficient memory to process request";
    }

    if (problem.empty()) {
      auto reader = store::SlotReader::Open(lock, shop, source.dataFile, source.recordSize);
      if (!reader) {
        problem = NotPresentText(source.dataFile);
        caption = ui::kFatalError;
      } else {
        // A moving copy of the starting positions; start itself must stay unchanged, as it bounds
        // the sort of each bucket.
        std::vector<std::int64_t> place(start.begin(), start.end() - 1);
        for (std::size_t slot = 0; slot < bucketOfSlot.size() && problem.empty(); ++slot) {
          const int bucket = bucketOfSlot[slot];
          if (bucket < 0) continue;
          const char* bytes = reader->Slot(static_cast<std::int64_t>(slot));
          if (bytes == nullptr) {
            problem = NotPresentText(source.dataFile);
            caption = ui::kFatalError;
            break;
          }
          records[static_cast<std::size_t>(place[static_cast<std::size_t>(bucket)]++)] =
              source.toSorted(bytes);
        }
      }
    }
    if (problem.empty()) {
      // The buckets already follow one another in order, so only names within a bucket are
      // compared. They were filled in slot order, which the stable sort keeps for equal names.
      for (std::size_t b = 0; b < buckets; ++b)
        std::stable_sort(records.begin() + start[b], records.begin() + start[b + 1], NameLess);
      if (!store::WriteWholeFile(shop.dataDir, source.workFile, records.data(),
                                 records.size() * sizeof(store::SortedListRecord))) {
        problem = "Data file: " + std::string(source.workFile) + ".";
        caption = ui::kProblem;
      }
    }
  }
  shop.ui.Busy(false);
  if (problem.empty()) return true;
  shop.ui.Message(problem, caption);
  return false;
}

bool WorkFileList::FillPage(store::Shop& shop, ListGrid& grid) {
  // Also reached after a failed opening, so the message is not shown again.
  if (done_) return true;
  bool present = true;
  {
    store::DataLock lock(shop.dataMutex);
    const auto file =
        store::DataFile::Open(shop.files, shop.dataDir, file_, store::DataFile::Mode::Read);
    present = file.has_value();
    store::SortedListRecord record;
    while (present && !grid.Full()) {
      // A read that fails ends the list, whether at the end of the file or not.
      if (!file->ReadAt(next_ * static_cast<std::int64_t>(sizeof record), &record, sizeof record)) {
        done_ = true;
        break;
      }
      ++next_;
      grid.Add(row_(record));
    }
  }
  if (!present) {
    done_ = true;
    shop.ui.Message(NotPresentText(file_), ui::kFatalError);
  }
  return present;
}

void WorkFileList::OpenRow(store::Shop& shop, const ListRow& row) {
  const std::int64_t number = RowNumber(row);
  if (open_ && number != 0) open_(shop, number);
}

PageEnd WorkFilePrint::FillPage(store::Shop& shop, ListPage& page) {
  PageEnd end = PageEnd::Done;
  {
    store::DataLock lock(shop.dataMutex);
    const auto file =
        store::DataFile::Open(shop.files, shop.dataDir, file_, store::DataFile::Mode::Read);
    if (!file) {
      end = PageEnd::Failed;
    } else {
      store::SortedListRecord record;
      while (
          file->ReadAt(next_ * static_cast<std::int64_t>(sizeof record), &record, sizeof record)) {
        ++next_;
        // next_ has already moved on, so the next page starts with the following record. If the
        // last record gives More, the next call reads nothing and returns Done.
        if (!page.Add(line_(record))) {
          end = PageEnd::More;
          break;
        }
      }
    }
  }
  if (end == PageEnd::Failed) shop.ui.Message(NotPresentText(file_), ui::kFatalError);
  return end;
}

}  // namespace kv::lists
