#include "form_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "field_rows_model.h"
#include "form_layout.h"
#include "pictures.h"
#include "prompt_dialogs.h"
#include "qt_canvas.h"
#include "qt_text.h"

namespace kv::app {

namespace {

using ui::FieldKind;

constexpr int kGridRows = 13;
constexpr int kGridColumns = 4;
constexpr int kPictureSide = 164;
// A display field without a width hint shows this much of its text at least; its column may
// give it more.
constexpr int kDisplayChars = 20;
// A window manager's title bar and frame, when the frame cannot be measured yet.
constexpr int kFrameAllowance = 32;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A drawing area painted through the field's Canvas callback.
class DrawingArea : public QWidget {
 public:
  DrawingArea(ui::Form& form, std::string id, QWidget* parent)
      : QWidget(parent), form_(form), id_(std::move(id)) {
    setMinimumSize(400, 260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const ui::Field* field = form_.Find(id_);
    if (!field || !field->paint) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QtCanvas canvas(painter, size(), QSize(logicalDpiX(), logicalDpiY()));
    field->paint(canvas);
  }

 private:
  ui::Form& form_;
  std::string id_;
};

// Digits with an optional sign and point, as number entries accept them.
QValidator* NumberValidator(QObject* parent) {
  return new QRegularExpressionValidator(QRegularExpression(R"([-+]?[0-9]*[.]?[0-9]*)"), parent);
}

bool IsComboKind(FieldKind k) {
  return k == FieldKind::DropDown || k == FieldKind::Day || k == FieldKind::Month ||
         k == FieldKind::Year;
}

bool IsEntryKind(FieldKind k) {
  return k == FieldKind::Text || k == FieldKind::Number;
}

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

// The entries a list shows.
std::vector<std::string> ChoicesOf(const ui::Field& f) {
  std::vector<std::string> out;
  if (f.kind == FieldKind::Day)
    for (int d = 1; d <= 31; ++d) out.push_back(std::to_string(d));
  else if (f.kind == FieldKind::Month)
    out.assign(std::begin(kMonths), std::end(kMonths));
  else
    out = f.choices;
  return out;
}

// Day and month lists hold the day or month itself; the others a position.
int IndexOfChoice(const ui::Field& f) {
  if (f.kind == FieldKind::Day || f.kind == FieldKind::Month) return f.choice - 1;
  return f.choice;
}
int ChoiceOfIndex(const ui::Field& f, int index) {
  if (f.kind == FieldKind::Day || f.kind == FieldKind::Month) return index < 0 ? -1 : index + 1;
  return index;
}

void SetRequired(QWidget* w, bool required) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base,
             required ? QColor(255, 255, 128) : QApplication::palette().color(QPalette::Base));
  w->setPalette(p);
}

// The longest of a list's lines, in characters.
int LongestChoice(const std::vector<std::string>& choices) {
  qsizetype longest = 0;
  for (const auto& c : choices) longest = std::max(longest, ToQt(c).size());
  return static_cast<int>(longest);
}

// A check box's label broken into lines of at most about `width` characters at blanks, so a long
// option does not widen its form past the screen.
QString Wrapped(const std::string& text, int width = 90) {
  QString out;
  int lineLength = 0;
  for (const QString& word : ToQt(text).split(QLatin1Char(' '))) {
    if (lineLength > 0 && lineLength + 1 + word.size() > width) {
      out += QLatin1Char('\n');
      lineLength = 0;
    } else if (lineLength > 0) {
      out += QLatin1Char(' ');
      ++lineLength;
    }
    out += word;
    lineLength += static_cast<int>(word.size());
  }
  return out;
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

FormDialog::FormDialog(ui::Form& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(ToQt(form.id));
  if (form_.noClose) setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  outer_ = new QVBoxLayout(this);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  outer_->addWidget(scroll_, 1);
  Build();
  View* target = ViewOf(form_.focus);
  if (!target || !target->editor) {
    // Left to itself Qt focuses the first radio button of a group, not the one ticked.
    for (auto& v : views_) {
      const ui::Field* f = form_.Find(v.id);
      if (!f || !f->visible || !f->enabled || !v.editor) continue;
      if (v.radios) target = &v;
      if (v.radios || v.editor->focusPolicy() != Qt::NoFocus) break;
    }
  }
  if (target && target->editor) FocusField(*target);
  FitToScreen();
}

FormDialog::View* FormDialog::ViewOf(std::string_view id) {
  for (auto& v : views_)
    if (v.id == id) return &v;
  return nullptr;
}

QWidget* FormDialog::fieldWidget(std::string_view id) const {
  for (const auto& v : views_)
    if (v.id == id) return v.editor;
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
    if (views_[i].id != form_.fields[i].id || views_[i].kind != form_.fields[i].kind ||
        (views_[i].kind == FieldKind::Radio && views_[i].choices != form_.fields[i].choices))
      return false;
  for (std::size_t i = 0; i < shapeButtons_.size(); ++i)
    if (shapeButtons_[i] != form_.buttons[i].id) return false;
  return true;
}

QWidget* FormDialog::MakeEditor(View& view, const ui::Field& f, QWidget* parent) {
  switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Number: {
      auto* e = new QLineEdit(parent);
      if (f.limit > 0) e->setMaxLength(f.limit);
      if (f.digitsOnly)
        e->setValidator(new DigitsValidator(e));
      else if (f.kind == FieldKind::Number)
        e->setValidator(NumberValidator(e));
      else if (f.upperCase)
        e->setValidator(view.capitals = new UpperCaseValidator(e));
      if (f.masked) e->setEchoMode(QLineEdit::Password);
      return e;
    }
    case FieldKind::MultiLine: {
      auto* e = new QPlainTextEdit(parent);
      e->setTabChangesFocus(true);
      e->setMinimumHeight(80);
      return e;
    }
    case FieldKind::Check:
      return new QCheckBox(Wrapped(f.label), parent);
    case FieldKind::Radio: {
      auto* box = new QWidget(parent);
      auto* layout = new QVBoxLayout(box);
      layout->setContentsMargins(0, 0, 0, 0);
      view.radios = new QButtonGroup(box);
      int i = 0;
      for (const auto& c : f.choices) {
        auto* r = new QRadioButton(ToQt(c), box);
        view.radios->addButton(r, i++);
        layout->addWidget(r);
      }
      view.choices = f.choices;
      return box;
    }
    case FieldKind::DropDown:
    case FieldKind::Day:
    case FieldKind::Month:
    case FieldKind::Year:
      return new QComboBox(parent);
    case FieldKind::ListBox: {
      auto* list = new QListView(parent);
      list->setUniformItemSizes(true);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setEditTriggers(QAbstractItemView::NoEditTriggers);
      list->setModel(new FieldRowsModel([this, id = f.id] { return form_.Find(id); }, list));
      list->setMinimumHeight(100);
      return list;
    }
    case FieldKind::Slider: {
      // The slider, with the captions of its two ends under them.
      auto* holder = new QWidget(parent);
      auto* grid = new QGridLayout(holder);
      grid->setContentsMargins(0, 0, 0, 0);
      grid->setVerticalSpacing(0);
      auto* s = new QSlider(Qt::Horizontal, holder);
      s->setTickPosition(QSlider::TicksBelow);
      s->setMinimumWidth(240);
      grid->addWidget(s, 0, 0, 1, 2);
      if (f.choices.size() >= 2) {
        grid->addWidget(new QLabel(ToQt(f.choices.front()), holder), 1, 0, Qt::AlignLeft);
        grid->addWidget(new QLabel(ToQt(f.choices.back()), holder), 1, 1, Qt::AlignRight);
      }
      view.holder = holder;
      return s;
    }
    case FieldKind::Picture: {
      auto* p = new QLabel(parent);
      p->setFixedSize(kPictureSide, kPictureSide);
      p->setFrameShape(QFrame::StyledPanel);
      p->setAlignment(Qt::AlignCenter);
      return p;
    }
    case FieldKind::Calendar:
      return new QCalendarWidget(parent);
    case FieldKind::ListGrid: {
      auto* t = new QTableWidget(kGridRows, kGridColumns, parent);
      t->setEditTriggers(QAbstractItemView::NoEditTriggers);
      t->setSelectionBehavior(QAbstractItemView::SelectRows);
      t->setSelectionMode(QAbstractItemView::SingleSelection);
      t->horizontalHeader()->setVisible(false);
      t->horizontalHeader()->setStretchLastSection(true);
      t->verticalHeader()->setVisible(false);
      t->setMinimumSize(560, t->verticalHeader()->defaultSectionSize() * kGridRows + 4);
      return t;
    }
    case FieldKind::Drawing:
      return new DrawingArea(form_, f.id, parent);
    case FieldKind::Label: {
      auto* l = new QLabel(parent);
      l->setWordWrap(true);
      l->setTextFormat(Qt::PlainText);
      return l;
    }
  }
  return new QWidget(parent);
}

FormDialog::View& FormDialog::MakeView(int index, QWidget* parent) {
  const ui::Field& f = form_.fields[static_cast<std::size_t>(index)];
  View& view = views_[static_cast<std::size_t>(index)];
  view.id = f.id;
  view.kind = f.kind;
  view.editor = MakeEditor(view, f, parent);
  if (!view.holder) view.holder = view.editor;
  view.editor->setObjectName(ToQt(f.id));
  // Assistive technology names each field by its label, in a table too where only the column
  // heading is shown.
  if (!f.label.empty() && (f.kind != FieldKind::Check || Wrapped(f.label) != ToQt(f.label)))
    view.editor->setAccessibleName(ToQt(f.label));
  if (OwnLabel(f) && f.column.empty()) {
    view.label = new QLabel(ToQt(f.label), parent);
    view.label->setTextFormat(Qt::PlainText);
    if (f.kind != FieldKind::Label) view.label->setBuddy(view.editor);
  }
  return view;
}

void FormDialog::AddLines(const PlanPart& part, QGridLayout* grid, QWidget* parent) {
  int row = 0;
  for (const auto& line : part.lines) {
    const ui::Field& first = form_.fields[static_cast<std::size_t>(line.front().field)];
    View& lead = MakeView(line.front().field, parent);
    const Qt::Alignment labelAlign =
        Qt::AlignLeft | (TallKind(first.kind) ? Qt::AlignTop : Qt::AlignVCenter);
    const bool spans = Spans(first);
    if (spans && lead.label) grid->addWidget(lead.label, row++, 0, 1, 2);
    QHBoxLayout* beside = nullptr;
    if (line.size() > 1) {
      beside = new QHBoxLayout;
      beside->addWidget(lead.holder);
    }
    if (!spans) {
      grid->addWidget(lead.label, row, 0, labelAlign);
      if (beside)
        grid->addLayout(beside, row, 1);
      else
        grid->addWidget(lead.holder, row, 1,
                        lead.editor->maximumWidth() < QWIDGETSIZE_MAX
                            ? Qt::AlignLeft | Qt::AlignVCenter
                            : Qt::Alignment());
    } else if (beside) {
      grid->addLayout(beside, row, 0, 1, 2);
    } else {
      grid->addWidget(lead.holder, row, 0, 1, 2);
    }
    for (std::size_t i = 1; i < line.size(); ++i) {
      View& next = MakeView(line[i].field, parent);
      beside->addSpacing(6);
      if (next.label) beside->addWidget(next.label);
      beside->addWidget(next.holder);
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
      grid->addWidget(view.holder, row, cell.column, Qt::AlignLeft | Qt::AlignVCenter);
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

void FormDialog::Connect(View& view) {
  const std::string id = view.id;
  QWidget* w = view.editor;
  auto field = [this, id]() { return form_.Find(id); };
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    connect(e, &QLineEdit::textEdited, this, [this, id, field](const QString& text) {
      if (refreshing_ || !field()) return;
      field()->text = ui::ApplyTypingRules(*field(), FromQt(text));
      Edited(id);
    });
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    connect(e, &QPlainTextEdit::textChanged, this, [this, id, field, e] {
      if (refreshing_ || !field()) return;
      const std::string typed = FromQt(e->toPlainText());
      field()->text = ui::ApplyTypingRules(*field(), typed);
      if (field()->text != typed) {
        // Capitals and the limit apply while typing: put the rule's text back in place.
        QSignalBlocker block(e);
        const int pos = e->textCursor().position();
        e->setPlainText(ToQt(field()->text));
        QTextCursor c = e->textCursor();
        c.setPosition(std::min(pos, static_cast<int>(e->toPlainText().size())));
        e->setTextCursor(c);
      }
      Edited(id);
    });
  } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
    connect(c, &QCheckBox::toggled, this, [this, id, field](bool on) {
      if (refreshing_ || !field()) return;
      field()->checked = on;
      Edited(id);
    });
  } else if (view.radios) {
    connect(view.radios, &QButtonGroup::idToggled, this, [this, id, field](int index, bool on) {
      if (refreshing_ || !on || !field()) return;
      field()->choice = index;
      Edited(id);
    });
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    // A read-only list opens and scrolls for reading; what it holds stays as the form says.
    connect(c, &QComboBox::currentIndexChanged, this, [this, id, field](int index) {
      if (refreshing_ || !field() || field()->readOnly) return;
      field()->choice = ChoiceOfIndex(*field(), index);
      Edited(id);
    });
  } else if (auto* l = qobject_cast<QListView*>(w)) {
    connect(l->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, id, field](const QModelIndex& current) {
              if (refreshing_ || !field() || field()->readOnly) return;
              field()->choice = current.isValid() ? current.row() : -1;
              Edited(id);
            });
    connect(l, &QListView::doubleClicked, this, [this, field] {
      if (!field() || field()->readOnly) return;
      for (const auto& b : form_.buttons)
        if (b.isDefault && b.visible && b.enabled) return Press(b.id);
    });
  } else if (auto* s = qobject_cast<QSlider*>(w)) {
    connect(s, &QSlider::valueChanged, this, [this, id, field](int value) {
      if (refreshing_ || !field()) return;
      field()->choice = value;
      Edited(id);
    });
  } else if (auto* cal = qobject_cast<QCalendarWidget*>(w)) {
    connect(cal, &QCalendarWidget::selectionChanged, this, [this, id, field, cal] {
      if (refreshing_ || !field()) return;
      field()->text = FromQt(cal->selectedDate().toString("dd/MM/yyyy"));
      Edited(id);
    });
  } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
    connect(t, &QTableWidget::currentCellChanged, this, [this, id, field](int row, int, int, int) {
      if (refreshing_ || !field()) return;
      field()->choice = row;
      Edited(id);
    });
  }
}

void FormDialog::Build() {
  if (QWidget* old = scroll_->takeWidget()) {
    // The widget whose signal got us here may be inside: let it go after the signal returns.
    old->hide();
    old->deleteLater();
  }
  if (buttonBar_) {
    buttonBar_->hide();
    buttonBar_->deleteLater();
  }
  views_.clear();
  views_.resize(form_.fields.size());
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
  for (auto& v : views_) Connect(v);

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
  for (const auto& b : form_.buttons) {
    auto key = keypad.find(b.text);
    const bool onPad = pad && key != keypad.end();
    auto* pb = new QPushButton(ToQt(b.text), onPad ? content_ : buttonBar_);
    pb->setObjectName(ToQt(b.id));
    pb->setAutoDefault(false);
    const std::string id = b.id;
    connect(pb, &QPushButton::clicked, this, [this, id] { Press(id); });
    View* beside = b.beside.empty() ? nullptr : ViewOf(b.beside);
    if (onPad) {
      pb->setFixedSize(44, 36);
      pad->addWidget(pb, key->second.first, key->second.second);
    } else if (!beside || !beside->holder || !PutBeside(beside->holder, pb)) {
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
}

void FormDialog::SizeEntry(View& v, const ui::Field& f) {
  if (IsEntryKind(f.kind)) {
    auto* e = static_cast<QLineEdit*>(v.editor);
    if (f.limit > 0 && f.width == 0 && !f.readOnly) {
      // An entry for a few characters stays that narrow; the layout may not squeeze it.
      e->setFixedWidth(EntryWidthFor(e, std::min(f.limit, ui::kWidestEntry)));
      return;
    }
    int chars = f.width > 0 ? f.width : f.limit;
    if (f.readOnly && chars == 0)
      chars = std::clamp(static_cast<int>(ToQt(f.text).size()) + 1, 6, kDisplayChars);
    chars = std::min(chars, ui::kWidestEntry);
    if (chars > 0) e->setMinimumWidth(std::max(e->minimumWidth(), EntryWidthFor(e, chars)));
  } else if (IsComboKind(f.kind)) {
    auto* c = static_cast<QComboBox*>(v.editor);
    if (!f.readOnly && f.width == 0) {
      c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      return;
    }
    // A long read-only line is shown in part; its list opens wide enough to read it whole.
    const int longest = LongestChoice(v.choices);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(std::clamp(f.width > 0 ? f.width : longest, 4, ui::kWidestEntry));
    const int wide = c->fontMetrics().horizontalAdvance(QString(longest, QLatin1Char('X'))) + 32;
    c->view()->setMinimumWidth(std::min(wide, AvailableArea(this).width() - 20));
  }
}

void FormDialog::RefreshField(View& v, const ui::Field& f) {
  QWidget* w = v.editor;
  const QString text = ToQt(f.text);
  switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Number: {
      auto* e = static_cast<QLineEdit*>(w);
      const bool changed = e->text() != text;
      if (changed) {
        // The form's text is shown as it is; only typing turns to capitals.
        if (v.capitals) v.capitals->Accept(text);
        e->setText(text);
      }
      e->setReadOnly(f.readOnly);
      // Setting the limit puts the text again, with the cursor at its end: only when it changes.
      if (const int limit = f.limit > 0 ? f.limit : 32767; e->maxLength() != limit)
        e->setMaxLength(limit);
      // A display that cannot show all of its text shows its start.
      if (changed && f.readOnly) e->setCursorPosition(0);
      break;
    }
    case FieldKind::MultiLine: {
      auto* e = static_cast<QPlainTextEdit*>(w);
      if (e->toPlainText() != text) e->setPlainText(text);
      e->setReadOnly(f.readOnly);
      break;
    }
    case FieldKind::Check: {
      auto* c = static_cast<QCheckBox*>(w);
      c->setText(Wrapped(f.label));
      c->setChecked(f.checked);
      break;
    }
    case FieldKind::Radio: {
      v.radios->setExclusive(false);
      for (auto* b : v.radios->buttons()) b->setChecked(v.radios->id(b) == f.choice);
      v.radios->setExclusive(true);
      break;
    }
    case FieldKind::DropDown:
    case FieldKind::Day:
    case FieldKind::Month:
    case FieldKind::Year: {
      auto* c = static_cast<QComboBox*>(w);
      const auto choices = ChoicesOf(f);
      if (choices != v.choices || c->count() != static_cast<int>(choices.size())) {
        c->clear();
        for (const auto& s : choices) c->addItem(ToQt(s));
        v.choices = choices;
      }
      c->setCurrentIndex(IndexOfChoice(f) < c->count() ? IndexOfChoice(f) : -1);
      break;
    }
    case FieldKind::ListBox: {
      auto* l = static_cast<QListView*>(w);
      auto* rows = static_cast<FieldRowsModel*>(l->model());
      rows->Reload();
      const QModelIndex current = rows->index(f.choice, 0);  // invalid for -1 or past the end
      l->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
      if (current.isValid()) l->scrollTo(current);
      break;
    }
    case FieldKind::Slider: {
      auto* s = static_cast<QSlider*>(w);
      s->setRange(f.minimum, f.maximum);
      s->setTickInterval(std::max(1, (f.maximum - f.minimum) / 10));
      s->setValue(f.choice);
      break;
    }
    case FieldKind::Picture: {
      auto* p = static_cast<QLabel*>(w);
      if (v.shown != f.text) {
        QPixmap pixmap;
        if (f.text == ui::kLogoPicture)
          pixmap = LogoPicture();
        else if (!f.text.empty())
          pixmap.load(text);
        if (!pixmap.isNull())
          p->setPixmap(pixmap.scaled(p->size() - QSize(4, 4), Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation));
        else
          p->setPixmap(QPixmap());
        v.shown = f.text;
      }
      break;
    }
    case FieldKind::Calendar: {
      auto* c = static_cast<QCalendarWidget*>(w);
      const QDate date = QDate::fromString(text, "dd/MM/yyyy");
      if (date.isValid() && c->selectedDate() != date) c->setSelectedDate(date);
      break;
    }
    case FieldKind::ListGrid: {
      auto* t = static_cast<QTableWidget*>(w);
      const int rows = std::max<int>(kGridRows, static_cast<int>(f.grid.size()));
      t->setRowCount(rows);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
          const QString cell = r < static_cast<int>(f.grid.size()) ? ToQt(f.grid[r][c]) : QString();
          QTableWidgetItem* item = t->item(r, c);
          if (!item)
            t->setItem(r, c, new QTableWidgetItem(cell));
          else if (item->text() != cell)
            item->setText(cell);
        }
      t->resizeColumnsToContents();
      if (f.choice >= 0 && f.choice < rows)
        t->setCurrentCell(f.choice, 0);
      else
        t->clearSelection();
      break;
    }
    case FieldKind::Drawing:
      w->update();
      break;
    case FieldKind::Label:
      static_cast<QLabel*>(w)->setText(f.text.empty() && !v.label ? ToQt(f.label) : text);
      break;
  }
  SizeEntry(v, f);
  // Read-only lists and pictures stay open to reading (a disabled picture is drawn grey);
  // other read-only choices are shown disabled.
  const bool readable = IsEntryKind(f.kind) || IsComboKind(f.kind) ||
                        f.kind == FieldKind::MultiLine || f.kind == FieldKind::ListGrid ||
                        f.kind == FieldKind::ListBox || f.kind == FieldKind::Picture;
  w->setEnabled(f.enabled && (!f.readOnly || readable));
  if (v.label) {
    if (v.label->text() != ToQt(f.label) && f.kind != FieldKind::Label)
      v.label->setText(ToQt(f.label));
    v.label->setEnabled(f.enabled);
    v.label->setHidden(!f.visible);
  }
  if (IsEntryKind(f.kind) || f.kind == FieldKind::MultiLine || IsComboKind(f.kind) ||
      f.kind == FieldKind::ListBox)
    SetRequired(w, f.required);
  v.holder->setHidden(!f.visible);
}

void FormDialog::Refresh() {
  refreshing_ = true;
  setWindowTitle(ToQt(form_.caption));
  for (auto& v : views_)
    if (const ui::Field* f = form_.Find(v.id)) RefreshField(v, *f);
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
  if (form_.actionDue) QTimer::singleShot(0, this, &FormDialog::RunDueAction);
}

void FormDialog::RunDueAction() {
  if (!form_.actionDue || !isVisible()) return;
  const bool close = form_.RunDueAction();
  pressed_.clear();
  if (close) return done(QDialog::Accepted);
  ShowChanges();
  // An action due again runs once its result is on screen.
  if (form_.actionDue) QTimer::singleShot(0, this, &FormDialog::RunDueAction);
}

void FormDialog::ShowChanges() {
  if (!SameShape())
    Build();
  else
    Refresh();
}

void FormDialog::FocusField(View& v) {
  if (v.radios) {
    // The ticked choice takes the focus, so the arrow keys move on from it.
    QAbstractButton* ticked = v.radios->checkedButton();
    if (!ticked && !v.radios->buttons().isEmpty()) ticked = v.radios->buttons().front();
    if (ticked) ticked->setFocus();
    return;
  }
  v.editor->setFocus();
}

void FormDialog::Edited(const std::string& id) {
  ui::Field* f = form_.Find(id);
  if (f && form_.onEdit) form_.onEdit(form_, *f);
  if (!SameShape())
    Build();
  else
    Refresh();
}

void FormDialog::Press(const std::string& id) {
  if (!form_.FindButton(id)) return;
  const bool close = form_.Press(id);
  if (close) {
    pressed_ = id;
    done(QDialog::Accepted);
    return;
  }
  if (!SameShape())
    Build();
  else
    Refresh();
  if (View* v = ViewOf(form_.focus); v && v->editor && v->editor->isEnabled()) FocusField(*v);
  if (form_.actionDue) QTimer::singleShot(0, this, &FormDialog::RunDueAction);
}

void FormDialog::reject() {
  if (form_.noClose) return;  // only its own buttons close it
  for (const auto& b : form_.buttons)
    if ((b.id == "cancel" || b.text == "Cancel") && b.visible && b.enabled) return Press(b.id);
  pressed_.clear();
  QDialog::reject();
}

}  // namespace kv::app
