/*
 * Answers a terminal's request: Call checks the operation number and the stub, unmarshals the
 * argument, runs one operation on the shop and marshals the result into the reply. The lookups,
 * settings, next number and file fetch take shop.dataMutex while they read, so an answer shows one
 * state of the data. A lookup first tries the key text as a number and otherwise as a search
 * pattern, with the key's number as the place to go on from. A lookup that finds nothing answers
 * number 0, not a fault.
 */
#include "net/client_service.h"

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "store/commit.h"
#include "store/data_file.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::net {

using store::DataFile;
using store::DataLock;

namespace {

// A field filled to its last byte has no terminating zero, so the search stops at `size` and the
// whole field is the text: 30 characters in a FilmKey text give a view of 30, while "AB" and a
// zero give 2. The view points into the key, which must outlive it.
std::string_view KeyText(const char* text, std::size_t size) {
  const void* z = std::memchr(text, 0, size);
  return std::string_view(text,
                          z ? static_cast<std::size_t>(static_cast<const char*>(z) - text) : size);
}

// Where a title or name scan begins: after the slot of the first index entry whose number is
// not below the key's number, so a terminal can ask for the next match; else at slot 0.
std::int64_t FirstScanSlot(const store::RecordIndex& index, std::int64_t keyNumber) {
  // The scan runs by slot, not by number, so the number last shown is turned into its slot. If
  // that entry has slot 6, the scan starts at 7 and the same match is not given again.
  if (keyNumber <= 0) return 0;
  return index.At(index.FindPosition(keyNumber)).slot + 1;
}

// A plain file name: no directory part and no drive letter.
bool PlainFileName(std::string_view name) {
  // "." and ".." hold no separator, so the loop below would let them through.
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':') return false;
  return true;
}

}  // namespace

std::optional<std::int64_t> ClientNumberText(std::string_view text) {
  // Text such as "0" or "-5" is out of range and counts as no number, so the lookups go on to
  // treat it as a pattern.
  const std::int64_t value = ui::LeadingNumber(text);
  if (value < 1 || value > store::kMaxClientNumber) return std::nullopt;
  return value;
}

store::FilmRecord FilmLookup(store::Shop& shop, const FilmKey& key) {
  store::FilmRecord result;
  std::memset(&result, 0, sizeof result);
  DataLock lock(shop.dataMutex);
  const std::string_view text = KeyText(key.text, sizeof key.text);
  // A text that reads as a number settles the lookup: a miss does not fall back to the title
  // search. Clearing the number makes a failed read answer as not found, whatever it left in the
  // other fields.
  if (auto number = ClientNumberText(text)) {
    if (auto slot = store::FindFilmSlot(lock, shop, *number);
        !slot || !store::ReadFilmSlot(lock, shop, *slot, result))
      result.number = 0;
    return result;
  }
  if (text.empty()) return result;
  auto reader = store::FilmSlotReader::Open(lock, shop);
  if (!reader) return result;
  // The name index picks the slots; a deleted slot never answers a search, and one that cannot
  // be read is passed over.
  for (auto slot =
           store::NextTitleCandidate(lock, shop, text, FirstScanSlot(shop.films, key.number));
       slot; slot = store::NextTitleCandidate(lock, shop, text, *slot + 1)) {
    bool readFailed = false;
    if (store::MatchTitlePattern(lock, shop, text, *slot, *reader, result, readFailed) &&
        result.number > 0)
      return result;
  }
  // A rejected candidate, such as one whose number is not above 0, may still be in `result`;
  // without this it would go out as the answer.
  std::memset(&result, 0, sizeof result);
  return result;
}

// Takes the same path as FilmLookup, with a first-name pattern added for the search. Work is done
// on the full record, and each way out reduces it to the client image.
ClientMemberImage MemberLookup(store::Shop& shop, const MemberKey& key) {
  store::MemberRecord result;
  std::memset(&result, 0, sizeof result);
  DataLock lock(shop.dataMutex);
  const std::string_view text = KeyText(key.text, sizeof key.text);
  if (auto number = ClientNumberText(text)) {
    if (auto slot = store::FindMemberSlot(lock, shop, *number);
        !slot || !store::ReadMemberSlot(lock, shop, *slot, result))
      std::memset(&result, 0, sizeof result);
    return ClientImageOf(result);
  }
  if (text.empty()) return ClientImageOf(result);
  auto reader = store::MemberSlotReader::Open(lock, shop);
  if (!reader) return ClientImageOf(result);
  const std::string_view first = KeyText(key.firstNamePattern, sizeof key.firstNamePattern);
  for (auto slot =
           store::NextNameCandidate(lock, shop, text, FirstScanSlot(shop.members, key.number));
       slot; slot = store::NextNameCandidate(lock, shop, text, *slot + 1)) {
    bool readFailed = false;
    if (store::MatchNamePattern(lock, shop, text, first, *slot, *reader, result, readFailed) &&
        result.number > 0)
      return ClientImageOf(result);
  }
  std::memset(&result, 0, sizeof result);
  return ClientImageOf(result);
}

ConfigSnapshot SettingsSnapshot(store::Shop& shop) {
  DataLock lock(shop.dataMutex);
  return MakeConfigSnapshot(shop.heading, shop.config);
}

std::array<char, 40> NextMemberNumberText(store::Shop& shop) {
  // Zero-filled because Call sends all 40 bytes, not just the digits. A 64-bit number needs at
  // most 20 characters and the zero, so it is not cut.
  std::array<char, 40> text{};
  DataLock lock(shop.dataMutex);
  std::snprintf(text.data(), text.size(), "%lld",
                static_cast<long long>(store::NextFreeMemberNumber(lock, shop)));
  return text;
}

void FetchFile(store::Shop& shop, FileChunk& chunk) {
  const std::string name(KeyText(chunk.name, sizeof chunk.name));
  DataLock lock(shop.dataMutex);
  // Only ordinary files of the data directory itself; a socket or a pipe cannot be read here.
  struct stat st {};
  std::optional<DataFile> file;
  // The name is tested before a path is built from it. lstat does not follow links, so a symbolic
  // link is refused even when it points at an ordinary file.
  if (PlainFileName(name) && ::lstat((shop.dataDir / name).c_str(), &st) == 0 &&
      S_ISREG(st.st_mode))
    file = DataFile::Open(shop.files, shop.dataDir, name, DataFile::Mode::Read);
  if (!file) {
    chunk.offset = 0;
    return;
  }
  // Kept because the offset field is about to be reused for the size. For a 5000-byte file, a
  // request at 0 gets offset 5000 with the first data; requests at 2000 and 4000 get their own
  // offset back.
  std::int64_t from = chunk.offset;
  if (from == 0) {
    std::int64_t size = file->Size();
    // The wire field is a signed 32-bit number, so a larger size is answered as 2147483647 instead
    // of wrapping.
    chunk.offset = static_cast<std::int32_t>(std::min<std::int64_t>(size, INT32_MAX));
  }
  // A read that fails answers like a file that cannot be opened.
  if (from >= 0 && file->ReadSome(from, chunk.data, sizeof chunk.data) < 0) chunk.offset = 0;
}

// --- dispatch ----------------------------------------------------------------------------------

bool ClientServiceHandler::Lengthy(std::uint16_t opnum) const {
  switch (static_cast<ClientOp>(opnum)) {
    case ClientOp::FetchFile:
    case ClientOp::AddMember:
    case ClientOp::AmendMember:
    case ClientOp::ClientRental:
    case ClientOp::ClientReturn:
      return true;
    default:
      return false;
  }
}

std::uint32_t ClientServiceHandler::Call(std::uint16_t opnum, std::span<const std::uint8_t> stub,
                                         std::vector<std::uint8_t>& out) {
  // The dereferences of FromWire below rely on this check, which has already read the same stub
  // with the same layout. A new operation needs its case in both switches. On a fault, `out` is
  // left untouched.
  if (std::uint32_t status = CheckClientRequest(opnum, stub); status != 0) return status;
  store::Shop& shop = *shop_;
  rpc::NdrWriter writer(out);
  switch (static_cast<ClientOp>(opnum)) {
    case ClientOp::FilmLookup: {
      auto key = FromWire<FilmKey>(kFilmKeyLayout, stub);
      Marshal(kFilmRecordLayout, FilmLookup(shop, *key), out);
      break;
    }
    case ClientOp::MemberLookup: {
      auto key = FromWire<MemberKey>(kMemberKeyLayout, stub);
      Marshal(kMemberRecordLayout, MemberLookup(shop, *key), out);
      break;
    }
    case ClientOp::Settings:
      Marshal(kConfigSnapshotLayout, SettingsSnapshot(shop), out);
      break;
    case ClientOp::NextMemberNumber: {
      auto text = NextMemberNumberText(shop);
      writer.Bytes(text.data(), text.size());
      break;
    }
    case ClientOp::FetchFile: {
      auto chunk = FromWire<FileChunk>(kFileChunkLayout, stub);
      FetchFile(shop, *chunk);
      Marshal(kFileChunkLayout, *chunk, out);
      break;
    }
    case ClientOp::AddMember:
    case ClientOp::AmendMember: {
      auto image = FromWire<ClientMemberImage>(kMemberRecordLayout, stub);
      store::MemberRecord request = MemberFromClientImage(*image);
      // Both operations take the same image and differ only in the function run. Its code travels
      // in the reply.
      writer.Long(static_cast<ClientOp>(opnum) == ClientOp::AddMember ? AddMember(shop, request)
                                                                      : AmendMember(shop, request));
      break;
    }
    case ClientOp::ClientRental: {
      auto request = FromWire<counter::ClientRentalRequest>(kClientRentalLayout, stub);
      writer.Long(counter::ClientRental(shop, *request));
      break;
    }
    case ClientOp::ClientReturn: {
      auto request = FromWire<counter::ClientReturnRequest>(kClientReturnLayout, stub);
      writer.Long(counter::ClientReturn(shop, *request));
      break;
    }
  }
  // Zero says only that the call was carried out; the outcome of an add, amend, rental or return
  // is in the Long written above.
  return 0;
}

}  // namespace kv::net
