// The page of a letter or member sheet: a grid of lines from the top of the page, the letter
// font, the letterhead (the store heading beside "letter.bmp", or centred without it) and the
// word-wrapped body of a mailmerge.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/shop.h"
#include "ui/canvas.h"

namespace kv::lists {

// Lines 1 to 6 of the store heading and the letterhead picture's path, copied under the lock.
struct Letterhead {
  std::array<std::string, 6> lines;
  std::filesystem::path picture;  // "letter.bmp" in the data directory
};
Letterhead LetterheadOf(store::Shop& shop);

// Width and height of a device-independent bitmap from its header; nothing when the file is
// not one.
std::optional<ui::Size> BitmapSize(const std::filesystem::path& path);

class LetterPage {
 public:
  // With `letterFont` the default font at an eightieth of the page's height and width; else
  // the printer's default font.
  LetterPage(ui::Canvas& canvas, bool letterFont);
  int lineHeight() const { return lineHeight_; }
  int width() const { return page_.width; }
  // Text on line n at the left edge, centred on the page or right-aligned at its right edge.
  void Text(int line, std::string_view text, ui::Align align = ui::Align::Left);
  // Heading lines on lines 2 to 7: beside the picture when it loads, else centred.
  void DrawLetterhead(const Letterhead& head);
  // The body laid out from `line` on; returns the line after its last.
  int Body(int line, std::string_view text);

 private:
  ui::Canvas& canvas_;
  ui::Size page_;
  int lineHeight_ = 1;
};

// The body's lines: a CR (with its LF) ends a line; a line already wider than `width` is cut
// back to its last space when the next character is a space (a line without a space stays
// whole), the space at the break being passed over.
std::vector<std::string> WrapBody(std::string_view text, int width,
                                  const std::function<int(std::string_view)>& measure);

}  // namespace kv::lists
