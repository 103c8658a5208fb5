/*
 * Decides from the desktop's size in pixels whether the program can start and where its window
 * goes.
 */
#include "shell/desktop.h"

#include <algorithm>

#include "ui/captions.h"

namespace kv::shell {

bool CheckDesktopWidth(ui::Ui& ui, int desktopWidth) {
  if (desktopWidth >= 800) return true;
  ui.Message("Program requires desktop of at least 800 by 600", ui::kProblem);
  return false;
}

WindowPlace MainWindowPosition(int desktopWidth, int desktopHeight) {
  WindowPlace p;
  if (desktopWidth >= 810) {
    // A 1024 x 768 desktop gives (112, 84); one lower than 600 gives y = 0 instead of a negative
    // top.
    p.x = (desktopWidth - p.width) / 2;
    p.y = std::max(0, (desktopHeight - p.height) / 2);
  }
  return p;
}

}  // namespace kv::shell
