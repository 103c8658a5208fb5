// The member photograph through Qt's clipboard and the photo ID card through Qt's print support
// to a PDF file, its barcode read back by a barcode reader.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMainWindow>
#include <QTemporaryDir>
#include <cstdio>

#include "clipboard_picture.h"
#include "members/member_photo.h"
#include "members/photo_card.h"
#include "qt_printing.h"
#include "qt_ui.h"

namespace kv::app {
namespace {

// Returns what the command prints, with error text mixed in, so a tool's complaint appears in the
// failure message. If the pipe cannot be opened the result is empty.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

// Puts a picture on the clipboard, has QtUi shrink it, wraps the result as a BMP file and compares
// each pixel with Qt's own scaling.
TEST(MemberPhotoQt, ClipboardPictureStoredAs128By96ReadsBackTheSame) {
  QImage picture(640, 480, QImage::Format_RGB32);
  // Red grows from left to right and green from top to bottom, so a mirrored, upside-down or
  // colour-swapped picture would not match.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) picture.setPixel(x, y, qRgb(x * 255 / 639, y * 255 / 479, 90));
  QGuiApplication::clipboard()->setImage(picture);
  QtUi ui;
  const auto size = ui.ClipboardPictureSize();
  if (!size) GTEST_SKIP() << "this platform has no clipboard";
  EXPECT_EQ(size->width, 640);
  EXPECT_EQ(size->height, 480);

  const auto dib = ui.ClipboardPicture(members::kPhotoSize);
  ASSERT_TRUE(dib);
  const auto file = members::BitmapFile(*dib);
  ASSERT_TRUE(file);
  QImage stored;
  ASSERT_TRUE(stored.loadFromData(file->data(), static_cast<int>(file->size()), "BMP"));
  ASSERT_EQ(stored.size(), QSize(128, 96));
  // 640x480 and 128x96 share the ratio 4:3, a reduction by 5 each way, so ignoring the aspect
  // ratio distorts nothing. The comparison is exact and depends on the smooth transformation.
  const QImage expected = picture.scaled(128, 96, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32), expected);
  QGuiApplication::clipboard()->clear();
}

TEST(PhotoCardQt, BarcodeOnThePdfReadsAsTheMemberNumber) {
  if (Shell("command -v zbarimg").empty() || Shell("command -v pdftoppm").empty())
    GTEST_SKIP() << "zbarimg or pdftoppm is not installed";
  QTemporaryDir dir;
  const std::string pdf = (dir.path() + "/card.pdf").toStdString();
  QMainWindow window;
  QtPrinting printing(&window);
  auto doc = printing.Open(printing.PdfSetup(pdf), "Kavendo");
  ASSERT_TRUE(doc);
  members::PhotoCard card;
  card.settings.originX = 100;
  card.settings.originY = 100;
  card.number = 1234;
  card.lastName = "SMITH";
  card.firstName = "JOHN";
  card.picture = (dir.path() + "/m1234.bmp").toStdString();  // none: the card prints without it
  EXPECT_TRUE(members::DrawPhotoCard(doc->StartPage(), card));
  doc->EndPage();
  // The document has to be finished before pdftoppm reads the file.
  ASSERT_TRUE(doc->Finish());

  const std::string png = (dir.path() + "/card").toStdString();
  // With -singlefile no page number is added, so the image is card.png.
  Shell("pdftoppm -r 300 -png -singlefile '" + pdf + "' '" + png + "'");
  // --raw leaves out the symbology prefix. The check digit follows from 1x1 + 2x3 + 3x1 + 4x3 =
  // 22, which needs 8 to reach 30.
  const std::string read = Shell("zbarimg --raw -q '" + png + ".png'");
  // 000000001234 and its check digit 8.
  EXPECT_NE(read.find("0000000012348"), std::string::npos) << read;
}

}  // namespace
}  // namespace kv::app
