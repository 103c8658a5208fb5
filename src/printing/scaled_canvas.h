// A canvas in other units over a device canvas: drawings laid out in fixed units (a hundredth
// of a millimetre for cards and labels) land on any printer at its own resolution.
#pragma once

#include <cstdint>

#include "ui/canvas.h"

namespace kv::printing {

class ScaledCanvas final : public ui::Canvas {
 public:
  // `unitsPerInch` of this canvas's units make one inch of the device's.
  ScaledCanvas(ui::Canvas& device, int unitsPerInch);
  // Hundredths of a millimetre.
  static ScaledCanvas Metric(ui::Canvas& device) { return ScaledCanvas(device, 2540); }

  ui::Size PageSize() const override;
  ui::Size Resolution() const override { return {unitsPerInch_, unitsPerInch_}; }
  void SelectFont(const ui::FontSpec& font) override;
  int TextHeight() const override;
  ui::Size TextExtent(std::string_view text) const override;
  void Text(int x, int y, std::string_view text, ui::Align align) override;
  void FillRect(const ui::Rect& rect, ui::Colour colour) override;
  void Line(int x1, int y1, int x2, int y2, const ui::Pen& pen) override;
  void Ellipse(const ui::Rect& rect, const ui::Pen& pen) override;
  bool Picture(const std::string& path, const ui::Rect& rect) override;

 private:
  int X(int units) const;
  int Y(int units) const;
  int UnitsX(int device) const;
  int UnitsY(int device) const;
  ui::Rect ToDevice(const ui::Rect& r) const;

  ui::Canvas& device_;
  int unitsPerInch_;
  ui::Size dpi_;
};

}  // namespace kv::printing
