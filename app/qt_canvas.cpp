/*
 * Draws the program's text, lines, shapes and pictures through a QPainter, in that painter's
 * device units. Fonts are made and measured against the painter's device, so the same calls give
 * matching sizes on a screen or a printer. The selected font lives in the painter and is shared by
 * measuring and drawing, so SelectFont has to come before the text it is meant for. The painter is
 * borrowed and must outlive the canvas.
 */
#include "qt_canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <algorithm>

#include "qt_text.h"

namespace kv::app {

namespace {

QColor ToQColor(ui::Colour c) {
  return QColor(c.r, c.g, c.b);
}

QRect ToQRect(const ui::Rect& r) {
  // Built from a size because the right and bottom edges are exclusive: left 10 and right 30 give
  // 20 pixels, the last being column 29.
  return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

QPaintDevice* DeviceOf(QPainter& painter) {
  return painter.device();
}

}  // namespace

QtCanvas::QtCanvas(QPainter& painter, QSize page, QSize dpi)
    : painter_(painter), page_(page), dpi_(dpi) {
  // Replaces whatever font the painter carried before.
  SelectFont({});
}

QFont QtCanvas::MakeFont(const ui::FontSpec& wanted) const {
  QPaintDevice* device = DeviceOf(painter_);
  // Tying the font to the device makes a size in points follow that device's resolution.
  QFont font = device ? QFont(QFont(), device) : QFont();
  if (!wanted.face.empty()) font.setFamily(ToQt(wanted.face));
  font.setBold(wanted.bold);
  // Zero or less keeps the default size.
  if (wanted.height > 0) font.setPixelSize(wanted.height);
  if (wanted.width > 0) {
    // A width in device units becomes a stretch of the font's own average character width.
    QFontMetrics natural(font, device);
    const int average = std::max(1, natural.averageCharWidth());
    // An average width of 8 and a wanted width of 12 give a stretch of 150 percent; the clamp
    // keeps to the range Qt accepts.
    font.setStretch(std::clamp(wanted.width * 100 / average, 1, 4000));
  }
  return font;
}

void QtCanvas::SelectFont(const ui::FontSpec& font) {
  painter_.setFont(MakeFont(font));
}

int QtCanvas::TextHeight() const {
  return QFontMetrics(painter_.font(), DeviceOf(painter_)).height();
}

ui::Size QtCanvas::TextExtent(std::string_view text) const {
  QFontMetrics m(painter_.font(), DeviceOf(painter_));
  return {m.horizontalAdvance(ToQt(text)), m.height()};
}

void QtCanvas::Text(int x, int y, std::string_view text, ui::Align align) {
  const QString s = ToQt(text);
  QFontMetrics m(painter_.font(), DeviceOf(painter_));
  const int width = m.horizontalAdvance(s);
  if (align == ui::Align::Centre) x -= width / 2;
  if (align == ui::Align::Right) x -= width;
  painter_.setPen(Qt::black);
  // Callers give the top of the text, but drawText expects the baseline, which lies one ascent
  // lower.
  painter_.drawText(QPoint(x, y + m.ascent()), s);
}

void QtCanvas::FillRect(const ui::Rect& rect, ui::Colour colour) {
  painter_.fillRect(ToQRect(rect), ToQColor(colour));
}

void QtCanvas::Line(int x1, int y1, int x2, int y2, const ui::Pen& pen) {
  painter_.setPen(QPen(ToQColor(pen.colour), pen.width, pen.dotted ? Qt::DotLine : Qt::SolidLine));
  painter_.drawLine(x1, y1, x2, y2);
}

void QtCanvas::Ellipse(const ui::Rect& rect, const ui::Pen& pen) {
  painter_.setPen(QPen(ToQColor(pen.colour), pen.width));
  painter_.setBrush(ToQColor(pen.colour));
  painter_.drawEllipse(ToQRect(rect));
  // Without this, shapes drawn later on the same painter would be filled too.
  painter_.setBrush(Qt::NoBrush);
}

// The picture is stretched to fill the rectangle; if it cannot be loaded, nothing is drawn and the
// result is false.
bool QtCanvas::Picture(const std::string& path, const ui::Rect& rect) {
  QImage image;
  if (!image.load(PathToQt(path))) return false;
  painter_.drawImage(ToQRect(rect), image);
  return true;
}

}  // namespace kv::app
