/*
 * Builds the small modal dialogs that ask for a line of text, a name in two parts or a choice from
 * a list, and turns what the widgets hold into the program's own strings and row numbers. The text
 * dialogs take their entries from GroupedEntry, which sets length, width, proposed text and a
 * capitals validator; PromptDialog then adjusts that entry to the kind of prompt. Value reads the
 * live widgets, so it has to be called while the dialog still exists, and it does not tell whether
 * the dialog was accepted: the result of exec does.
 */
#include "prompt_dialogs.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "field_views.h"
#include "qt_text.h"
#include "ui/form.h"

namespace kv::app {

// Works from the entry's own size hint, so margins and frame are kept whatever the style. With "x"
// 6 pixels wide, "X" 8 and a hint of 120, ten characters need 120 - 102 + 80 = 98 pixels.
int EntryWidthFor(QLineEdit* entry, int chars) {
  // The style may change the font when it polishes the widget; measuring before that could use the
  // wrong font.
  entry->ensurePolished();
  const QFontMetrics fm(entry->font());
  // Qt sizes an entry for 17 small x's plus its margins and frame; keep those, change the text.
  return entry->sizeHint().width() - fm.horizontalAdvance(QLatin1Char('x')) * 17 +
         fm.horizontalAdvance(QString(chars, QLatin1Char('X')));
}

// The box belongs to the dialog, but the caller still has to put it in a layout. The button roles
// are what make the box emit accepted or rejected.
QDialogButtonBox* OkCancelButtons(QDialog* dialog) {
  auto* box = new QDialogButtonBox(dialog);
  QPushButton* ok = box->addButton("OK", QDialogButtonBox::AcceptRole);
  box->addButton("Cancel", QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

namespace {

// QLineEdit's own largest length: no cut.
constexpr int kUnlimited = 32767;

// Makes a captioned group with one entry and appends it to `layout`. The entry comes back with a
// capitals validator, which the caller may replace; the widgets are owned through the dialog.
QLineEdit* GroupedEntry(QDialog* dialog, QVBoxLayout* layout, const QString& caption, int limit,
                        const QString& proposed = {}) {
  auto* group = new QGroupBox(caption, dialog);
  auto* inner = new QVBoxLayout(group);
  auto* entry = new QLineEdit(group);
  entry->setMaxLength(limit);
  entry->setAccessibleName(caption.trimmed());
  // Wide enough for its limit, or for a long proposed answer (a path) with the caret after it,
  // within the screen; longer texts scroll.
  constexpr int kWidestPrompt = 64;
  // The length limit always caps the width: a limit of 10 shows at most 10 characters. With no
  // real limit, a proposed path of 80 characters asks for at least 82, which the next line cuts to
  // 64.
  const int shown = std::min(limit, std::max<int>(ui::kWidestEntry, proposed.size() + 2));
  entry->setMinimumWidth(EntryWidthFor(entry, std::min(shown, kWidestPrompt)));
  // The proposed answer is offered as it is stored; what the clerk types turns to capitals.
  entry->setText(proposed.left(limit));
  auto* capitals = new ShopTextValidator(entry, true);
  // The text is read back from the entry, so the validator is given the proposal as cut to the
  // limit.
  capitals->Accept(entry->text());
  entry->setValidator(capitals);
  inner->addWidget(entry);
  layout->addWidget(group);
  return entry;
}

}  // namespace

// GroupedEntry sets up the common case first; the rules of the kind are then applied on top, so
// their order matters.
PromptDialog::PromptDialog(const QString& question, const QString& proposed, ui::PromptKind kind,
                           QWidget* parent)
    : QDialog(parent), kind_(kind) {
  setObjectName("Prompt");
  setWindowTitle(question);
  auto* layout = new QVBoxLayout(this);
  // The entry follows the typing rules of the prompt's kind.
  const ui::Field rules = ui::PromptEntry(kind);
  // A limit of zero or less in the rules means that the length is not restricted.
  entry_ =
      GroupedEntry(this, layout, question, rules.limit > 0 ? rules.limit : kUnlimited, proposed);
  if (!rules.upperCase) entry_->setValidator(nullptr);
  // An entry holds one validator, and this comes last: where digits are asked for, they replace
  // the capitals rule.
  if (rules.digitsOnly) entry_->setValidator(new DigitsValidator(this));
  if (rules.masked) entry_->setEchoMode(QLineEdit::Password);
  // With the proposal selected, the first key typed replaces it, while Enter accepts it unchanged.
  entry_->selectAll();
  layout->addWidget(OkCancelButtons(this));
  setMinimumWidth(320);
}

// An answer taken as typed is converted as a path and the rest through the shop's character set.
// QtUi::Prompt makes the same choice for the proposed text, and the two must agree for a path to
// come back unchanged.
std::string PromptDialog::Value() const {
  const QString typed = entry_->text().left(entry_->maxLength());
  return kind_ == ui::PromptKind::AsTyped ? PathFromQt(typed).string() : FromQt(typed);
}

NamePromptDialog::NamePromptDialog(const QString& caption, const QString& groupLabel,
                                   QWidget* parent)
    : QDialog(parent) {
  setObjectName("NamePrompt");
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  main_ = GroupedEntry(this, layout, groupLabel, static_cast<int>(ui::kNameMainLimit));
  first_ = GroupedEntry(this, layout, "First name (not required)",
                        static_cast<int>(ui::kNameFirstLimit));
  layout->addWidget(OkCancelButtons(this));
  setMinimumWidth(320);
}

// An entry left blank comes back as an empty string; neither part is required here.
ui::NameAnswer NamePromptDialog::Value() const {
  return {FromQt(main_->text().left(static_cast<int>(ui::kNameMainLimit))),
          FromQt(first_->text().left(static_cast<int>(ui::kNameFirstLimit)))};
}

SelectDialog::SelectDialog(const QString& caption, const std::vector<std::string>& lines,
                           int selected, QWidget* parent)
    : QDialog(parent) {
  setObjectName("Select");
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel("Please select:", this);
  list_ = new QListWidget(this);
  label->setBuddy(list_);
  list_->setAccessibleName("Please select:");
  for (const auto& line : lines) list_->addItem(ToQt(line));
  // A row outside the list falls back to the first one: with five lines, 7 or -1 selects row 0. An
  // empty list is left without a current row.
  if (selected >= 0 && selected < list_->count())
    list_->setCurrentRow(selected);
  else if (list_->count() > 0)
    list_->setCurrentRow(0);
  connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  layout->addWidget(label);
  layout->addWidget(list_);
  layout->addWidget(OkCancelButtons(this));
  setMinimumSize(360, 300);
}

// Gives -1 when no row is current, as with an empty list; QtUi::Select turns that into no answer.
int SelectDialog::Value() const {
  return list_->currentRow();
}

}  // namespace kv::app
