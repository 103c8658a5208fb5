#include "form_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include "prompt_dialogs.h"
#include "qt_canvas.h"
#include "qt_text.h"

namespace kv::app {

namespace {

using ui::FieldKind;

constexpr int kGridRows = 13;
constexpr int kGridColumns = 4;
// A column of the dialog holds about this many rows before the next one starts.
constexpr int kRowsPerColumn = 16;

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

// The entries a list shows.
std::vector<std::string> ChoicesOf(const ui::Field& f) {
  std::vector<std::string> out;
  if (f.kind == FieldKind::Day)
    for (int d = 1; d <= 31; ++d) out.push_back(std::to_string(d));
  else if (f.kind == FieldKind::Month)
    for (int m = 1; m <= 12; ++m) out.push_back(std::to_string(m));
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
  p.setColor(QPalette::Base, required ? QColor(255, 255, 128) : QApplication::palette().color(QPalette::Base));
  w->setPalette(p);
}

}  // namespace

FormDialog::FormDialog(ui::Form& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName(ToQt(form.id));
  if (form_.noClose) setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  outer_ = new QVBoxLayout(this);
  Build();
  if (ViewOf(form_.focus) && ViewOf(form_.focus)->editor) ViewOf(form_.focus)->editor->setFocus();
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
      if (f.digitsOnly) e->setValidator(new DigitsValidator(e));
      else if (f.kind == FieldKind::Number) e->setValidator(NumberValidator(e));
      else if (f.upperCase) e->setValidator(new UpperCaseValidator(e));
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
      return new QCheckBox(ToQt(f.label), parent);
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
      auto* list = new QListWidget(parent);
      list->setMinimumHeight(100);
      return list;
    }
    case FieldKind::Slider: {
      auto* s = new QSlider(Qt::Horizontal, parent);
      s->setTickPosition(QSlider::TicksBelow);
      s->setMinimumWidth(200);
      return s;
    }
    case FieldKind::Picture: {
      auto* p = new QLabel(parent);
      p->setFixedSize(160, 160);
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
      return l;
    }
  }
  return new QWidget(parent);
}

void FormDialog::AddRow(View& view, const ui::Field& f, QFormLayout* layout) {
  view.layout = layout;
  const QString label = ToQt(f.label);
  const bool spans = f.kind == FieldKind::Check || f.kind == FieldKind::ListGrid ||
                     f.kind == FieldKind::Drawing || f.kind == FieldKind::MultiLine ||
                     f.kind == FieldKind::Label || f.kind == FieldKind::Calendar;
  if (f.kind == FieldKind::Check || label.isEmpty()) {
    layout->addRow(view.editor);
  } else if (spans) {
    view.label = new QLabel(label, view.editor->parentWidget());
    layout->addRow(view.label);
    layout->addRow(view.editor);
  } else {
    view.label = new QLabel(label, view.editor->parentWidget());
    layout->addRow(view.label, view.editor);
  }
  if (view.label) {
    view.label->setTextFormat(Qt::PlainText);
    if (f.kind != FieldKind::Label) view.label->setBuddy(view.editor);
  }
  // Assistive technology names each field by its label.
  if (!label.isEmpty() && f.kind != FieldKind::Check) view.editor->setAccessibleName(label);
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
    connect(c, &QComboBox::currentIndexChanged, this, [this, id, field](int index) {
      if (refreshing_ || !field()) return;
      field()->choice = ChoiceOfIndex(*field(), index);
      Edited(id);
    });
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    connect(l, &QListWidget::currentRowChanged, this, [this, id, field](int row) {
      if (refreshing_ || !field()) return;
      field()->choice = row;
      Edited(id);
    });
    connect(l, &QListWidget::itemDoubleClicked, this, [this] {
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
  if (content_) {
    // The widget whose signal got us here may be inside: let it go after the signal returns.
    content_->hide();
    content_->deleteLater();
  }
  views_.clear();
  buttons_.clear();
  shapeButtons_.clear();
  content_ = new QWidget(this);
  outer_->addWidget(content_);
  auto* whole = new QVBoxLayout(content_);
  whole->setContentsMargins(0, 0, 0, 0);
  auto* columns = new QHBoxLayout;
  whole->addLayout(columns);

  QVBoxLayout* column = nullptr;
  int rowsInColumn = 0;
  std::map<std::string, QFormLayout*> groups;
  QFormLayout* section = nullptr;
  std::string sectionGroup = "\x01";  // no section yet
  views_.reserve(form_.fields.size());
  for (const auto& f : form_.fields) {
    if (!column || (rowsInColumn >= kRowsPerColumn && f.group != sectionGroup &&
                    !groups.count(f.group))) {
      column = new QVBoxLayout;
      columns->addLayout(column);
      rowsInColumn = 0;
      sectionGroup = "\x01";
    }
    if (f.group != sectionGroup) {
      sectionGroup = f.group;
      if (auto it = groups.find(f.group); it != groups.end() && !f.group.empty()) {
        section = it->second;
      } else if (!f.group.empty()) {
        auto* box = new QGroupBox(ToQt(f.group), content_);
        section = new QFormLayout(box);
        column->addWidget(box);
        groups[f.group] = section;
      } else {
        section = new QFormLayout;
        column->addLayout(section);
      }
    }
    QWidget* parent = section->parentWidget() ? section->parentWidget() : content_;
    View view{f.id, f.kind};
    view.editor = MakeEditor(view, f, parent);
    view.editor->setObjectName(ToQt(f.id));
    AddRow(view, f, section);
    views_.push_back(std::move(view));
    ++rowsInColumn;
  }
  if (column) column->addStretch(1);
  for (auto& v : views_) Connect(v);

  // Digit keys (with "C" and "CE") form a keypad beside the fields; the others a row below.
  static const std::map<std::string, std::pair<int, int>> keypad = {
      {"7", {0, 0}}, {"8", {0, 1}}, {"9", {0, 2}}, {"4", {1, 0}}, {"5", {1, 1}},
      {"6", {1, 2}}, {"1", {2, 0}}, {"2", {2, 1}}, {"3", {2, 2}}, {"C", {3, 0}},
      {"0", {3, 1}}, {"CE", {3, 2}}};
  int keys = 0;
  for (const auto& b : form_.buttons) keys += keypad.count(b.text) ? 1 : 0;
  QGridLayout* pad = nullptr;
  if (keys >= 10) {
    pad = new QGridLayout;
    auto* padColumn = new QVBoxLayout;
    padColumn->addLayout(pad);
    padColumn->addStretch(1);
    columns->addLayout(padColumn);
  }
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  for (const auto& b : form_.buttons) {
    auto* pb = new QPushButton(ToQt(b.text), content_);
    pb->setObjectName(ToQt(b.id));
    pb->setAutoDefault(false);
    const std::string id = b.id;
    connect(pb, &QPushButton::clicked, this, [this, id] { Press(id); });
    if (auto key = keypad.find(b.text); pad && key != keypad.end()) {
      pb->setFixedSize(44, 36);
      pad->addWidget(pb, key->second.first, key->second.second);
    } else {
      buttonRow->addWidget(pb);
    }
    buttons_.emplace_back(b.id, pb);
    shapeButtons_.push_back(b.id);
  }
  whole->addLayout(buttonRow);
  Refresh();
}

void FormDialog::RefreshField(View& v, const ui::Field& f) {
  QWidget* w = v.editor;
  const QString text = ToQt(f.text);
  switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Number: {
      auto* e = static_cast<QLineEdit*>(w);
      if (e->text() != text) e->setText(text);
      e->setReadOnly(f.readOnly);
      e->setMaxLength(f.limit > 0 ? f.limit : 32767);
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
      c->setText(ToQt(f.label));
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
      auto* l = static_cast<QListWidget*>(w);
      if (f.choices != v.choices || l->count() != static_cast<int>(f.choices.size())) {
        l->clear();
        for (const auto& s : f.choices) l->addItem(ToQt(s));
        v.choices = f.choices;
      }
      l->setCurrentRow(f.choice < l->count() ? f.choice : -1);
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
        if (!f.text.empty() && pixmap.load(text))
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
          if (!item) t->setItem(r, c, new QTableWidgetItem(cell));
          else if (item->text() != cell) item->setText(cell);
        }
      t->resizeColumnsToContents();
      if (f.choice >= 0 && f.choice < rows) t->setCurrentCell(f.choice, 0);
      else t->clearSelection();
      break;
    }
    case FieldKind::Drawing:
      w->update();
      break;
    case FieldKind::Label:
      static_cast<QLabel*>(w)->setText(f.text.empty() && !v.label ? ToQt(f.label) : text);
      break;
  }
  const bool editable = f.enabled && !(f.readOnly && f.kind != FieldKind::Text &&
                                       f.kind != FieldKind::Number &&
                                       f.kind != FieldKind::MultiLine &&
                                       f.kind != FieldKind::ListGrid);
  w->setEnabled(editable);
  if (v.label) {
    if (v.label->text() != ToQt(f.label) && f.kind != FieldKind::Label) v.label->setText(ToQt(f.label));
    v.label->setEnabled(f.enabled);
  }
  if (f.kind == FieldKind::Text || f.kind == FieldKind::Number || f.kind == FieldKind::MultiLine ||
      IsComboKind(f.kind) || f.kind == FieldKind::ListBox)
    SetRequired(w, f.required);
  v.layout->setRowVisible(w, f.visible);
  if (v.label && v.layout->indexOf(v.label) >= 0) {
    int row = -1;
    QFormLayout::ItemRole role;
    v.layout->getWidgetPosition(v.label, &row, &role);
    if (role == QFormLayout::SpanningRole) v.layout->setRowVisible(v.label, f.visible);
  }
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
}

void FormDialog::Edited(const std::string& id) {
  ui::Field* f = form_.Find(id);
  if (f && form_.onEdit) form_.onEdit(form_, *f);
  if (!SameShape()) Build();
  else Refresh();
}

void FormDialog::Press(const std::string& id) {
  if (!form_.FindButton(id)) return;
  const bool close = form_.Press(id);
  if (close) {
    pressed_ = id;
    done(QDialog::Accepted);
    return;
  }
  if (!SameShape()) Build();
  else Refresh();
  if (View* v = ViewOf(form_.focus); v && v->editor && v->editor->isEnabled())
    v->editor->setFocus();
}

void FormDialog::reject() {
  if (form_.noClose) return;  // only its own buttons close it
  for (const auto& b : form_.buttons)
    if ((b.id == "cancel" || b.text == "Cancel") && b.visible && b.enabled) return Press(b.id);
  pressed_.clear();
  QDialog::reject();
}

}  // namespace kv::app
