// Writes the program's logo as the desktop icons: kavendo.png in OUTDIR/NxN/apps for each size,
// drawn by the same code as the main window's logo.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_icons OUTDIR\n");
    return 2;
  }
  QApplication app(argc, argv);
  const QPixmap logo = kv::app::LogoPicture();
  // Sizes up to the logo's own: larger ones would only be blurred copies.
  for (int size : {16, 22, 24, 32, 48, 64, 128}) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
      QPainter p(&icon);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.setRenderHint(QPainter::Antialiasing);
      p.drawPixmap(QRect(0, 0, size, size), logo);
    }
    const QString dir = QString("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!QDir().mkpath(dir) || !icon.save(dir + "/kavendo.png", "PNG")) {
      std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
