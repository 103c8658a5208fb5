// Pieces every printed receipt and letter shares: the store heading beside the letter-heading
// picture, and the date line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/config_record.h"
#include "ui/canvas.h"
#include "ui/clock.h"

namespace kv::printing {

// "letter.bmp" in the data directory, its name matched without regard to case, with its size
// in pixels from the bitmap's header; nothing when there is none or it is not a bitmap.
struct Letterhead {
  std::filesystem::path path;
  int width = 0;
  int height = 0;
};
std::optional<Letterhead> FindLetterhead(const std::filesystem::path& dataDir);

// Heading lines 1-6 on text lines 2-7 (line n at y = n x lineHeight): when the letterhead loads
// it is drawn at (10, 10) a quarter of the page wide, its height in proportion, and the lines
// start 20 units right of the quarter-width point; otherwise they are centred.
void DrawPageHeading(ui::Canvas& canvas, const store::StoreHeading& heading,
                     const std::filesystem::path& dataDir, int lineHeight);

// The date with the picture "MMM d yyyy", as "Dec 15 2026".
std::string ReceiptDate(const ui::LocalTime& now);

}  // namespace kv::printing
