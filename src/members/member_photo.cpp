/*
 * Takes a picture from the clipboard, wraps it as a bitmap file and stores it for one member.
 * AddMemberPhoto drives the command: it shows a small preview, asks for the member and a
 * confirmation, then picks the bytes to store through PictureToStore and adds the file header with
 * BitmapFile. The file is written before the record's photo mark is set, both under one holding of
 * the data lock. Questions and messages come outside that lock, so other users of the data do not
 * wait for the clerk.
 */
#include "members/member_photo.h"

#include <limits>

#include "catalogue/film_search.h"
#include "members/member_search.h"
#include "members/stored_member.h"
#include "store/config_record.h"
#include "store/data_file.h"
#include "store/file_names.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::members {

using store::DataLock;
using store::MemberNumber;

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;  // the old OS/2 header: 3-byte colour entries
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

// Reads a little-endian number by taking the highest byte first and shifting it up: 28 00 00 00 in
// hex gives 40. There is no bounds check, so the caller must know that `at + bytes` lies within
// `b`.
std::uint32_t Get(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = (v >> (8 * i)) & 0xff;
}

void ShowNoPicture(store::Shop& shop) {
  shop.ui.Message(
      "In order to add an image to a customer you need to have placed it on the Window's "
      "clipboard. \nTo do this, load your image software and open the image then click Edit, "
      "Select All then Edit, Copy.\n\nHint: You can retain the native picture resolution by "
      "checking the 'Hi res picture' menu item.",
      "No picture");
}

// The bitmap to store: the preview, or the clipboard picture at its own size with "Hi res
// picture". Nothing (with the message shown) when there is none or it is too large.
std::optional<std::vector<std::uint8_t>> PictureToStore(store::Shop& shop, bool hiRes,
                                                        std::vector<std::uint8_t> preview) {
  if (!hiRes) return preview;
  const auto size = shop.ui.ClipboardPictureSize();
  if (!size) {
    ShowNoPicture(shop);
    return std::nullopt;
  }
  // Widened before the multiplication so that the product is formed in 64 bits. A picture of
  // exactly 4096 by 4096 still passes.
  if (static_cast<std::int64_t>(size->width) * size->height > kMaxPhotoPixels) {
    shop.ui.Message("Picture too large", ui::kProblem);
    return std::nullopt;
  }
  auto picture = shop.ui.ClipboardPicture(*size);
  if (!picture) ShowNoPicture(shop);
  return picture;
}

enum class Stored { Stored, FileFailed, MemberFailed };

}  // namespace

std::string PhotoFileName(MemberNumber number) {
  return ui::Format("m%lld.bmp", ui::AsLongLong(number));
}

std::filesystem::path PhotoPath(const std::filesystem::path& dataDir, MemberNumber number) {
  return dataDir / PhotoFileName(number);
}

std::optional<std::vector<std::uint8_t>> BitmapFile(const std::vector<std::uint8_t>& dib) {
  if (dib.size() < kCoreHeaderBytes) return std::nullopt;
  const std::uint32_t headerBytes = Get(dib, 0, 4);
  std::uint64_t tableBytes = 0;
  if (headerBytes == kCoreHeaderBytes) {
    // 8 bits per pixel gives 3 << 8 = 768 bytes of colours; deeper pictures have no table here.
    const std::uint32_t bits = Get(dib, 10, 2);
    if (bits <= 8) tableBytes = 3ull << bits;
  } else {
    // At least 40 bytes must be present, or the reads below, up to byte 35, would run past the
    // end.
    if (headerBytes < kInfoHeaderBytes || headerBytes > dib.size()) return std::nullopt;
    const std::uint32_t bits = Get(dib, 14, 2);
    const std::uint32_t compression = Get(dib, 16, 4);
    const std::uint32_t used = Get(dib, 32, 4);
    if (bits == 0 || bits > 32) return std::nullopt;
    // A stated colour count wins; otherwise the depth decides. A 40-byte header with 8 bits and no
    // count gives 256 colours, 1024 bytes, and a pixel offset of 14 + 40 + 1024 = 1078.
    const std::uint64_t colours = used != 0 ? used : (bits <= 8 ? 1ull << bits : 0);
    tableBytes = colours * 4;
    // With the short information header the colour masks follow it.
    if (headerBytes == kInfoHeaderBytes && compression == kBitFields) tableBytes += 12;
    if (headerBytes == kInfoHeaderBytes && compression == kAlphaBitFields) tableBytes += 16;
  }
  const std::uint64_t offset = kFileHeaderBytes + std::uint64_t{headerBytes} + tableBytes;
  const std::uint64_t fileBytes = kFileHeaderBytes + std::uint64_t{dib.size()};
  // The sums are kept in 64 bits so that a huge colour count cannot wrap round and pass; both
  // values must then fit the header's 32-bit fields.
  if (offset > fileBytes || fileBytes > std::numeric_limits<std::uint32_t>::max())
    return std::nullopt;
  std::vector<std::uint8_t> file(kFileHeaderBytes, 0);
  file[0] = 'B';
  file[1] = 'M';
  Put(file, 2, static_cast<std::uint32_t>(fileBytes), 4);
  Put(file, 10, static_cast<std::uint32_t>(offset), 4);  // bytes 6-9: the reserved zero words
  file.insert(file.end(), dib.begin(), dib.end());
  return file;
}

void AddMemberPhoto(store::Shop& shop) {
  if (!shop.ui.ClipboardPictureSize()) return ShowNoPicture(shop);
  auto preview = shop.ui.ClipboardPicture(kPhotoSize);
  if (!preview) return ShowNoPicture(shop);
  shop.ui.ShowPicture(*preview);
  // The picture area shows its usual picture again however the command ends.
  struct Restore {
    ui::Ui& ui;
    ~Restore() { ui.ShowPicture({}); }
  } restore{shop.ui};

  auto entry = shop.ui.Prompt("Add image to member number:", "1");
  if (!entry) return;
  const MemberNumber typed = ui::LeadingNumber(*entry);
  // FindMember also makes the member found the current one, whose last name the question below
  // shows.
  const MemberNumber number =
      typed >= 1 ? FindMember(shop, MemberNumber{typed}, false) : FindMember(shop, {}, false);
  if (number == 0) return;
  if (shop.ui.Ask("Save picture?",
                  ui::Format("Member: %lld %s", ui::AsLongLong(number),
                             shop.currentMember.lastName.Str().c_str()),
                  ui::Buttons::OkCancel) != ui::Answer::Ok)
    return;

  bool hiRes;
  {
    // The lock covers just the setting; reading the clipboard and showing messages follow without
    // it.
    DataLock lock(shop.dataMutex);
    hiRes = shop.config.Setting(store::setting::kHiResPicture) != 0;
  }
  const auto picture = PictureToStore(shop, hiRes, std::move(*preview));
  if (!picture) return;
  const auto file = BitmapFile(*picture);
  if (!file) return ShowNoPicture(shop);

  // The file goes through a temporary file, so a failed write never leaves a broken picture.
  Stored stored = Stored::Stored;
  StoredUpdate updated = StoredUpdate::Updated;
  {
    DataLock lock(shop.dataMutex);
    // The file comes first: if it cannot be written the record is left alone, so it is not marked
    // for a picture that was not stored.
    if (!store::WriteWholeFile(shop.dataDir, PhotoFileName(number), file->data(), file->size())) {
      stored = Stored::FileFailed;
    } else {
      updated = UpdateStoredMember(lock, shop, number, [](store::MemberRecord& m) {
        m.hasPhoto = 1;
        return true;
      });
      if (updated != StoredUpdate::Updated) stored = Stored::MemberFailed;
    }
  }
  if (stored == Stored::FileFailed)
    return shop.ui.Message("Unable to open bitmap file", ui::kProblem);
  if (stored == Stored::MemberFailed) return ShowStoredUpdateProblem(shop, updated);
  shop.ui.Panel(ui::Format("Image added to member %lld", ui::AsLongLong(number)));
  shop.ui.Panel(ui::Format("File size: %d", static_cast<int>(file->size())));
  shop.ui.Panel("  ");
}

}  // namespace kv::members
