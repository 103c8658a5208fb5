#include "members/photo_card.h"

#include <algorithm>
#include <limits>

#include "members/member_photo.h"
#include "members/member_search.h"
#include "printing/ean13.h"
#include "printing/print_job.h"
#include "printing/receipt_parts.h"
#include "printing/scaled_canvas.h"
#include "store/file_names.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::members {

using store::DataLock;
namespace option = store::option;

namespace {

// The card text keeps at most this many characters.
constexpr int kCardTextLimit = 79;
// The barcode, in hundredths of a millimetre: 0.4 mm modules, 10 mm data bars, 22 mm below the
// card's origin.
constexpr int kModuleWidth = 40;
constexpr int kBarHeight = 1000;
constexpr int kBarcodeDrop = 2200;

// An origin entry: taken only when it reads as a number above 0.
void TakeOrigin(const ui::Form& form, std::string_view id, store::I32& value) {
  const auto n = ui::ReadWholeNumber(form[id].text);
  if (n && *n > 0 && *n <= std::numeric_limits<std::int32_t>::max())
    value = static_cast<std::int32_t>(*n);
}

}  // namespace

PhotoCardSettings ReadPhotoCardSettings(const store::ConfigRecord& c) {
  PhotoCardSettings s;
  s.originX = c.Option(option::kPhotoCardX);
  s.originY = c.Option(option::kPhotoCardY);
  s.letterPicture = c.Option(option::kPhotoCardPicture) != 0;
  s.text = c.Option(option::kPhotoCardMode) != 0;
  s.cardText = c.photoCardText.Str().substr(0, kCardTextLimit);
  return s;
}

bool DrawPhotoCard(ui::Canvas& canvas, const PhotoCard& card) {
  const int x = card.settings.originX;
  const int y = card.settings.originY;
  const ui::Size dpi = canvas.Resolution();
  const bool resolution = dpi.width > 0 && dpi.height > 0;
  int pictureWidth = 0, pictureBottom = y;
  // One inch wide and three quarters of an inch high.
  const ui::Rect picture{x + 10, y + 10, x + 10 + dpi.width, y + 10 + dpi.height * 96 / 128};
  if (resolution && canvas.Picture(card.picture.string(), picture)) {
    pictureWidth = dpi.width;
    pictureBottom = picture.bottom;
  }
  canvas.SelectFont(ui::FontSpec{});
  const int numberY = y + 20 + canvas.TextHeight();
  canvas.Text(pictureWidth + x + 20, y + 10, card.lastName + ", " + card.firstName);
  canvas.Text(pictureWidth + x + 20, numberY, ui::Format("%lld", ui::AsLongLong(card.number)));
  if (card.settings.text) {
    // 240 units down clears the name on a low-resolution printer only: on a fine one the text
    // goes below the picture and the number, so it never covers them.
    const int textY = std::max({y + 240, pictureBottom + 10, numberY + canvas.TextHeight() + 10});
    canvas.Text(x + 10, textY, card.settings.cardText);
    return resolution;
  }
  const auto twelve = printing::Ean13DigitsOfNumber(card.number);
  const auto digits = twelve ? printing::Ean13Digits(*twelve) : std::nullopt;
  if (digits) {
    printing::ScaledCanvas metric = printing::ScaledCanvas::Metric(canvas);
    printing::DrawEan13(metric, 10 * x + 10, 10 * y + kBarcodeDrop, kModuleWidth, kBarHeight,
                        *digits, false);
  }
  return resolution;
}

void PhotoCardSetup(store::Shop& shop) {
  PhotoCardSettings s;
  {
    DataLock lock(shop.dataMutex);
    s = ReadPhotoCardSettings(shop.config);
  }
  ui::Form form{.id = "PhotoCardSetup", .caption = "Photo ID card configuration"};
  form.Add(ui::Field{.id = "originX", .label = "Origin X", .text = std::to_string(s.originX)})
      .limit = 9;
  form.Add(ui::Field{.id = "originY", .label = "Origin Y", .text = std::to_string(s.originY)})
      .limit = 9;
  ui::Field picture{.id = "picture", .label = "Picture", .kind = ui::FieldKind::Radio};
  picture.choices = {"Customer photograph", "Letter heading bitmap"};
  picture.choice = s.letterPicture ? 1 : 0;
  form.Add(std::move(picture));
  ui::Field mode{.id = "mode", .label = "Print", .kind = ui::FieldKind::Radio};
  mode.choices = {"Barcode", "Text"};
  mode.choice = s.text ? 1 : 0;
  form.Add(std::move(mode));
  ui::Field text{.id = "text", .label = "Text", .text = s.cardText};
  text.limit = kCardTextLimit;
  text.enabled = s.text;
  text.width = ui::kWidestEntry;
  form.Add(std::move(text));
  form.AddOkCancel();
  form.onEdit = [](ui::Form& f, ui::Field& field) {
    if (field.id == "mode") f["text"].enabled = field.choice == 1;
  };
  if (shop.ui.Run(form) != "ok") return;

  DataLock lock(shop.dataMutex);
  store::ConfigRecord& c = shop.config;
  TakeOrigin(form, "originX", c.Option(option::kPhotoCardX));
  TakeOrigin(form, "originY", c.Option(option::kPhotoCardY));
  c.Option(option::kPhotoCardPicture) = form["picture"].choice == 1 ? 1 : 0;
  c.Option(option::kPhotoCardMode) = form["mode"].choice == 1 ? 2 : 0;
  c.photoCardText = ui::Typed(form, "text").substr(0, kCardTextLimit);
}

void PrintPhotoCard(store::Shop& shop) {
  if (AskMember(shop, "PhotoID card") == 0) return;
  PhotoCard card;
  {
    DataLock lock(shop.dataMutex);
    card.settings = ReadPhotoCardSettings(shop.config);
  }
  const store::MemberRecord& m = shop.currentMember;
  card.number = m.number;
  card.lastName = m.lastName.Str();
  card.firstName = m.firstName.Str();
  if (card.settings.letterPicture) {
    // LETTER.BMP, whatever the case of its name on this file system.
    const auto letter = printing::FindLetterhead(shop.dataDir);
    card.picture = letter ? letter->path : shop.dataDir / "LETTER.BMP";
  } else {
    card.picture = PhotoPath(shop.dataDir, card.number);
  }
  bool resolution = true;
  const printing::PrintResult result = printing::PrintJobResult(
      shop,
      [&](ui::Canvas& canvas, int&) { resolution = DrawPhotoCard(canvas, card) && resolution; });
  // A printer that could not be opened or released has been said by the job itself.
  if (!resolution && result != printing::PrintResult::NotOpened)
    shop.ui.Message("Unable to get printer", ui::kProblem);
}

}  // namespace kv::members
