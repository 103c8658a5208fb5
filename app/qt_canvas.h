// The Canvas on a QPainter: the screen's drawing areas and the printer's pages.
#pragma once

#include <QFont>
#include <QPainter>

#include "ui/canvas.h"

namespace kv::app {

class QtCanvas final : public ui::Canvas {
 public:
  // `page` and `dpi` in the painter's device units.
  QtCanvas(QPainter& painter, QSize page, QSize dpi);

  ui::Size PageSize() const override { return {page_.width(), page_.height()}; }
  ui::Size Resolution() const override { return {dpi_.width(), dpi_.height()}; }
  void SelectFont(const ui::FontSpec& font) override;
  int TextHeight() const override;
  ui::Size TextExtent(std::string_view text) const override;
  void Text(int x, int y, std::string_view text, ui::Align align = ui::Align::Left) override;
  void FillRect(const ui::Rect& rect, ui::Colour colour) override;
  void Line(int x1, int y1, int x2, int y2, const ui::Pen& pen) override;
  // Ellipses are drawn filled in the pen's colour, as the clock's dots are.
  void Ellipse(const ui::Rect& rect, const ui::Pen& pen) override;
  bool Picture(const std::string& path, const ui::Rect& rect) override;

 private:
  QFont MakeFont(const ui::FontSpec& wanted) const;

  QPainter& painter_;
  QSize page_;
  QSize dpi_;
};

}  // namespace kv::app
