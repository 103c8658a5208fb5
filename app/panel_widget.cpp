/*
 * Draws the shell's message lines with a scroll bar, the store picture and, when the settings show
 * it, a clock. The panel model holds the lines and the scroll position, and painting reads them
 * afresh. A change in the model leads through a queued call to Follow, which moves the bar and
 * repaints, while a move of the bar by the user goes the other way through ScrollTo.
 */
#include "panel_widget.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include "pictures.h"
#include "qt_canvas.h"
#include "qt_text.h"
#include "shell/conveniences.h"

namespace kv::app {

namespace {
// Leaves room for the bullet, which is 9 wide and drawn at x 4, so it ends at 13.
constexpr int kTextLeft = 16;
constexpr int kTopMargin = 4;
}  // namespace

PanelWidget::PanelWidget(shell::MessagePanel& panel, store::Shop& shop, QWidget* parent)
    : QWidget(parent), panel_(panel), shop_(shop) {
  setObjectName("MessagePanel");
  setAccessibleName("Messages");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  scroll_ = new QScrollBar(Qt::Vertical, this);
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setRange(0, static_cast<int>(shell::MessagePanel::kMaxLines) - 1);
  connect(scroll_, &QScrollBar::valueChanged, this, [this](int top) {
    panel_.ScrollTo(top);
    update();
  });
  // Lines may be added from any thread; the repaint is queued to this one.
  panel_.SetOnChange([this] {
    QMetaObject::invokeMethod(
        this, [this] { Follow(); }, Qt::QueuedConnection);
  });
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &PanelWidget::Tick);
  timer->start(1000);
}

PanelWidget::~PanelWidget() {
  // The callback captures `this`, so it must be cleared before the widget is gone; the model is
  // owned elsewhere and may live longer.
  panel_.SetOnChange({});
}

int PanelWidget::VisibleLines() const {
  // A height of 200 and a font 16 high give 196 / 16 = 12 whole lines; a very low panel still
  // counts as 1.
  return std::max(1, (height() - kTopMargin) / fontMetrics().height());
}

void PanelWidget::Follow() {
  // Without the blocker, setValue would come back through valueChanged and ScrollTo as if the user
  // had moved the bar.
  const QSignalBlocker block(scroll_);
  scroll_->setPageStep(VisibleLines());
  scroll_->setValue(panel_.TopLine(VisibleLines()));
  // Screen readers read the panel's lines as its description.
  QStringList text;
  for (const auto& line : panel_.Lines()) text << ToQt(line.text);
  setAccessibleDescription(text.join('\n'));
  update();
}

void PanelWidget::Tick() {
  const ui::LocalTime now = shop_.clock.Now();
  // The timer fires once a second, but the repaint waits for a new hour or minute. Both fields
  // start at -1, so the first tick gets past this test.
  if (now.hour == hour_ && now.minute == minute_) return;
  hour_ = now.hour;
  minute_ = now.minute;
  if (shell::ClockShown(shop_)) update();
}

void PanelWidget::resizeEvent(QResizeEvent*) {
  const int w = scroll_->sizeHint().width();
  scroll_->setGeometry(width() - w, 0, w, height());
  Follow();
}

void PanelWidget::wheelEvent(QWheelEvent* event) {
  // One notch of a common wheel is 120 units, so it moves 120 / 40 = 3 lines, upwards for a
  // positive delta; setValue keeps the result in range.
  scroll_->setValue(scroll_->value() - event->angleDelta().y() / 40);
}

void PanelWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int area = width() - scroll_->width();
  const QPixmap store = StorePicture();
  // Drawn first, with the clock next and the text last, so the lines lie on top.
  p.drawPixmap(area - store.width() - 6, height() - store.height() - 6, store);
  if (shell::ClockShown(shop_)) {
    p.setRenderHint(QPainter::Antialiasing);
    QtCanvas canvas(p, QSize(area, height()), QSize(logicalDpiX(), logicalDpiY()));
    const ui::LocalTime now = shop_.clock.Now();
    shell::DrawAnalogueClock(canvas, {area, height()}, now.hour, now.minute);
    p.setRenderHint(QPainter::Antialiasing, false);
  }
  const auto lines = panel_.Lines();
  const int lineHeight = fontMetrics().height();
  const int visible = VisibleLines();
  const int top = panel_.TopLine(visible);
  const QPixmap bullet = BulletPicture();
  p.setFont(font());
  for (int i = top, row = 0; i < static_cast<int>(lines.size()) && row < visible; ++i, ++row) {
    const shell::PanelLine& line = lines[i];
    const int y = kTopMargin + row * lineHeight;
    if (line.bullet) p.drawPixmap(4, y + (lineHeight - bullet.height()) / 2, bullet);
    p.setPen(line.grey ? QColor(140, 140, 140) : QColor(0, 0, 0));
    p.drawText(QRect(kTextLeft, y, area - kTextLeft, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
               ToQt(line.text));
  }
}

}  // namespace kv::app
