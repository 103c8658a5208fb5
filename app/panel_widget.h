// The message panel at the right of the main window, drawn from the shell's panel model, with
// the store picture in its corner and the analogue clock when the settings ask for it.
#pragma once

#include <QWidget>

#include "shell/message_panel.h"
#include "store/shop.h"

class QScrollBar;

namespace kv::app {

class PanelWidget : public QWidget {
  Q_OBJECT
 public:
  PanelWidget(shell::MessagePanel& panel, store::Shop& shop, QWidget* parent = nullptr);
  ~PanelWidget() override;
  // Lines that fit in the panel's height.
  int VisibleLines() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void Follow();  // puts the scroll bar where the model's top line is
  void Tick();    // once a minute the clock's hands move

  shell::MessagePanel& panel_;
  store::Shop& shop_;
  QScrollBar* scroll_;
  int hour_ = -1;
  int minute_ = -1;
};

}  // namespace kv::app
