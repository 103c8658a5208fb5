#include "form_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "form_layout.h"
#include "prompt_dialogs.h"
#include "qt_text.h"

namespace kv::app {

namespace {

using ui::FieldKind;

// A window manager's title bar and frame, when the frame cannot be measured yet.
constexpr int kFrameAllowance = 32;

// Kinds that take the whole width of their section, with any label on a line above.
bool Spans(const ui::Field& f) {
  return f.kind == FieldKind::Check || f.kind == FieldKind::ListGrid ||
         f.kind == FieldKind::Drawing || f.kind == FieldKind::MultiLine ||
         f.kind == FieldKind::Calendar || f.label.empty() ||
         (f.kind == FieldKind::Label && f.text.empty());
}

// Kinds whose label sits at their top rather than their middle.
bool TallKind(FieldKind k) {
  return k == FieldKind::Radio || k == FieldKind::ListBox || k == FieldKind::Picture;
}

// Whether the field's label is shown as a label of its own (a check box and a note show it
// themselves).
bool OwnLabel(const ui::Field& f) {
  return !f.label.empty() && f.kind != FieldKind::Check &&
         !(f.kind == FieldKind::Label && f.text.empty());
}

QRect AvailableArea(const QWidget* w) {
  const QScreen* screen = w->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// Puts `w` right of `holder` on its line: into the row that holds it, or into a row made for
// the two in the grid cell it had. False when the holder is in no layout of its parent.
bool PutBeside(QWidget* holder, QWidget* w) {
  QWidget* parent = holder->parentWidget();
  if (!parent) return false;
  QList<QLayout*> layouts = parent->findChildren<QLayout*>();
  if (parent->layout()) layouts.prepend(parent->layout());
  for (QLayout* layout : layouts) {
    const int at = layout->indexOf(holder);
    if (at < 0) continue;
    if (auto* row = qobject_cast<QBoxLayout*>(layout)) {
      row->insertWidget(at + 1, w);
      return true;
    }
    auto* grid = qobject_cast<QGridLayout*>(layout);
    if (!grid) return false;
    int r = 0, c = 0, rows = 1, columns = 1;
    grid->getItemPosition(at, &r, &c, &rows, &columns);
    delete grid->takeAt(at);  // the layout's item only: the holder goes into the pair
    auto* pair = new QHBoxLayout;
    pair->addWidget(holder);
    pair->addWidget(w);
    pair->addStretch(1);
    grid->addLayout(pair, r, c, rows, columns);
    return true;
  }
  return false;
}

}  // namespace

FormDialog::FormDialog(ui::Form& form, QWidget* parent)
    : QDialog(parent),
      form_(form),
      host_{form, {}, [this] { PressDefault(); }, AvailableArea(this).width()} {
  host_.edit = [this](const std::string& id, const std::function<bool(ui::Field&)>& change) {
    if (refreshing_) return;
    ui::Field* f = form_.Find(id);
    if (f && change(*f)) Edited(id);
  };
  setObjectName(ToQt(form.id));
  if (form_.noClose) setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  outer_ = new QVBoxLayout(this);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setFocusPolicy(Qt::NoFocus);
  outer_->addWidget(scroll_, 1);
  Build();
  FocusStart(form_.focus);
  FitToScreen();
}

FormDialog::~FormDialog() {
  // The widgets go first, while the views their connections call still exist.
  for (auto& v : views_)
    if (v.field) v.field->Retire();
  delete scroll_->takeWidget();
}

FormDialog::View* FormDialog::ViewOf(std::string_view id) {
  for (auto& v : views_)
    if (v.field && v.field->id() == id) return &v;
  return nullptr;
}

QWidget* FormDialog::fieldWidget(std::string_view id) const {
  for (const auto& v : views_)
    if (v.field && v.field->id() == id) return v.field->editor();
  return nullptr;
}

QPushButton* FormDialog::button(std::string_view id) const {
  for (const auto& [bid, b] : buttons_)
    if (bid == id) return b;
  return nullptr;
}

bool FormDialog::SameShape() const {
  if (views_.size() != form_.fields.size() || shapeButtons_.size() != form_.buttons.size())
    return false;
  for (std::size_t i = 0; i < views_.size(); ++i)
    if (!views_[i].field || views_[i].field->id() != form_.fields[i].id ||
        !views_[i].field->Fits(form_.fields[i]))
      return false;
  for (std::size_t i = 0; i < shapeButtons_.size(); ++i)
    if (shapeButtons_[i] != form_.buttons[i].id) return false;
  return true;
}

FormDialog::View& FormDialog::MakeView(int index, QWidget* parent) {
  const ui::Field& f = form_.fields[static_cast<std::size_t>(index)];
  View& view = views_[static_cast<std::size_t>(index)];
  view.field = MakeFieldView(host_, f, parent);
  laidOut_.push_back(view.field.get());
  QWidget* editor = view.field->editor();
  editor->setObjectName(ToQt(f.id));
  // Assistive technology names each field by its label, in a table too where only the column
  // heading is shown.
  if (!f.label.empty() && (f.kind != FieldKind::Check || Wrapped(f.label) != ToQt(f.label)))
    editor->setAccessibleName(ToQt(f.label));
  if (OwnLabel(f) && f.column.empty()) {
    view.label = new QLabel(ToQt(f.label), parent);
    view.label->setTextFormat(Qt::PlainText);
    if (f.kind != FieldKind::Label) view.label->setBuddy(editor);
  }
  return view;
}

void FormDialog::AddLines(const PlanPart& part, QGridLayout* grid, QWidget* parent) {
  int row = 0;
  for (const auto& line : part.lines) {
    const ui::Field& first = form_.fields[static_cast<std::size_t>(line.front().field)];
    View& lead = MakeView(line.front().field, parent);
    QWidget* leadHolder = lead.field->holder();
    const Qt::Alignment labelAlign =
        Qt::AlignLeft | (TallKind(first.kind) ? Qt::AlignTop : Qt::AlignVCenter);
    const bool spans = Spans(first);
    if (spans && lead.label) grid->addWidget(lead.label, row++, 0, 1, 2);
    QHBoxLayout* beside = nullptr;
    if (line.size() > 1) {
      beside = new QHBoxLayout;
      beside->addWidget(leadHolder);
    }
    if (!spans) {
      grid->addWidget(lead.label, row, 0, labelAlign);
      if (beside)
        grid->addLayout(beside, row, 1);
      else
        grid->addWidget(leadHolder, row, 1,
                        lead.field->editor()->maximumWidth() < QWIDGETSIZE_MAX
                            ? Qt::AlignLeft | Qt::AlignVCenter
                            : Qt::Alignment());
    } else if (beside) {
      grid->addLayout(beside, row, 0, 1, 2);
    } else {
      grid->addWidget(leadHolder, row, 0, 1, 2);
    }
    for (std::size_t i = 1; i < line.size(); ++i) {
      View& next = MakeView(line[i].field, parent);
      beside->addSpacing(6);
      if (next.label) beside->addWidget(next.label);
      beside->addWidget(next.field->holder());
    }
    if (beside) beside->addStretch(1);
    ++row;
  }
  grid->setColumnStretch(1, 1);
}

void FormDialog::AddTable(const PlanPart& part, QGridLayout* grid, QWidget* parent) {
  // Blank headings (a table its box names) take no line.
  int row = 0;
  for (std::size_t c = 0; c < part.headings.size(); ++c) {
    if (ToQt(part.headings[c]).trimmed().isEmpty()) continue;
    auto* heading = new QLabel(ToQt(part.headings[c]), parent);
    heading->setTextFormat(Qt::PlainText);
    grid->addWidget(heading, 0, static_cast<int>(c), Qt::AlignLeft | Qt::AlignBottom);
    row = 1;
  }
  for (const auto& line : part.lines) {
    for (const PlanCell& cell : line) {
      View& view = MakeView(cell.field, parent);
      grid->addWidget(view.field->holder(), row, cell.column, Qt::AlignLeft | Qt::AlignVCenter);
    }
    ++row;
  }
  grid->setColumnStretch(static_cast<int>(part.headings.size()), 1);
}

QWidget* FormDialog::MakeSection(const PlanSection& section, QWidget* parent) {
  QWidget* box =
      section.group.empty() ? new QWidget(parent) : new QGroupBox(ToQt(section.group), parent);
  auto* inner = new QVBoxLayout(box);
  if (section.group.empty()) inner->setContentsMargins(0, 0, 0, 0);
  for (const PlanPart& part : section.parts) {
    auto* grid = new QGridLayout;
    inner->addLayout(grid);
    if (part.table)
      AddTable(part, grid, box);
    else
      AddLines(part, grid, box);
  }
  return box;
}

void FormDialog::Build() {
  // The keyboard stays in the field it was in when the form changes shape.
  std::string focused;
  for (const auto& v : views_)
    if (v.field && v.field->editor()->isAncestorOf(QApplication::focusWidget()))
      focused = v.field->id();
  for (const auto& v : views_)
    if (v.field && v.field->editor() == QApplication::focusWidget()) focused = v.field->id();
  if (QWidget* old = scroll_->takeWidget()) {
    // The widget whose signal got us here may be inside: let it go after the signal returns,
    // and keep its views (which its connections call) until then, deaf to it.
    for (auto& v : views_)
      if (v.field) v.field->Retire();
    auto retired = std::make_shared<std::vector<View>>(std::move(views_));
    connect(old, &QObject::destroyed, old, [retired] {});
    old->hide();
    old->deleteLater();
  }
  if (buttonBar_) {
    buttonBar_->hide();
    buttonBar_->deleteLater();
  }
  views_.clear();
  views_.resize(form_.fields.size());
  laidOut_.clear();
  buttons_.clear();
  shapeButtons_.clear();

  content_ = new QWidget;
  auto* whole = new QHBoxLayout(content_);
  whole->setContentsMargins(0, 0, 0, 0);
  auto* bands = new QVBoxLayout;
  whole->addLayout(bands, 1);

  PlanMetrics metrics;
  {
    QLineEdit probe;
    probe.ensurePolished();
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    metrics.line = probe.sizeHint().height() + (spacing > 0 ? spacing : 6);
    metrics.caption = fontMetrics().height() + 18;
    QPushButton button("OK");
    metrics.available =
        AvailableArea(this).height() - kFrameAllowance - button.sizeHint().height() - 40;
  }
  for (const PlanBand& band : PlanForm(form_, metrics)) {
    auto* columns = new QHBoxLayout;
    bands->addLayout(columns);
    for (const PlanColumn& column : band.columns) {
      auto* stack = new QVBoxLayout;
      columns->addLayout(stack, 1);
      for (const PlanSection& section : column.sections)
        stack->addWidget(MakeSection(section, content_));
      stack->addStretch(1);
    }
  }
  bands->addStretch(1);

  // Digit keys (with "C" and "CE") form a keypad beside the fields; the others a row below.
  static const std::map<std::string, std::pair<int, int>> keypad = {
      {"7", {0, 0}}, {"8", {0, 1}}, {"9", {0, 2}}, {"4", {1, 0}}, {"5", {1, 1}}, {"6", {1, 2}},
      {"1", {2, 0}}, {"2", {2, 1}}, {"3", {2, 2}}, {"C", {3, 0}}, {"0", {3, 1}}, {"CE", {3, 2}}};
  int keys = 0;
  for (const auto& b : form_.buttons) keys += keypad.count(b.text) ? 1 : 0;
  QGridLayout* pad = nullptr;
  if (keys >= 10) {
    pad = new QGridLayout;
    auto* padColumn = new QVBoxLayout;
    padColumn->addLayout(pad);
    padColumn->addStretch(1);
    whole->addLayout(padColumn);
  }
  buttonBar_ = new QWidget(this);
  auto* buttonRows = new QVBoxLayout(buttonBar_);
  buttonRows->setContentsMargins(0, 0, 0, 0);
  std::vector<QPushButton*> rowButtons;
  // Enter presses the default button, or the button the keyboard is on. A form without a
  // default keeps Enter from pressing its first button.
  const bool hasDefault = std::any_of(form_.buttons.begin(), form_.buttons.end(),
                                      [](const ui::Button& b) { return b.isDefault; });
  for (const auto& b : form_.buttons) {
    auto key = keypad.find(b.text);
    const bool onPad = pad && key != keypad.end();
    auto* pb = new QPushButton(ToQt(b.text), onPad ? content_ : buttonBar_);
    pb->setObjectName(ToQt(b.id));
    pb->setAutoDefault(hasDefault && !onPad);
    const std::string id = b.id;
    connect(pb, &QPushButton::clicked, this, [this, id] { Press(id); });
    View* beside = b.beside.empty() ? nullptr : ViewOf(b.beside);
    if (onPad) {
      pb->setFixedSize(44, 36);
      pad->addWidget(pb, key->second.first, key->second.second);
    } else if (!beside || !beside->field || !PutBeside(beside->field->holder(), pb)) {
      rowButtons.push_back(pb);
    }
    buttons_.emplace_back(b.id, pb);
    shapeButtons_.push_back(b.id);
  }
  // The buttons wrap onto further rows rather than widen the window past the screen.
  const int barWidth = AvailableArea(this).width() - 2 * kFrameAllowance;
  QHBoxLayout* row = nullptr;
  int used = 0;
  for (QPushButton* pb : rowButtons) {
    const int w = pb->sizeHint().width() + buttonRows->spacing();
    if (!row || used + w > barWidth) {
      row = new QHBoxLayout;
      row->addStretch(1);
      buttonRows->addLayout(row);
      used = 0;
    }
    row->addWidget(pb);
    used += w;
  }
  scroll_->setWidget(content_);
  outer_->addWidget(buttonBar_);
  Refresh();
  ChainTabs();
  if (!focused.empty()) FocusStart(focused);
}

void FormDialog::ChainTabs() {
  std::vector<QWidget*> chain;
  for (FieldView* v : laidOut_)
    for (QWidget* w : v->TabStops()) chain.push_back(w);
  for (const auto& [id, b] : buttons_) chain.push_back(b);
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void FormDialog::RefreshLabel(View& v, const ui::Field& f) {
  if (!v.label) return;
  if (v.label->text() != ToQt(f.label) && f.kind != FieldKind::Label)
    v.label->setText(ToQt(f.label));
  v.label->setEnabled(f.enabled);
  v.label->setHidden(!f.visible);
}

void FormDialog::Refresh() {
  refreshing_ = true;
  setWindowTitle(ToQt(form_.caption));
  for (auto& v : views_)
    if (const ui::Field* f = v.field ? form_.Find(v.field->id()) : nullptr) {
      v.field->Refresh(*f);
      RefreshLabel(v, *f);
    }
  for (const auto& b : form_.buttons) {
    QPushButton* pb = button(b.id);
    if (!pb) continue;
    pb->setText(ToQt(b.text));
    pb->setVisible(b.visible);
    pb->setEnabled(b.enabled);
    pb->setDefault(b.isDefault);
  }
  refreshing_ = false;
  // A form whose content grew or shrank (the next tip, a longer record) is fitted again.
  if (!fitted_.isEmpty() && ContentSize() != fitted_) FitToScreen();
}

QSize FormDialog::ContentSize() {
  // Let changed texts reach the layouts above them before they are measured.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QSize want = content_->sizeHint();
  if (content_->hasHeightForWidth())
    want.setHeight(std::max(want.height(), content_->heightForWidth(want.width())));
  return want;
}

void FormDialog::FitToScreen() {
  const QRect area = AvailableArea(this);
  int frameWidth = 0, frameHeight = kFrameAllowance;
  if (isVisible() && frameGeometry().height() > geometry().height()) {
    frameWidth = frameGeometry().width() - geometry().width();
    frameHeight = frameGeometry().height() - geometry().height();
  }
  const QSize want = ContentSize();
  const QSize bar = buttonBar_->sizeHint();
  const QMargins m = outer_->contentsMargins();
  const int barHeight = bar.height() + outer_->spacing();
  const int maxWidth = area.width() - frameWidth;
  const int maxHeight = area.height() - frameHeight;
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  int width = std::max(want.width(), bar.width()) + m.left() + m.right();
  int height = want.height() + barHeight + m.top() + m.bottom();
  if (height > maxHeight) {
    height = maxHeight;
    width += scrollBar;
  }
  if (width > maxWidth) {
    width = maxWidth;
    height = std::min(height + scrollBar, maxHeight);
  }
  fitted_ = want;
  resize(width, height);
  if (isVisible()) {
    // Keep the whole window, title bar and buttons included, on the screen.
    QRect frame = frameGeometry();
    frame.moveLeft(std::clamp(frame.left(), area.left(), area.right() - frame.width() + 1));
    frame.moveTop(std::clamp(frame.top(), area.top(), area.bottom() - frame.height() + 1));
    if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
  }
}

void FormDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitToScreen();
  if (!shown_) {
    // Typing goes to the form at once: Qt gives a shown dialog's focus to its first button.
    shown_ = true;
    FocusStart(form_.focus);
  }
  // An action the form asks for as it opens runs once the form is on screen.
  if (form_.actionDue) QTimer::singleShot(0, this, &FormDialog::RunDueAction);
}

void FormDialog::RunDueAction() {
  if (!form_.actionDue || !isVisible()) return;
  const bool close = form_.RunDueAction();
  pressed_.clear();
  if (close) return done(QDialog::Accepted);
  ShowChanges();
  FollowFocus();
  // An action due again runs once its result is on screen.
  if (form_.actionDue) QTimer::singleShot(0, this, &FormDialog::RunDueAction);
}

void FormDialog::ShowChanges() {
  if (!SameShape())
    Build();
  else
    Refresh();
}

void FormDialog::FocusStart(std::string_view id) {
  if (View* v = ViewOf(id)) {
    const ui::Field* f = form_.Find(id);
    if (f && ui::TakesFocus(*f) && v->field->editor()->isEnabled()) return v->field->Focus();
  }
  if (QPushButton* b = button(id); b && b->isEnabled() && b->isVisibleTo(this))
    return b->setFocus(Qt::OtherFocusReason);
  if (const ui::Field* start = ui::StartField(form_))
    if (View* v = ViewOf(start->id)) v->field->Focus();
}

void FormDialog::PressDefault() {
  for (const auto& b : form_.buttons)
    if (b.isDefault && b.visible && b.enabled) return Press(b.id);
}

void FormDialog::Edited(const std::string& id) {
  ui::Field* f = form_.Find(id);
  if (f && form_.onEdit) form_.onEdit(form_, *f);
  ShowChanges();
}

void FormDialog::Press(const std::string& id) {
  if (!form_.FindButton(id)) return;
  const bool close = form_.Press(id);
  if (close) {
    pressed_ = id;
    done(QDialog::Accepted);
    return;
  }
  ShowChanges();
  FollowFocus();
  if (form_.actionDue) QTimer::singleShot(0, this, &FormDialog::RunDueAction);
}

void FormDialog::FollowFocus() {
  if (View* v = ViewOf(form_.focus); v && v->field->editor()->isEnabled())
    v->field->Focus();
  else if (QPushButton* b = button(form_.focus); b && b->isEnabled())
    b->setFocus(Qt::OtherFocusReason);
}

void FormDialog::reject() {
  if (form_.noClose) return;  // only its own buttons close it
  for (const auto& b : form_.buttons)
    if ((b.id == "cancel" || b.text == "Cancel") && b.visible && b.enabled) return Press(b.id);
  pressed_.clear();
  QDialog::reject();
}

}  // namespace kv::app
