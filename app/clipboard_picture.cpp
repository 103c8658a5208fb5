/*
 * Converts pictures both ways: a QImage is written out as a header and pixel rows, and a stored
 * bitmap goes through members::BitmapFile to become BMP file bytes that Qt can decode.
 */
#include "clipboard_picture.h"

#include "members/member_photo.h"

namespace kv::app {

namespace {

// Writes the low `bytes` bytes of v, lowest first; b must already reach to at + bytes.
void Put(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = (v >> (8 * i)) & 0xff;
}

constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 per inch

}  // namespace

std::vector<std::uint8_t> DeviceIndependentBitmap(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const auto width = static_cast<std::uint32_t>(rgb.width());
  const auto height = static_cast<std::uint32_t>(rgb.height());
  // Rounds up to a multiple of four: 5 pixels take 15 bytes, and 18 & ~3 gives 16.
  const std::uint32_t row = (width * 3 + 3) & ~3u;
  // The zero fill also supplies the row padding and the header fields not set below.
  std::vector<std::uint8_t> dib(40 + std::size_t{row} * height, 0);
  Put(dib, 0, 40, 4);
  Put(dib, 4, width, 4);
  Put(dib, 8, height, 4);  // positive: the rows go bottom-up
  Put(dib, 12, 1, 2);
  Put(dib, 14, 24, 2);
  Put(dib, 20, row * height, 4);
  Put(dib, 24, kPixelsPerMetre, 4);
  Put(dib, 28, kPixelsPerMetre, 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const uchar* src = rgb.constScanLine(static_cast<int>(height - 1 - y));
    std::uint8_t* dst = dib.data() + 40 + std::size_t{row} * y;
    for (std::uint32_t x = 0; x < width; ++x) {
      dst[3 * x] = src[3 * x + 2];  // blue, green, red
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return dib;
}

QImage ImageOfBitmap(const std::vector<std::uint8_t>& dib) {
  const auto file = members::BitmapFile(dib);
  if (!file) return QImage();
  return QImage::fromData(file->data(), static_cast<int>(file->size()), "BMP");
}

}  // namespace kv::app
