// The main window "Kavendo SC": menus, toolbar, the four big counter buttons, the logo, the
// message panel and the status bar, all from the shell's menu model. Every menu entry, toolbar
// button, big button and key ends as a command number handed to `run`.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <functional>
#include <string>

#include "shell/message_panel.h"
#include "store/shop.h"

class QAbstractButton;
class QKeyEvent;
class QMenu;
class QToolBar;

namespace kv::app {

class PanelWidget;
class BigButtonWidget;

// The key table's name of a key press ("1", "+", "F5", "Ctrl+A", "Alt+X"); empty for others.
std::string KeyName(const QKeyEvent& event);

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The commands this window offers; everything by default. A menu entry, toolbar button or
  // key of another command is left out (a menu left empty goes with it).
  using Offers = std::function<bool(int command)>;
  MainWindow(store::Shop& shop, shell::MessagePanel& panel, Offers offers = {},
             QWidget* parent = nullptr);

  // Where commands go, and the big-button focus they share (the session's).
  void SetRun(std::function<void(int)> run) { run_ = std::move(run); }
  void SetFocusCell(int* focus) { focus_ = focus ? focus : &ownFocus_; }
  int BigButtonFocus() const { return *focus_; }

  // Ticks and enabled entries from the settings and the operator, as before a menu opens.
  void RefreshMenu(QMenu* menu);
  void RefreshMenus();
  QAction* ActionFor(int command) const;
  PanelWidget* panel() const { return panel_; }
  QAbstractButton* bigButton(int k) const;
  QWidget* counterArea() const { return counter_; }

  // Handles a key of the main window; false when it is not one of the window's keys.
  bool HandleKey(QKeyEvent* event);
  void Run(int command);
  bool Offered(int command) const { return !offers_ || offers_(command); }
  // A picture in place of the logo (the clipboard preview); a null image brings the logo back.
  void ShowPicture(const QImage& picture);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolbar();
  void LayoutCounter();

  store::Shop& shop_;
  Offers offers_;
  std::function<void(int)> run_;
  int ownFocus_ = 0;
  int* focus_ = &ownFocus_;
  QWidget* counter_ = nullptr;
  PanelWidget* panel_ = nullptr;
  BigButtonWidget* big_[4] = {};
  QToolBar* toolbar_ = nullptr;
  QImage picture_;

  friend class CounterArea;
};

}  // namespace kv::app
