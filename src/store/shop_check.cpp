#include "store/shop_check.h"

#include "store/opendata.h"
#include "store/overlay_file_system.h"
#include "store/shop.h"
#include "ui/silent_ui.h"

namespace kv::store {

namespace {

// Takes what start-up would show and answers its one question (the usage-gap warning of an
// older copy) with OK, since a gap says nothing about whether the files are sound.
class CheckUi final : public ui::SilentUi {
 public:
  void Message(std::string_view text, std::string_view) override {
    if (first.empty()) first = text;
  }
  ui::Answer Ask(std::string_view, std::string_view, ui::Buttons buttons) override {
    return buttons == ui::Buttons::Ok || buttons == ui::Buttons::OkCancel ? ui::Answer::Ok
                                                                          : ui::Answer::Yes;
  }

  std::string first;
};

}  // namespace

std::optional<std::string> CheckShopCopy(const std::filesystem::path& dir, ui::Clock& clock,
                                         FileSystem& files) {
  if (files.Kind(dir) != FileKind::Directory) return "No such directory: " + dir.string();
  OverlayFileSystem overlay(files);
  CheckUi ui;
  ui::NoPrinting printing;
  Shop shop(dir, ui, clock, printing, nullptr, overlay);
  if (Opendata(shop)) return std::nullopt;
  return ui.first.empty() ? std::string("The shop did not open.") : ui.first;
}

}  // namespace kv::store
