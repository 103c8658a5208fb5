/*
 * Converts drawing calls from a fixed unit to the pixels of a device canvas and passes them on.
 * Positions and sizes go out through X and Y; measurements come back through UnitsX and UnitsY,
 * each with the device's resolution for its own axis. The resolution is read once, at
 * construction, and the device is held by reference, so it must outlive this object.
 */
#include "printing/scaled_canvas.h"

#include <algorithm>
#include <cmath>

namespace kv::printing {

namespace {

int Scale(int value, int numerator, int denominator) {
  // Without a positive denominator the value passes unscaled, so a resolution of 0 causes no
  // division by zero.
  if (denominator <= 0) return value;
  // The product is formed in double, so a large coordinate cannot overflow before the division.
  // With 2540 units and 600 dots per inch, 1000 units give 236.2, rounded to 236.
  return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

}  // namespace

ScaledCanvas::ScaledCanvas(ui::Canvas& device, int unitsPerInch)
    : device_(device), unitsPerInch_(unitsPerInch), dpi_(device.Resolution()) {}

int ScaledCanvas::X(int units) const {
  return Scale(units, dpi_.width, unitsPerInch_);
}
int ScaledCanvas::Y(int units) const {
  return Scale(units, dpi_.height, unitsPerInch_);
}
int ScaledCanvas::UnitsX(int device) const {
  return Scale(device, unitsPerInch_, dpi_.width);
}
int ScaledCanvas::UnitsY(int device) const {
  return Scale(device, unitsPerInch_, dpi_.height);
}
ui::Rect ScaledCanvas::ToDevice(const ui::Rect& r) const {
  // Edges are converted, not widths, so rectangles that share an edge in units still share it in
  // pixels.
  return {X(r.left), Y(r.top), X(r.right), Y(r.bottom)};
}

ui::Size ScaledCanvas::PageSize() const {
  const ui::Size page = device_.PageSize();
  return {UnitsX(page.width), UnitsY(page.height)};
}

void ScaledCanvas::SelectFont(const ui::FontSpec& font) {
  ui::FontSpec scaled = font;
  scaled.height = Y(font.height);
  scaled.width = X(font.width);
  device_.SelectFont(scaled);
}

int ScaledCanvas::TextHeight() const {
  return UnitsY(device_.TextHeight());
}

ui::Size ScaledCanvas::TextExtent(std::string_view text) const {
  const ui::Size s = device_.TextExtent(text);
  return {UnitsX(s.width), UnitsY(s.height)};
}

void ScaledCanvas::Text(int x, int y, std::string_view text, ui::Align align) {
  device_.Text(X(x), Y(y), text, align);
}

void ScaledCanvas::FillRect(const ui::Rect& rect, ui::Colour colour) {
  device_.FillRect(ToDevice(rect), colour);
}

void ScaledCanvas::Line(int x1, int y1, int x2, int y2, const ui::Pen& pen) {
  ui::Pen scaled = pen;
  // A thin pen can round to 0 pixels; the minimum of 1 keeps its line drawn.
  scaled.width = std::max(1, X(pen.width));
  device_.Line(X(x1), Y(y1), X(x2), Y(y2), scaled);
}

void ScaledCanvas::Ellipse(const ui::Rect& rect, const ui::Pen& pen) {
  ui::Pen scaled = pen;
  scaled.width = std::max(1, X(pen.width));
  device_.Ellipse(ToDevice(rect), scaled);
}

bool ScaledCanvas::Picture(const std::string& path, const ui::Rect& rect) {
  return device_.Picture(path, ToDevice(rect));
}

}  // namespace kv::printing
