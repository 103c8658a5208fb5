// One drawing surface for paper and screen. Receipts, lists, letters, labels, cards, the graph
// and the clock are written once against it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::ui {

struct Size {
  int width = 0;
  int height = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Pen {
  Colour colour;
  int width = 1;
  bool dotted = false;  // a dotted line (the graph's grid) instead of a solid one
};

enum class Align { Left, Centre, Right };

// Font choice: the device's default font, optionally scaled to a height and width in device
// units (0 keeps the default); a face name picks another family.
struct FontSpec {
  int height = 0;
  int width = 0;
  bool bold = false;
  std::string face;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Page (or area) size in device units.
  virtual Size PageSize() const = 0;
  // Device units per inch, horizontally and vertically.
  virtual Size Resolution() const = 0;
  virtual void SelectFont(const FontSpec& font) = 0;
  // The height of a line of text in the selected font.
  virtual int TextHeight() const = 0;
  virtual Size TextExtent(std::string_view text) const = 0;
  // Text whose top edge is at y; x is the left edge, centre or right edge by `align`.
  virtual void Text(int x, int y, std::string_view text, Align align = Align::Left) = 0;
  virtual void FillRect(const Rect& rect, Colour colour) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, const Pen& pen) = 0;
  virtual void Ellipse(const Rect& rect, const Pen& pen) = 0;
  // A picture from a file stretched into the rectangle; false when it cannot be loaded.
  virtual bool Picture(const std::string& path, const Rect& rect) = 0;
};

}  // namespace kv::ui
