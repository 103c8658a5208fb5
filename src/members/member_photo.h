// Member photographs: taken from the clipboard and kept as m<number>.bmp beside the data files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "store/shop.h"
#include "ui/canvas.h"

namespace kv::members {

// The size a photograph is stored at unless "Hi res picture" is on, and the size of a preview.
inline constexpr ui::Size kPhotoSize{128, 96};
// The most pixels a photograph kept at its own resolution may have (a 24-bit bitmap of 48 MB).
inline constexpr std::int64_t kMaxPhotoPixels = 4096LL * 4096;

// "m%I64d.bmp": made of the number alone, so no entry can name another file.
std::string PhotoFileName(store::MemberNumber number);
std::filesystem::path PhotoPath(const std::filesystem::path& dataDir, store::MemberNumber number);

// A bitmap file of a device-independent bitmap: the 14-byte file header (signature "BM", file
// size, two zero words, offset of the pixels after the information header, masks and colour
// table) followed by the bitmap. Nothing when the bitmap's header does not hold together.
std::optional<std::vector<std::uint8_t>> BitmapFile(const std::vector<std::uint8_t>& dib);

// "Add or update photo" (Members menu).
void AddMemberPhoto(store::Shop& shop);

}  // namespace kv::members
