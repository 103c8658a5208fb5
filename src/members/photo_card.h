// The photo ID card: photograph or letter-heading picture, name, number, and an EAN-13 barcode
// of the number or a fixed text; and its configuration.
#pragma once

#include <filesystem>
#include <string>

#include "store/config_record.h"
#include "store/shop.h"
#include "ui/canvas.h"

namespace kv::members {

struct PhotoCardSettings {
  int originX = 0;  // printer units
  int originY = 0;
  bool letterPicture = false;  // "Letter heading bitmap" instead of "Customer photograph"
  bool text = false;           // "Text" instead of "Barcode"
  std::string cardText;
};
PhotoCardSettings ReadPhotoCardSettings(const store::ConfigRecord& config);

struct PhotoCard {
  PhotoCardSettings settings;
  std::filesystem::path picture;  // the photograph or LETTER.BMP
  store::MemberNumber number = 0;
  std::string lastName;
  std::string firstName;
};

// Draws the card; false when the printer reports no resolution (then without the picture).
bool DrawPhotoCard(ui::Canvas& canvas, const PhotoCard& card);

// "PhotoID card configuration" (Members menu, Print).
void PhotoCardSetup(store::Shop& shop);
// "Photo ID card" (Ctrl+D).
void PrintPhotoCard(store::Shop& shop);

}  // namespace kv::members
