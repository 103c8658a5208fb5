/*
 * Turns clicks and key presses into command numbers and sends them through Run to the handler set
 * with SetRun. Menus and toolbar are built once from the shell's tables, leaving out commands that
 * are not offered; ticks and enabled states are refreshed before a menu opens and after a command.
 * The counter area takes the keyboard focus and passes keys to HandleKey, while the highlighted
 * big button is a number in a cell that can be shared with the session. Painting reads that cell,
 * so a change to it has to be followed by update() on the buttons.
 */
#include "main_window.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <vector>

#include "panel_widget.h"
#include "pictures.h"
#include "qt_text.h"
#include "shell/menu_model.h"

namespace kv::app {

// Shift and the keypad flag are masked away, so Ctrl+Shift+A also gives "Ctrl+A", while Ctrl and
// Alt together match neither test and give an empty name. Qt's codes for the F keys run in
// sequence: F5 is Key_F1 plus 4, and adding 1 gives "F5".
std::string KeyName(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  const int key = event.key();
  if (mods == Qt::ControlModifier && key >= Qt::Key_A && key <= Qt::Key_Z)
    return std::string("Ctrl+") + static_cast<char>('A' + (key - Qt::Key_A));
  if (mods == Qt::AltModifier && key >= Qt::Key_A && key <= Qt::Key_Z)
    return std::string("Alt+") + static_cast<char>('A' + (key - Qt::Key_A));
  if (mods != Qt::NoModifier) return {};
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return "F" + std::to_string(key - Qt::Key_F1 + 1);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return std::string(1, static_cast<char>(key));
  if (key == Qt::Key_Plus) return "+";
  return {};
}

// A big counter button: its picture, drawn pressed while it has the big-button focus.
class BigButtonWidget : public QAbstractButton {
 public:
  BigButtonWidget(int k, const QString& name, const MainWindow* window, QWidget* parent)
      : QAbstractButton(parent), k_(k), window_(window) {
    setText(name);
    setToolTip(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::NoFocus);  // the window keeps the keys; the focus is drawn, not taken
    setFixedSize(64, 64);
  }
  bool Focused() const { return window_->BigButtonFocus() == k_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, BigButtonPicture(k_, Focused() || isDown()));
  }

 private:
  int k_;
  const MainWindow* window_;
};

// The client area under the toolbar: black, with the logo, the big buttons and the panel. It
// holds the keyboard focus, so the window's keys (Tab among them) reach the window.
class CounterArea : public QWidget {
 public:
  explicit CounterArea(MainWindow* window) : QWidget(window), window_(window) {
    setObjectName("CounterArea");
    setAccessibleName("Counter");
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
  }

 protected:
  // Keys are caught here and not in keyPressEvent because QWidget::event would first take Tab for
  // moving the focus. A key that HandleKey refuses goes on to the usual handling and can still
  // reach MainWindow::keyPressEvent.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress && window_->HandleKey(static_cast<QKeyEvent*>(e)))
      return true;
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const shell::MainLayout l = Layout();
    if (window_->picture_.isNull())
      p.drawPixmap(l.logoX, l.logoY, LogoPicture());
    else
      p.drawImage(QPoint(l.logoX, l.logoY), window_->picture_);
  }
  void resizeEvent(QResizeEvent*) override { window_->LayoutCounter(); }

 public:
  // The shell's layout in this widget's coordinates (it starts below the toolbar).
  shell::MainLayout Layout() const {
    const int top = window_->toolbar_ ? window_->toolbar_->height() : 0;
    // LayoutFor works in coordinates that include the toolbar, so its height is taken off again:
    // with a toolbar 36 high, a y of 100 becomes 64.
    shell::MainLayout l = shell::LayoutFor(top, height());
    l.logoY -= top;
    // The inner max keeps the upper limit from dropping below 0, since std::clamp requires the
    // limits in order; in a very low window the buttons sit at 0.
    for (int& y : l.bigButtonY) y = std::clamp(y - top, 0, std::max(0, height() - l.bigButtonSize));
    return l;
  }

 private:
  MainWindow* window_;
};

// Offers are stored before the menus and toolbar are built, since both ask Offered. LayoutCounter
// uses the panel and the four buttons without a null check, so they must exist before the counter
// gets its first resize event.
MainWindow::MainWindow(store::Shop& shop, shell::MessagePanel& panel, Offers offers,
                       QWidget* parent)
    : QMainWindow(parent), shop_(shop), offers_(std::move(offers)) {
  setObjectName("KAVENDO");
  setWindowTitle("Kavendo SC");
  BuildMenus();
  BuildToolbar();
  auto* counter = new CounterArea(this);
  counter_ = counter;
  setCentralWidget(counter_);
  panel_ = new PanelWidget(panel, shop_, counter_);
  for (int k = 0; k < 4; ++k) {
    const auto& b = shell::BigButtons()[k];
    big_[k] = new BigButtonWidget(k, ToQt(b.name), this, counter_);
    const int command = b.command;
    // The focus moves to the clicked button before the command runs, and the four are repainted so
    // that the former one is no longer drawn pressed.
    connect(big_[k], &QAbstractButton::clicked, this, [this, k, command] {
      *focus_ = k;
      for (auto* big : big_) big->update();
      Run(command);
    });
  }
  // A permanent label: menu hovers clear temporary status messages.
  auto* ready = new QLabel("Ready", statusBar());
  ready->setObjectName("StatusText");
  statusBar()->addWidget(ready, 1);
  resize(800, 600);
  counter_->setFocus();
}

QAbstractButton* MainWindow::bigButton(int k) const {
  return big_[k];
}

void MainWindow::BuildMenus() {
  menuBar()->setObjectName("KAVENDO");
  for (const shell::Menu& m : shell::MenuBar()) {
    // The entries offered, with a separator only between two groups that both keep some.
    std::vector<const shell::MenuEntry*> kept;
    for (const shell::MenuEntry& e : m.entries) {
      if (e.separator) {
        // With A, line, B, line, C and B not offered, the second line finds the first at the back
        // and is dropped, leaving A, line, C. If C goes too, the remaining line is popped after
        // the loop.
        if (!kept.empty() && !kept.back()->separator) kept.push_back(&e);
      } else if (Offered(e.command)) {
        kept.push_back(&e);
      }
    }
    if (!kept.empty() && kept.back()->separator) kept.pop_back();
    if (kept.empty()) continue;
    QMenu* menu = menuBar()->addMenu(ToQt(m.title));
    for (const shell::MenuEntry* entry : kept) {
      const shell::MenuEntry& e = *entry;
      if (e.separator) {
        menu->addSeparator();
        continue;
      }
      // The key name after a tab is drawn right-aligned; it is not a shortcut of its own, the
      // window's key table is.
      QAction* a = menu->addAction(MenuLabel(e.MenuText()));
      // RefreshMenu and ActionFor find the entry again by this number; separators carry none.
      a->setData(e.command);
      // Qt flips the tick of a checkable action when it is clicked; the RefreshMenus call in Run
      // then sets it from the shop.
      a->setCheckable(static_cast<bool>(e.ticked));
      const int command = e.command;
      connect(a, &QAction::triggered, this, [this, command] { Run(command); });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { RefreshMenu(menu); });
  }
}

void MainWindow::BuildToolbar() {
  toolbar_ = addToolBar("Toolbar");
  toolbar_->setObjectName("Toolbar");
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(24, 24));
  toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
  toolbar_->setContextMenuPolicy(Qt::PreventContextMenu);
  int k = 0;
  for (const shell::ToolButton& b : shell::Toolbar()) {
    // The icon number counts skipped buttons too, so it keeps to the position in the shell's
    // table: with button 1 not offered, the next still gets icon 2.
    const QPixmap icon = ToolbarIcon(k++);
    if (!Offered(b.command)) continue;
    QAction* a = toolbar_->addAction(icon, ToQt(b.name));
    a->setToolTip(ToQt(b.tooltip));
    a->setData(b.command);
    const int command = b.command;
    connect(a, &QAction::triggered, this, [this, command] { Run(command); });
  }
  for (QWidget* w : toolbar_->findChildren<QWidget*>()) w->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::LayoutCounter() {
  auto* counter = static_cast<CounterArea*>(counter_);
  const shell::MainLayout l = counter->Layout();
  panel_->setGeometry(l.panelLeft, 0, std::max(0, counter_->width() - l.panelLeft),
                      counter_->height());
  // Bit 0 of k is the column and bit 1 the row: button 2 goes to column 0, row 1.
  for (int k = 0; k < 4; ++k) big_[k]->move(l.bigButtonX[k & 1], l.bigButtonY[k >> 1]);
}

void MainWindow::RefreshMenu(QMenu* menu) {
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->data().isValid()) continue;
    const shell::MenuEntry* e = shell::FindMenuEntry(a->data().toInt());
    if (!e) continue;
    a->setEnabled(shell::EntryEnabled(shop_, *e));
    if (e->ticked) a->setChecked(shell::EntryTicked(shop_, *e));
  }
}

void MainWindow::RefreshMenus() {
  for (QMenu* menu : menuBar()->findChildren<QMenu*>()) RefreshMenu(menu);
}

QAction* MainWindow::ActionFor(int command) const {
  for (QMenu* menu : menuBar()->findChildren<QMenu*>())
    for (QAction* a : menu->actions())
      if (a->data().isValid() && a->data().toInt() == command) return a;
  return nullptr;
}

void MainWindow::ShowPicture(const QImage& picture) {
  picture_ = picture;
  if (counter_) counter_->update();
}

// Refreshes after the handler returns, because the command may have changed what the ticks,
// enabled entries and big buttons show. Without a handler the refresh still happens.
void MainWindow::Run(int command) {
  if (run_) run_(command);
  RefreshMenus();
  for (auto* b : big_) b->update();
}

bool MainWindow::HandleKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  // Movement and Enter keys are taken before the key table and count as handled even if the focus
  // stays where it was. Other keys go on to the table, as do those with Ctrl or Alt.
  if (mods == Qt::NoModifier) {
    auto move = [&](shell::FocusKey key) {
      *focus_ = shell::MoveFocus(*focus_, key);
      for (auto* b : big_) b->update();
      return true;
    };
    switch (event->key()) {
      case Qt::Key_Tab:
        return move(shell::FocusKey::Tab);
      case Qt::Key_Left:
        return move(shell::FocusKey::Left);
      case Qt::Key_Right:
        return move(shell::FocusKey::Right);
      case Qt::Key_Up:
        return move(shell::FocusKey::Up);
      case Qt::Key_Down:
        return move(shell::FocusKey::Down);
      case Qt::Key_Return:
      case Qt::Key_Enter:
      case Qt::Key_Space:
        Run(shell::FocusCommand(*focus_));
        return true;
      default:
        break;
    }
  }
  const int command = shell::CommandForKey(KeyName(*event));
  // Command 0 stands for a key with no command. False is returned before the focus has moved or a
  // command has run, so the caller may pass the key on.
  if (command == 0 || !Offered(command)) return false;
  Run(command);
  return true;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event)) QMainWindow::keyPressEvent(event);
}

}  // namespace kv::app
