/*
 * Draws the program's pictures with QPainter at fixed pixel sizes, without image files. Small
 * helpers paint a glyph into a rectangle or around a point, and the public functions combine them
 * on a pixmap, later shapes covering earlier ones. The helpers leave their pen, brush or font
 * changed on the painter, so code that draws after one of them has to set what it needs. Pictures
 * are built anew at each call.
 */
#include "pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace kv::app {

namespace {

// Glyphs drawn in a 24 x 24 box.
void Film(QPainter& p, QRectF r) {
  p.setPen(QPen(QColor(30, 30, 30), 1));
  p.setBrush(QColor(60, 60, 70));
  p.drawRect(r);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  // Holes 2 high go down both edges at a step of 3.5: for a box from 1 to 21, y takes 2.5, 6, 9.5,
  // 13 and 16.5, and 20 fails the test, which keeps the holes off the lower edge.
  for (qreal y = r.top() + 1.5; y < r.bottom() - 1; y += 3.5) {
    p.drawRect(QRectF(r.left() + 1, y, 2, 2));
    p.drawRect(QRectF(r.right() - 3, y, 2, 2));
  }
  p.setBrush(QColor(120, 180, 240));
  p.drawRect(r.adjusted(5, 3, -5, -3));
}

// Head and shoulders are scaled by the width. The curve peaks halfway between the bottom and its
// control point: in a 20 by 20 box at the origin the head is 8 across, the control point is at y 5
// and the shoulders reach up to 12.5.
void Person(QPainter& p, QRectF r, QColor colour = QColor(40, 110, 200)) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  const qreal w = r.width();
  p.drawEllipse(QRectF(r.center().x() - w * 0.2, r.top(), w * 0.4, w * 0.4));
  QPainterPath body;
  body.moveTo(r.left() + w * 0.1, r.bottom());
  body.quadTo(r.center().x(), r.top() + w * 0.25, r.right() - w * 0.1, r.bottom());
  body.closeSubpath();
  p.drawPath(body);
}

void Calendar(QPainter& p, QRectF r) {
  p.setPen(QPen(QColor(80, 80, 80), 1));
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setBrush(QColor(200, 40, 40));
  p.drawRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.28));
  p.setPen(QPen(QColor(150, 150, 150), 1));
  for (int i = 1; i < 3; ++i) {
    // The header takes 0.28 of the height and the remaining 0.72 is split into three rows of 0.24,
    // so the lines fall at 0.52 and 0.76.
    const qreal y = r.top() + r.height() * (0.28 + 0.24 * i);
    p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
  }
}

// The order matters: the body covers the lower end of the upper sheet, and the lower sheet is
// painted over the body. In parts of the height the three run 0 to 0.45, 0.35 to 0.75 and 0.65 to
// 1.
void Printer(QPainter& p, QRectF r) {
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.5, r.height() * 0.45));
  p.setBrush(QColor(150, 150, 160));
  p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.35, r.width(), r.height() * 0.4), 2,
                    2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.65, r.width() * 0.6,
                    r.height() * 0.35));
}

void Magnifier(QPainter& p, QRectF r) {
  p.setBrush(QColor(220, 240, 255, 200));
  p.setPen(QPen(QColor(40, 40, 40), 2));
  const qreal d = r.width() * 0.62;
  p.drawEllipse(QRectF(r.left(), r.top(), d, d));
  p.setPen(QPen(QColor(120, 70, 20), 3, Qt::SolidLine, Qt::RoundCap));
  // The rim on the diagonal lies at about 0.85 of the diameter, so a start at 0.9 puts the handle
  // just outside it.
  p.drawLine(QPointF(r.left() + d * 0.9, r.top() + d * 0.9), r.bottomRight());
}

// The arms reach 4 from the centre and the round pen adds 1.5, so a sign centred at 18, 18 in a
// toolbar icon ends at 23.5, just inside the 24 pixels.
void Plus(QPainter& p, QPointF c, QColor colour = QColor(20, 150, 40)) {
  p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-4, 0), c + QPointF(4, 0));
  p.drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
}

void Cross(QPainter& p, QPointF c) {
  p.setPen(QPen(QColor(210, 20, 20), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-4, -4), c + QPointF(4, 4));
  p.drawLine(c + QPointF(-4, 4), c + QPointF(4, -4));
}

// The hands are fixed at three o'clock; the panel's live clock comes from the shell's
// DrawAnalogueClock.
void ClockFace(QPainter& p, QRectF r) {
  p.setPen(QPen(QColor(40, 40, 40), 1.5));
  p.setBrush(QColor(255, 250, 210));
  p.drawEllipse(r);
  p.drawLine(r.center(), r.center() + QPointF(0, -r.height() * 0.35));
  p.drawLine(r.center(), r.center() + QPointF(r.width() * 0.25, 0));
}

void Envelope(QPainter& p, QRectF r) {
  p.setPen(QPen(QColor(90, 70, 40), 1));
  p.setBrush(QColor(250, 235, 190));
  p.drawRect(r);
  p.drawLine(r.topLeft(), QPointF(r.center().x(), r.center().y() + 1));
  p.drawLine(r.topRight(), QPointF(r.center().x(), r.center().y() + 1));
}

void Document(QPainter& p, QRectF r) {
  p.setPen(QPen(QColor(80, 80, 80), 1));
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.setPen(QPen(QColor(100, 100, 200), 1));
  for (int i = 1; i < 5; ++i) {
    // Dividing by 5.5 leaves a wider gap at the foot: in a box 22 high the lines are 4, 8, 12 and
    // 16 below the top.
    const qreal y = r.top() + r.height() * i / 5.5;
    p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
  }
}

void Text(QPainter& p, QRectF r, const QString& s, QColor colour, int pixels, bool bold = true) {
  QFont f = p.font();
  // Sized in pixels and not points, so the text keeps its proportion to the picture whatever the
  // screen's DPI.
  f.setPixelSize(pixels);
  f.setBold(bold);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(r, Qt::AlignCenter, s);
}

QPixmap Blank(int w, int h) {
  QPixmap pm(w, h);
  // A new pixmap has undefined contents; the transparent fill lets the background show around the
  // shapes.
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

// `k` is the button's position in the shell's toolbar table, as BuildToolbar counts it, so a
// change of order there needs the same change here. Numbers outside 0 to 18 get the last picture.
QPixmap ToolbarIcon(int k) {
  QPixmap pm = Blank(24, 24);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF full(1, 1, 22, 22);
  const QRectF left(1, 1, 16, 20);
  switch (k) {
    case 0:  // New film
      Film(p, left);
      Plus(p, {18, 18});
      break;
    case 1:  // Overdue verbose
      Document(p, QRectF(1, 3, 15, 19));
      ClockFace(p, QRectF(10, 10, 13, 13));
      break;
    case 2:  // Print overdue by member
      Printer(p, QRectF(1, 2, 20, 20));
      ClockFace(p, QRectF(13, 0, 10, 10));
      break;
    case 3: {  // Add or update photo
      p.setPen(QPen(QColor(40, 40, 40), 1));
      p.setBrush(QColor(90, 90, 100));
      p.drawRoundedRect(QRectF(1, 6, 22, 15), 2, 2);
      p.drawRect(QRectF(7, 3, 8, 4));
      p.setBrush(QColor(140, 200, 255));
      p.drawEllipse(QRectF(7, 9, 10, 10));
      break;
    }
    case 4: {  // Special offers
      QPainterPath star;
      for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart from the top, alternate between radius 11 and 4.5 and give
        // five tips. Point 0 is at 12, 1 and point 5, an inner one, at 12, 16.5. The sine is
        // subtracted because y grows downwards.
        const double a = M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? 4.5 : 11;
        const QPointF pt(12 + radius * std::cos(a), 12 - radius * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
      }
      star.closeSubpath();
      p.setPen(QPen(QColor(160, 100, 0), 1));
      p.setBrush(QColor(255, 200, 0));
      p.drawPath(star);
      break;
    }
    case 5:  // List films by actor
      Film(p, QRectF(8, 1, 15, 18));
      Person(p, QRectF(0, 8, 14, 15), QColor(200, 90, 30));
      break;
    case 6:  // List films by director
      Film(p, QRectF(8, 1, 15, 18));
      Person(p, QRectF(0, 8, 14, 15), QColor(90, 40, 140));
      break;
    case 7:  // Membership form
      Document(p, QRectF(3, 1, 17, 22));
      Person(p, QRectF(12, 12, 11, 11));
      break;
    case 8:  // Find film
      Film(p, QRectF(1, 1, 14, 18));
      Magnifier(p, QRectF(8, 8, 15, 15));
      break;
    case 9:  // Delete film
      Film(p, left);
      Cross(p, {18, 18});
      break;
    case 10:  // Find member
      Person(p, QRectF(1, 1, 15, 18));
      Magnifier(p, QRectF(8, 8, 15, 15));
      break;
    case 11:  // Delete member
      Person(p, left);
      Cross(p, {18, 18});
      break;
    case 12:  // Add reservation
      Calendar(p, left);
      Plus(p, {18, 18});
      break;
    case 13:  // Delete reservation
      Calendar(p, left);
      Cross(p, {18, 18});
      break;
    case 14:  // Print reservations
      Calendar(p, QRectF(9, 0, 14, 12));
      Printer(p, QRectF(1, 8, 16, 15));
      break;
    case 15:  // List reservations
      Calendar(p, full);
      break;
    case 16:  // Overdue letter 1
      Envelope(p, QRectF(1, 5, 22, 15));
      Text(p, QRectF(14, 0, 10, 10), "!", QColor(210, 20, 20), 11);
      break;
    case 17:  // Sell film
      Film(p, QRectF(1, 1, 14, 18));
      p.setPen(QPen(QColor(150, 110, 0), 1));
      p.setBrush(QColor(250, 200, 40));
      p.drawEllipse(QRectF(10, 10, 13, 13));
      Text(p, QRectF(10, 10, 13, 13), QString::fromUtf8("\xc2\xa3"), QColor(110, 70, 0), 10);
      break;
    case 18: {  // Log off
      p.setPen(QPen(QColor(90, 50, 20), 1));
      p.setBrush(QColor(170, 110, 60));
      p.drawRect(QRectF(3, 1, 12, 22));
      p.setBrush(QColor(240, 210, 60));
      p.drawEllipse(QRectF(11, 11, 2.5, 2.5));
      p.setPen(QPen(QColor(20, 130, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(14, 12), QPointF(22, 12));
      p.drawLine(QPointF(19, 9), QPointF(22, 12));
      p.drawLine(QPointF(19, 15), QPointF(22, 12));
      break;
    }
    default: {  // Backup
      p.setPen(QPen(QColor(20, 30, 80), 1));
      p.setBrush(QColor(50, 80, 170));
      p.drawRoundedRect(full, 2, 2);
      p.setBrush(QColor(220, 220, 230));
      p.drawRect(QRectF(6, 1, 12, 8));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4, 13, 16, 10));
      break;
    }
  }
  return pm;
}

QPixmap BigButtonPicture(int k, bool pressed) {
  QPixmap pm = Blank(64, 64);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  static const QColor faces[4] = {QColor(60, 150, 70), QColor(200, 120, 30), QColor(50, 110, 200),
                                  QColor(140, 80, 170)};
  QColor face = faces[k & 3];
  if (pressed) face = face.darker(140);
  QLinearGradient g(0, 0, 0, 64);
  // Unpressed, the face is lighter at the top; pressed, it is darkened first and the gradient is
  // turned over, which makes the button look sunk.
  g.setColorAt(0, pressed ? face.darker(120) : face.lighter(140));
  g.setColorAt(1, pressed ? face.lighter(110) : face.darker(120));
  p.setPen(QPen(pressed ? QColor(250, 250, 250) : QColor(20, 20, 20), pressed ? 3 : 1.5));
  p.setBrush(g);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  const qreal shift = pressed ? 2 : 0;
  // Moves glyph and caption 2 right and down when pressed; the face is already drawn and stays in
  // place.
  p.translate(shift, shift);
  const QRectF glyph(14, 10, 36, 34);
  switch (k & 3) {
    case 0:
    case 1: {
      Film(p, QRectF(20, 5, 24, 27));
      p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
      const bool out = k == 0;  // rent: the film goes out; return: it comes back
      // The arrow runs from a to b: 16 to 48 for rent, 48 to 16 for return. Its head goes back 7
      // from b, to 41 or 23, and 6 up and down.
      const qreal y = 40, a = out ? 16 : 48, b = out ? 48 : 16;
      p.drawLine(QPointF(a, y), QPointF(b, y));
      p.drawLine(QPointF(b, y), QPointF(b + (out ? -7 : 7), y - 6));
      p.drawLine(QPointF(b, y), QPointF(b + (out ? -7 : 7), y + 6));
      break;
    }
    case 2:
      Person(p, glyph, Qt::white);
      Plus(p, {48, 44}, QColor(255, 240, 80));
      break;
    default:
      Person(p, glyph, Qt::white);
      p.setPen(QPen(QColor(255, 240, 80), 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(40, 50), QPointF(52, 38));
      break;
  }
  Text(p, QRectF(0, 49, 64, 13), QStringList{"Rent", "Return", "New", "Amend"}[k & 3], Qt::white,
       10);
  return pm;
}

QPixmap LogoPicture() {
  QPixmap pm = Blank(162, 162);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The bright centre sits at y 60, above the disc's own centre at 81. The foot of the disc at 158
  // is 98 away, so it gets nearly the full outer colour.
  QRadialGradient g(81, 60, 100);
  g.setColorAt(0, QColor(255, 220, 90));
  g.setColorAt(1, QColor(200, 90, 20));
  p.setPen(QPen(QColor(255, 240, 200), 3));
  p.setBrush(g);
  p.drawEllipse(QRectF(4, 4, 154, 154));
  // A film reel in the middle.
  p.setPen(QPen(QColor(40, 30, 20), 2));
  p.setBrush(QColor(60, 50, 45));
  p.drawEllipse(QRectF(46, 24, 70, 70));
  p.setBrush(QColor(230, 200, 140));
  for (int i = 0; i < 6; ++i) {
    const double a = i * M_PI / 3;
    // The holes are 60 degrees apart around the reel's centre at 81, 59. At distance 22 with
    // radius 8 they reach 30, inside the reel's radius of 35, and neighbouring centres are 22
    // apart, so the holes do not touch.
    p.drawEllipse(QPointF(81 + 22 * std::cos(a), 59 + 22 * std::sin(a)), 8, 8);
  }
  p.drawEllipse(QPointF(81, 59), 5, 5);
  Text(p, QRectF(0, 98, 162, 30), "KAVENDO", QColor(60, 20, 0), 22);
  Text(p, QRectF(0, 124, 162, 20), "SC", QColor(90, 30, 0), 14);
  return pm;
}

QPixmap StorePicture() {
  QPixmap pm = Blank(96, 72);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(70, 50, 40), 1));
  p.setBrush(QColor(235, 225, 205));
  p.drawRect(QRectF(8, 22, 80, 48));
  // Striped awning.
  for (int i = 0; i < 8; ++i) {
    // Eight stripes of 11 run from x 4 to 92, the same span as the sign, which is drawn later and
    // covers their top edge at y 10.
    p.setBrush(i % 2 ? QColor(255, 255, 255) : QColor(200, 40, 50));
    QPolygonF stripe;
    stripe << QPointF(4 + i * 11, 10) << QPointF(15 + i * 11, 10) << QPointF(15 + i * 11, 24)
           << QPointF(4 + i * 11, 24);
    p.drawPolygon(stripe);
  }
  p.setBrush(QColor(60, 50, 45));
  p.drawRect(QRectF(4, 2, 88, 9));
  Text(p, QRectF(4, 2, 88, 9), "VIDEO", QColor(255, 220, 90), 8);
  // Text left its own pen colour on the painter, so the outline pen is set again.
  p.setPen(QPen(QColor(70, 50, 40), 1));
  p.setBrush(QColor(150, 200, 240));
  p.drawRect(QRectF(14, 30, 34, 26));
  p.setBrush(QColor(120, 80, 50));
  p.drawRect(QRectF(58, 32, 20, 38));
  return pm;
}

QPixmap BulletPicture() {
  QPixmap pm = Blank(9, 9);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(30, 90, 190));
  p.drawEllipse(QRectF(1, 1, 7, 7));
  return pm;
}

QPixmap SplashPicture() {
  // The size must agree with the fixed label size in MakeSplash. No transparent fill is needed,
  // since the gradient covers the whole pixmap.
  QPixmap pm(116, 180);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 180);
  g.setColorAt(0, QColor(30, 30, 60));
  g.setColorAt(1, QColor(0, 0, 0));
  p.fillRect(pm.rect(), g);
  // Scales the 162-pixel logo down to 100, which leaves 8 free on both sides.
  p.drawPixmap(QRect(8, 14, 100, 100), LogoPicture());
  Text(p, QRectF(0, 124, 116, 22), "Kavendo SC", Qt::white, 15);
  Text(p, QRectF(0, 148, 116, 16), "Films and games", QColor(200, 200, 220), 10, false);
  return pm;
}

}  // namespace kv::app
