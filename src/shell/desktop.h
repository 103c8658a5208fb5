// The desktop the program starts on: its width check and the main window's place on it.
#pragma once

#include "ui/ui.h"

namespace kv::shell {

// False (after "Program requires desktop of at least 800 by 600") below 800 pixels.
[[nodiscard]] bool CheckDesktopWidth(ui::Ui& ui, int desktopWidth);

struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 800;
  int height = 600;
};
// 800 x 600, centred on a desktop at least 810 pixels wide, else at the top left.
WindowPlace MainWindowPosition(int desktopWidth, int desktopHeight);

}  // namespace kv::shell
