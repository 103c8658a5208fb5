// The program's own pictures, drawn at run time: toolbar strip, big buttons, logo, store
// picture, panel bullet and splash.
#pragma once

#include <QPixmap>

namespace kv::app {

inline constexpr int kToolbarIcons = 20;
// Picture k of the toolbar strip (24 x 24).
QPixmap ToolbarIcon(int k);
// Big button k (0 rent, 1 return, 2 new member, 3 amend member), 64 x 64, normal or pressed.
QPixmap BigButtonPicture(int k, bool pressed);
QPixmap LogoPicture();   // 162 x 162
QPixmap StorePicture();  // the shop front in the panel's corner
QPixmap BulletPicture();
QPixmap SplashPicture();  // 116 x 180

}  // namespace kv::app
