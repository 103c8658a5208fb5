/*
 * Lays out a letter page on a canvas in whole lines: a row number times the line height gives the
 * y position. LetterheadOf copies what the page needs under the lock, so DrawLetterhead can draw
 * later without it. Body wraps its text through WrapBody, measuring with the font the constructor
 * selected, and hands back the row where the caller goes on.
 */
#include "lists/letter_page.h"

#include <cstdint>
#include <fstream>

namespace kv::lists {

namespace {

std::int32_t LittleEndian32(const unsigned char* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
      static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

Letterhead LetterheadOf(store::Shop& shop) {
  Letterhead head;
  head.picture = shop.dataDir / "letter.bmp";
  store::DataLock lock(shop.dataMutex);
  for (std::size_t i = 0; i < head.lines.size(); ++i) head.lines[i] = shop.heading.lines[i].Str();
  return head;
}

std::optional<ui::Size> BitmapSize(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[26];
  // Bytes 18 to 25 hold both sizes, so 26 bytes are enough; a shorter file fails the read and
  // gives nothing.
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  if (header[0] != 'B' || header[1] != 'M') return std::nullopt;
  const std::int32_t width = LittleEndian32(header + 18);
  const std::int32_t height = LittleEndian32(header + 22);
  // A bottom-up bitmap has a positive height, a top-down one a negative height.
  return ui::Size{width, height < 0 ? -height : height};
}

LetterPage::LetterPage(ui::Canvas& canvas, bool letterFont)
    : canvas_(canvas), page_(canvas.PageSize()) {
  if (letterFont)
    canvas.SelectFont(ui::FontSpec{page_.height / 80, page_.width / 80});
  else
    canvas.SelectFont(ui::FontSpec{});
  // Measured after the font is selected; at least 1, or every line would land at the top of the
  // page.
  lineHeight_ = canvas.TextHeight() > 0 ? canvas.TextHeight() : 1;
}

void LetterPage::Text(int line, std::string_view text, ui::Align align) {
  const int x = align == ui::Align::Left     ? 0
                : align == ui::Align::Centre ? page_.width / 2
                                             : page_.width;
  canvas_.Text(x, line * lineHeight_, text, align);
}

void LetterPage::DrawLetterhead(const Letterhead& head) {
  const auto size = BitmapSize(head.picture);
  // BitmapSize passes a zero or negative width on, and the division below needs one above zero.
  if (size && size->width > 0) {
    const int width = page_.width / 4;
    // The picture keeps its proportions: 600 by 200 on a page 4800 wide becomes 1200 by 400. The
    // product is taken in long long so that it cannot overflow an int.
    const int height = static_cast<int>(static_cast<long long>(width) * size->height / size->width);
    if (canvas_.Picture(head.picture.string(), ui::Rect{10, 10, 10 + width, 10 + height})) {
      for (std::size_t i = 0; i < head.lines.size(); ++i)
        canvas_.Text(width + 20, (static_cast<int>(i) + 2) * lineHeight_, head.lines[i]);
      return;
    }
  }
  for (std::size_t i = 0; i < head.lines.size(); ++i)
    Text(static_cast<int>(i) + 2, head.lines[i], ui::Align::Centre);
}

int LetterPage::Body(int line, std::string_view text) {
  for (const std::string& l : WrapBody(
           text, page_.width, [this](std::string_view s) { return canvas_.TextExtent(s).width; }))
    Text(line++, l);
  return line;
}

std::vector<std::string> WrapBody(std::string_view text, int width,
                                  const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> lines;
  std::string current;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r') {
      lines.push_back(std::move(current));
      current.clear();
      i += i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
      continue;
    }
    // The width is tested only at a space, so words are never split. With width 10 and one unit a
    // character, "hello big world now" gives "hello big" and then "world now".
    if (c == ' ' && measure(current) > width) {
      const std::size_t space = current.rfind(' ');
      if (space == std::string::npos) {
        lines.push_back(std::move(current));
        current.clear();
        ++i;  // the space at the break
        continue;
      }
      // The word that crossed the edge starts the next line.
      lines.push_back(current.substr(0, space));
      current.erase(0, space + 1);
      continue;  // the space is measured again against the shorter line
    }
    current += c;
    ++i;
  }
  // A text ending in CR adds no empty line after it.
  if (!current.empty()) lines.push_back(std::move(current));
  return lines;
}

}  // namespace kv::lists
