/*
 * Finds the letterhead picture and draws the store heading beside it, or centred when there is no
 * picture, and formats the receipt date. DrawPageHeading looks in the data directory on each call
 * through FindLetterhead, which reads the size straight from the bitmap's header.
 */
#include "printing/receipt_parts.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "store/dates.h"
#include "ui/text.h"

namespace kv::printing {

namespace {

constexpr int kHeadingLines = 6;

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Builds the value from the highest byte down: C4 09 gives 0x09C4, 2500. Two-byte values are
// sign-extended, so FF FF gives -1.
std::int32_t LittleEndian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  if (bytes == 2) return static_cast<std::int16_t>(v);
  return static_cast<std::int32_t>(v);
}

// Width and height from a device-independent bitmap's headers (core or info header).
std::optional<ui::Size> BitmapSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[26] = {};
  // 26 bytes reach the end of the height in the longer header (offset 22 plus 4); a shorter file
  // is rejected.
  if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
  if (head[0] != 'B' || head[1] != 'M') return std::nullopt;
  const std::int32_t infoSize = LittleEndian(head + 14, 4);
  ui::Size size;
  // A header size of 12 marks the core header, with 16-bit sizes at 18 and 20; others are read as
  // 32-bit at 18 and 22.
  if (infoSize == 12) {
    size = {LittleEndian(head + 18, 2), LittleEndian(head + 20, 2)};
  } else {
    size = {LittleEndian(head + 18, 4), LittleEndian(head + 22, 4)};
  }
  size.height = std::abs(size.height);  // a top-down bitmap has a negative height
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  return size;
}

}  // namespace

std::optional<Letterhead> FindLetterhead(const std::filesystem::path& dataDir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dataDir, ec), end; !ec && it != end;
       it.increment(ec)) {
    // A match that is not a regular file or has no usable header is passed over and the search
    // goes on.
    if (!SameNameIgnoringCase(it->path().filename().string(), "letter.bmp")) continue;
    if (!it->is_regular_file(ec)) continue;
    if (auto size = BitmapSize(it->path()))
      return Letterhead{it->path(), size->width, size->height};
  }
  return std::nullopt;
}

void DrawPageHeading(ui::Canvas& canvas, const store::StoreHeading& heading,
                     const std::filesystem::path& dataDir, int lineHeight) {
  const int quarter = canvas.PageSize().width / 4;
  bool beside = false;
  if (auto letter = FindLetterhead(dataDir)) {
    // A quarter of 500 and an 800 x 400 picture give a height of 250. Multiplying first, in 64
    // bits, keeps precision and avoids int overflow; BitmapSize has ruled out a zero width.
    const int height =
        static_cast<int>(static_cast<long long>(quarter) * letter->height / letter->width);
    // If the picture cannot be drawn this is false, and the heading is centred as if there were
    // none.
    beside = canvas.Picture(letter->path.string(), ui::Rect{10, 10, 10 + quarter, 10 + height});
  }
  for (int i = 0; i < kHeadingLines; ++i) {
    const int y = (i + 2) * lineHeight;
    if (beside)
      canvas.Text(quarter + 20, y, heading.lines[i].View(), ui::Align::Left);
    else
      canvas.Text(canvas.PageSize().width / 2, y, heading.lines[i].View(), ui::Align::Centre);
  }
}

std::string ReceiptDate(const ui::LocalTime& now) {
  // A month outside 1 to 12 is printed as January rather than passed to MonthName.
  const std::string month(store::MonthName(now.month >= 1 && now.month <= 12 ? now.month : 1));
  return ui::Format("%s %d %d", month.substr(0, 3).c_str(), now.day, now.year);
}

}  // namespace kv::printing
