// Pictures between Qt and the device-independent bitmaps the program stores: the clipboard
// picture as a bitmap, and a bitmap as an image to show.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace kv::app {

// A 24-bit, bottom-up device-independent bitmap of the image: a 40-byte information header and
// the pixel rows, each padded to four bytes.
std::vector<std::uint8_t> DeviceIndependentBitmap(const QImage& image);
// The image of a device-independent bitmap; a null image when it cannot be read.
QImage ImageOfBitmap(const std::vector<std::uint8_t>& dib);

}  // namespace kv::app
