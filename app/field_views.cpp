#include "field_views.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "field_rows_model.h"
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
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Required fields are yellow; a marked one is shaded.
void SetShade(QWidget* w, bool required, bool marked) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, required ? QColor(255, 255, 128)
                             : marked ? QColor(222, 230, 242)
                                      : QApplication::palette().color(QPalette::Base));
  w->setPalette(p);
}

// Large type, for what the clerk reads out across the counter.
void Enlarge(QWidget* w) {
  QFont font = w->font();
  font.setPointSizeF(font.pointSizeF() * 1.6);
  font.setBold(true);
  w->setFont(font);
}

// The longest of a list's lines, in characters.
int LongestChoice(const std::vector<std::string>& choices) {
  qsizetype longest = 0;
  for (const auto& c : choices) longest = std::max(longest, ToQt(c).size());
  return static_cast<int>(longest);
}

// --- One-line entries ------------------------------------------------------------------------

class EntryView final : public FieldView {
 public:
  EntryView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    auto* e = new QLineEdit(parent);
    editor_ = e;
    if (f.limit > 0) e->setMaxLength(f.limit);
    if (f.digitsOnly)
      e->setValidator(new DigitsValidator(e));
    else if (f.kind == FieldKind::Number)
      // Digits with an optional sign and point.
      e->setValidator(
          new QRegularExpressionValidator(QRegularExpression(R"([-+]?[0-9]*[.]?[0-9]*)"), e));
    else if (!f.systemName)
      e->setValidator(shopText_ = new ShopTextValidator(e, f.upperCase));
    if (f.masked) e->setEchoMode(QLineEdit::Password);
    if (f.alignRight) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (f.large) Enlarge(e);
    // Every change of the text counts, typed or put there by assistive technology, dictation or
    // a paste; the dialog drops the ones its own refresh makes.
    QObject::connect(e, &QLineEdit::textChanged, e, [this, e](const QString& text) {
      if (shopText_ && !InShopSet(text)) {
        // Put in without typing (the validator turns such keys away): what the set cannot hold
        // goes, as a key of it would, and the rest is the entry's text.
        const QSignalBlocker block(e);
        e->setText(WithinShopSet(text));
      }
      Edit([&](ui::Field& field) {
        if (field.readOnly) return false;
        const QString shown = e->text();
        field.text = ui::ApplyTypingRules(
            field, field.systemName ? PathFromQt(shown).string() : FromQt(shown));
        return true;
      });
    });
  }

 private:
  bool ReadableWhenReadOnly() const override { return true; }
  bool ShowsRequired() const override { return true; }

  void Show(const ui::Field& f) override {
    auto* e = static_cast<QLineEdit*>(editor_);
    const QString text = f.systemName ? PathToQt(f.text) : ToQt(f.text);
    const bool changed = e->text() != text;
    if (changed) {
      // The form's text is shown as it is; only typing turns to capitals.
      if (shopText_) shopText_->Accept(text);
      e->setText(text);
    }
    e->setReadOnly(f.readOnly);
    if (f.marked != marked_) {
      marked_ = f.marked;
      QFont font = e->font();
      font.setItalic(marked_);
      e->setFont(font);
    }
    // Setting the limit puts the text again, with the cursor at its end: only when it changes.
    if (const int limit = f.limit > 0 ? f.limit : 32767; e->maxLength() != limit)
      e->setMaxLength(limit);
    // A display that cannot show all of its text shows its start.
    if (changed && f.readOnly) e->setCursorPosition(0);
    Size(f);
  }

  void Size(const ui::Field& f) {
    auto* e = static_cast<QLineEdit*>(editor_);
    if (f.limit > 0 && f.width == 0 && !f.readOnly) {
      // An entry for a few characters stays that narrow; the layout may not squeeze it.
      e->setFixedWidth(EntryWidthFor(e, std::min(f.limit, ui::kWidestEntry)));
      return;
    }
    int chars = f.width > 0 ? f.width : f.limit;
    if (f.readOnly && chars == 0)
      chars = std::clamp(static_cast<int>(ToQt(f.text).size()) + 1, 6, kDisplayChars);
    chars = std::min(chars, ui::kWidestEntry);
    if (f.alignRight && chars > 0) {
      // A column of figures keeps one width, so that they line up.
      e->setFixedWidth(EntryWidthFor(e, chars));
      return;
    }
    if (chars > 0) e->setMinimumWidth(std::max(e->minimumWidth(), EntryWidthFor(e, chars)));
    // A display whose text is longer than it shows tells it whole on hovering.
    e->setToolTip(f.readOnly && ToQt(f.text).size() > chars ? ToQt(f.text) : QString());
  }

  ShopTextValidator* shopText_ = nullptr;  // the shop's set, in capitals when the field asks
  bool marked_ = false;
};

class MultiLineView final : public FieldView {
 public:
  MultiLineView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    auto* e = new QPlainTextEdit(parent);
    editor_ = e;
    e->setTabChangesFocus(true);
    e->setMinimumHeight(80);
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [this, e] {
      Edit([e](ui::Field& field) {
        if (field.readOnly) return false;
        // A character the shop's set cannot hold is not typed.
        const QString shown = e->toPlainText();
        const QString kept = WithinShopSet(shown);
        const std::string typed = FromQt(kept);
        field.text = ui::ApplyTypingRules(field, typed);
        if (field.text != typed || kept != shown) {
          // Capitals and the limit apply while typing: put the rule's text back in place.
          QSignalBlocker block(e);
          const int pos = e->textCursor().position();
          e->setPlainText(ToQt(field.text));
          QTextCursor c = e->textCursor();
          c.setPosition(std::min(pos, static_cast<int>(e->toPlainText().size())));
          e->setTextCursor(c);
        }
        return true;
      });
    });
  }

 private:
  bool ReadableWhenReadOnly() const override { return true; }
  bool ShowsRequired() const override { return true; }
  void Show(const ui::Field& f) override {
    auto* e = static_cast<QPlainTextEdit*>(editor_);
    if (e->toPlainText() != ToQt(f.text)) e->setPlainText(ToQt(f.text));
    e->setReadOnly(f.readOnly);
  }
};

// --- Choices ---------------------------------------------------------------------------------

class CheckView final : public FieldView {
 public:
  CheckView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    auto* c = new QCheckBox(Wrapped(f.label), parent);
    editor_ = c;
    QObject::connect(c, &QCheckBox::toggled, c, [this](bool on) {
      Edit([on](ui::Field& field) {
        field.checked = on;
        return true;
      });
    });
  }

 private:
  void Show(const ui::Field& f) override {
    auto* c = static_cast<QCheckBox*>(editor_);
    c->setText(Wrapped(f.label));
    c->setChecked(f.checked);
  }
};

class RadioView final : public FieldView {
 public:
  RadioView(FieldHost& host, const ui::Field& f, QWidget* parent)
      : FieldView(host, f), choices_(f.choices) {
    auto* box = new QWidget(parent);
    editor_ = box;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    radios_ = new QButtonGroup(box);
    int i = 0;
    for (const auto& c : f.choices) {
      auto* r = new QRadioButton(ToQt(c), box);
      radios_->addButton(r, i++);
      layout->addWidget(r);
    }
    QObject::connect(radios_, &QButtonGroup::idToggled, box, [this](int index, bool on) {
      if (!on) return;
      Edit([index](ui::Field& field) {
        field.choice = index;
        return true;
      });
    });
  }

  bool Fits(const ui::Field& f) const override {
    return FieldView::Fits(f) && f.choices == choices_;
  }

  void Focus() override {
    // The ticked choice takes the focus, so the arrow keys move on from it; left to itself Qt
    // focuses the first button of the group.
    QAbstractButton* ticked = radios_->checkedButton();
    if (!ticked && !radios_->buttons().isEmpty()) ticked = radios_->buttons().front();
    if (ticked) ticked->setFocus();
  }

  std::vector<QWidget*> TabStops() const override {
    // Tab reaches a group once, at its ticked choice (Qt's exclusive group passes over the rest).
    std::vector<QWidget*> out;
    for (QAbstractButton* b : radios_->buttons()) out.push_back(b);
    return out;
  }

 private:
  void Show(const ui::Field& f) override {
    radios_->setExclusive(false);
    for (auto* b : radios_->buttons()) b->setChecked(radios_->id(b) == f.choice);
    radios_->setExclusive(true);
  }

  QButtonGroup* radios_ = nullptr;
  std::vector<std::string> choices_;
};

// Drop-down lists, and the day, month and year lists.
class ComboView final : public FieldView {
 public:
  ComboView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    auto* c = new QComboBox(parent);
    editor_ = c;
    // A read-only list opens and scrolls for reading; what it holds stays as the form says.
    QObject::connect(c, &QComboBox::currentIndexChanged, c, [this](int index) {
      Edit([this, index](ui::Field& field) {
        if (field.readOnly) return false;
        field.choice = ChoiceOfIndex(index);
        return true;
      });
    });
  }

 private:
  bool ReadableWhenReadOnly() const override { return true; }
  bool ShowsRequired() const override { return true; }

  // Day and month lists hold the day or month itself; the others a position.
  bool Calendrical() const { return kind() == FieldKind::Day || kind() == FieldKind::Month; }
  int IndexOfChoice(const ui::Field& f) const { return Calendrical() ? f.choice - 1 : f.choice; }
  int ChoiceOfIndex(int index) const {
    return Calendrical() ? (index < 0 ? -1 : index + 1) : index;
  }

  std::vector<std::string> ChoicesOf(const ui::Field& f) const {
    std::vector<std::string> out;
    if (f.kind == FieldKind::Day)
      for (int d = 1; d <= 31; ++d) out.push_back(std::to_string(d));
    else if (f.kind == FieldKind::Month)
      out.assign(std::begin(kMonths), std::end(kMonths));
    else
      out = f.choices;
    return out;
  }

  void Show(const ui::Field& f) override {
    auto* c = static_cast<QComboBox*>(editor_);
    const auto choices = ChoicesOf(f);
    if (choices != choices_ || c->count() != static_cast<int>(choices.size())) {
      c->clear();
      for (const auto& s : choices) c->addItem(ToQt(s));
      choices_ = choices;
    }
    c->setCurrentIndex(IndexOfChoice(f) < c->count() ? IndexOfChoice(f) : -1);
    if (!f.readOnly && f.width == 0) {
      c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
      return;
    }
    // A long read-only line is shown in part; its list opens wide enough to read it whole.
    const int longest = LongestChoice(choices_);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(std::clamp(f.width > 0 ? f.width : longest, 4, ui::kWidestEntry));
    const int wide = c->fontMetrics().horizontalAdvance(QString(longest, QLatin1Char('X'))) + 32;
    c->view()->setMinimumWidth(std::min(wide, host_.screenWidth - 20));
  }

  std::vector<std::string> choices_;  // as last put into the list
};

class ListBoxView final : public FieldView {
 public:
  ListBoxView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    auto* list = new QListView(parent);
    editor_ = list;
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(
        new FieldRowsModel([&form = host.form, id = f.id] { return form.Find(id); }, list));
    list->setMinimumHeight(100);
    QObject::connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, list,
                     [this](const QModelIndex& current) {
                       Edit([&](ui::Field& field) {
                         if (field.readOnly) return false;
                         field.choice = current.isValid() ? current.row() : -1;
                         return true;
                       });
                     });
    QObject::connect(list, &QListView::doubleClicked, list, [this] {
      const ui::Field* field = host_.form.Find(id());
      if (field && !field->readOnly) host_.pressDefault();
    });
  }

 private:
  bool ReadableWhenReadOnly() const override { return true; }
  bool ShowsRequired() const override { return true; }
  void Show(const ui::Field& f) override {
    auto* l = static_cast<QListView*>(editor_);
    auto* rows = static_cast<FieldRowsModel*>(l->model());
    rows->Reload();
    const QModelIndex current = rows->index(f.choice, 0);  // invalid for -1 or past the end
    l->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    if (current.isValid()) l->scrollTo(current);
  }
};

class SliderView final : public FieldView {
 public:
  SliderView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    // The slider, with the captions of its two ends under them.
    holder_ = new QWidget(parent);
    auto* grid = new QGridLayout(holder_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    auto* s = new QSlider(Qt::Horizontal, holder_);
    editor_ = s;
    s->setTickPosition(QSlider::TicksBelow);
    s->setMinimumWidth(240);
    grid->addWidget(s, 0, 0, 1, 2);
    if (f.choices.size() >= 2) {
      grid->addWidget(new QLabel(ToQt(f.choices.front()), holder_), 1, 0, Qt::AlignLeft);
      grid->addWidget(new QLabel(ToQt(f.choices.back()), holder_), 1, 1, Qt::AlignRight);
    }
    QObject::connect(s, &QSlider::valueChanged, s, [this](int value) {
      Edit([value](ui::Field& field) {
        field.choice = value;
        return true;
      });
    });
  }

 private:
  void Show(const ui::Field& f) override {
    auto* s = static_cast<QSlider*>(editor_);
    s->setRange(f.minimum, f.maximum);
    s->setTickInterval(std::max(1, (f.maximum - f.minimum) / 10));
    s->setValue(f.choice);
  }
};

class CalendarView final : public FieldView {
 public:
  CalendarView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    auto* cal = new QCalendarWidget(parent);
    editor_ = cal;
    QObject::connect(cal, &QCalendarWidget::selectionChanged, cal, [this, cal] {
      const std::string date = FromQt(cal->selectedDate().toString("dd/MM/yyyy"));
      Edit([&](ui::Field& field) {
        field.text = date;
        return true;
      });
    });
  }

 private:
  void Show(const ui::Field& f) override {
    auto* c = static_cast<QCalendarWidget*>(editor_);
    const QDate date = QDate::fromString(ToQt(f.text), "dd/MM/yyyy");
    if (date.isValid() && c->selectedDate() != date) c->setSelectedDate(date);
  }
};

// Whether a cell holds a figure (a number, an amount, a count), which reads right-aligned.
bool IsFigure(const QString& cell) {
  static const QRegularExpression figure(R"(^\s*[-+]?[0-9][0-9.,:/]*%?\s*$)");
  return figure.match(cell).hasMatch();
}

// The 13 x 4 list grid: one line a row, each column as wide as its content, figures
// right-aligned, and a column no row uses left out.
class GridView final : public FieldView {
 public:
  GridView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    auto* t = new QTableWidget(kGridRows, kGridColumns, parent);
    editor_ = t;
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setWordWrap(false);
    t->setTextElideMode(Qt::ElideRight);
    t->horizontalHeader()->setStretchLastSection(true);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->horizontalHeader()->setHighlightSections(false);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    // Tab leaves the grid for the next field; the arrow keys move within it.
    t->setTabKeyNavigation(false);
    QObject::connect(t, &QTableWidget::currentCellChanged, t, [this](int row, int, int, int) {
      Edit([row](ui::Field& field) {
        field.choice = row;
        return true;
      });
    });
  }

 private:
  bool ReadableWhenReadOnly() const override { return true; }
  void Show(const ui::Field& f) override {
    auto* t = static_cast<QTableWidget*>(editor_);
    const int rows = std::max<int>(kGridRows, static_cast<int>(f.grid.size()));
    t->setRowCount(rows);
    std::array<bool, kGridColumns> used{}, figures{};
    figures.fill(true);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < kGridColumns; ++c) {
        const QString cell = r < static_cast<int>(f.grid.size()) ? ToQt(f.grid[r][c]) : QString();
        if (!cell.trimmed().isEmpty()) {
          used[c] = true;
          figures[c] = figures[c] && IsFigure(cell);
        }
        QTableWidgetItem* item = t->item(r, c);
        if (!item)
          t->setItem(r, c, item = new QTableWidgetItem(cell));
        else if (item->text() != cell)
          item->setText(cell);
        item->setToolTip(cell.size() > 30 ? cell : QString());
      }
    const bool headed = f.choices.size() >= static_cast<std::size_t>(kGridColumns);
    t->horizontalHeader()->setVisible(headed);
    for (int c = 0; c < kGridColumns; ++c) {
      const Qt::Alignment align =
          (used[c] && figures[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
      for (int r = 0; r < rows; ++r) t->item(r, c)->setTextAlignment(align);
      const QString heading = headed ? ToQt(f.choices[static_cast<std::size_t>(c)]) : QString();
      auto* head = t->horizontalHeaderItem(c);
      if (!head) t->setHorizontalHeaderItem(c, head = new QTableWidgetItem);
      head->setText(heading);
      head->setTextAlignment(align);
      t->setColumnHidden(c, !used[c] && heading.isEmpty());
    }
    t->resizeColumnsToContents();
    // All the rows show whole, the last one too.
    const int header = headed ? t->horizontalHeader()->sizeHint().height() : 0;
    t->setMinimumSize(
        560, t->verticalHeader()->defaultSectionSize() * kGridRows + header + 2 * t->frameWidth());
    if (f.choice >= 0 && f.choice < rows)
      t->setCurrentCell(f.choice, 0);
    else
      t->clearSelection();
  }
};

// --- Displays --------------------------------------------------------------------------------

class PictureView final : public FieldView {
 public:
  PictureView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    auto* p = new QLabel(parent);
    editor_ = p;
    p->setFixedSize(kPictureSide, kPictureSide);
    p->setFrameShape(QFrame::StyledPanel);
    p->setAlignment(Qt::AlignCenter);
  }

 private:
  // A disabled picture is drawn grey: a read-only one stays as it is.
  bool ReadableWhenReadOnly() const override { return true; }
  void Show(const ui::Field& f) override {
    if (shown_ == f.text) return;
    auto* p = static_cast<QLabel*>(editor_);
    QPixmap pixmap;
    if (f.text == ui::kLogoPicture)
      pixmap = LogoPicture();
    else if (!f.text.empty())
      pixmap.load(PathToQt(f.text));
    if (!pixmap.isNull())
      p->setPixmap(
          pixmap.scaled(p->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
      p->setPixmap(QPixmap());
    shown_ = f.text;
  }

  std::string shown_;  // the picture as last loaded
};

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

class DrawingView final : public FieldView {
 public:
  DrawingView(FieldHost& host, const ui::Field& f, QWidget* parent) : FieldView(host, f) {
    editor_ = new DrawingArea(host.form, f.id, parent);
  }

 private:
  void Show(const ui::Field&) override { editor_->update(); }
};

class LabelView final : public FieldView {
 public:
  LabelView(FieldHost& host, const ui::Field& f, QWidget* parent, bool labelled)
      : FieldView(host, f), labelled_(labelled) {
    auto* l = new QLabel(parent);
    editor_ = l;
    l->setTextFormat(Qt::PlainText);
    if (f.large) Enlarge(l);
    if (f.alignRight) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (f.width > 0)
      // One width for a column of figures, so that they line up.
      l->setFixedWidth(l->fontMetrics().horizontalAdvance(QString(f.width, QLatin1Char('0'))) + 4);
    else
      l->setWordWrap(true);
  }

 private:
  void Show(const ui::Field& f) override {
    // A note without text of its own shows its label.
    static_cast<QLabel*>(editor_)->setText(f.text.empty() && !labelled_ ? ToQt(f.label)
                                                                        : ToQt(f.text));
  }

  bool labelled_;
};

}  // namespace

FieldView::FieldView(FieldHost& host, const ui::Field& field)
    : host_(host), id_(field.id), kind_(field.kind) {}

void FieldView::Refresh(const ui::Field& f) {
  Show(f);
  editor_->setEnabled(f.enabled && (!f.readOnly || ReadableWhenReadOnly()));
  if (ShowsRequired()) SetShade(editor_, f.required, f.marked);
  holder()->setHidden(!f.visible);
}

void FieldView::Focus() {
  editor_->setFocus(Qt::OtherFocusReason);
}

std::vector<QWidget*> FieldView::TabStops() const {
  if (editor_->focusPolicy() & Qt::TabFocus) return {editor_};
  return {};
}

std::unique_ptr<FieldView> MakeFieldView(FieldHost& host, const ui::Field& f, QWidget* parent) {
  switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::Number:
      return std::make_unique<EntryView>(host, f, parent);
    case FieldKind::MultiLine:
      return std::make_unique<MultiLineView>(host, f, parent);
    case FieldKind::Check:
      return std::make_unique<CheckView>(host, f, parent);
    case FieldKind::Radio:
      return std::make_unique<RadioView>(host, f, parent);
    case FieldKind::DropDown:
    case FieldKind::Day:
    case FieldKind::Month:
    case FieldKind::Year:
      return std::make_unique<ComboView>(host, f, parent);
    case FieldKind::ListBox:
      return std::make_unique<ListBoxView>(host, f, parent);
    case FieldKind::Slider:
      return std::make_unique<SliderView>(host, f, parent);
    case FieldKind::Picture:
      return std::make_unique<PictureView>(host, f, parent);
    case FieldKind::Calendar:
      return std::make_unique<CalendarView>(host, f, parent);
    case FieldKind::ListGrid:
      return std::make_unique<GridView>(host, f, parent);
    case FieldKind::Drawing:
      return std::make_unique<DrawingView>(host, f, parent);
    case FieldKind::Label:
      break;
  }
  const bool labelled = !f.label.empty() && !f.text.empty() && f.column.empty();
  return std::make_unique<LabelView>(host, f, parent, labelled);
}

QValidator::State ShopTextValidator::validate(QString& input, int&) const {
  if (!InShopSet(input)) return Invalid;
  if (capitals_) {
    // Only what changed since the last accepted text is new typing.
    const qsizetype shorter = std::min(input.size(), accepted_.size());
    qsizetype head = 0;
    while (head < shorter && input[head] == accepted_[head]) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           input[input.size() - 1 - tail] == accepted_[accepted_.size() - 1 - tail])
      ++tail;
    input = input.left(head) + ShopUpperCase(input.mid(head, input.size() - head - tail)) +
            input.right(tail);
  }
  accepted_ = input;
  return Acceptable;
}

QValidator::State DigitsValidator::validate(QString& input, int&) const {
  for (QChar c : input)
    if (!c.isDigit() || c.unicode() > 127) return Invalid;
  return Acceptable;
}

QString Wrapped(const std::string& text, int width) {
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

}  // namespace kv::app
