/*
 * Puts the program's questions, messages, forms, file choices and clipboard access on screen with
 * Qt. Questions run a modal dialog and return its answer, with an empty optional where the clerk
 * backed out. Message and Panel may also come from worker threads: they copy their text and queue
 * the work to the thread that receiver_ belongs to. Panel lines wait in pending_ until a sink is
 * set, and Busy counts nested calls so that the wait box stays up until the outermost one ends.
 */
#include "qt_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <cassert>

#include "clipboard_picture.h"
#include "form_dialog.h"
#include "prompt_dialogs.h"
#include "qt_text.h"

namespace kv::app {

QtUi::QtUi() = default;

QtUi::~QtUi() {
  // The wait box has no parent widget that would delete it.
  delete busyBox_;
}

void QtUi::CheckNotLocked() const {
  // Asking the clerk anything while holding the DataMutex would stall the client terminals.
  assert(!mutex_ || !mutex_->HeldByThisThread());
}

// A modal dialog already open comes first, so that a question asked from within it appears above
// it and not behind.
QWidget* QtUi::Parent() const {
  if (QWidget* active = QApplication::activeModalWidget()) return active;
  if (window_ && window_->isVisible()) return window_;
  return QApplication::activeWindow();
}

bool QtUi::OnInterfaceThread() const {
  return QThread::currentThread() == receiver_.thread();
}

void QtUi::Message(std::string_view text, std::string_view caption) {
  CheckNotLocked();
  if (!OnInterfaceThread()) {
    // A worker thread (the e-mailed report) says what went wrong and ends: its box is shown by
    // the interface thread, and the worker does not wait for the clerk to close it.
    QMetaObject::invokeMethod(
        &receiver_,
        [this, text = std::string(text), caption = std::string(caption)] {
          Message(text, caption);
        },
        Qt::QueuedConnection);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, ToQt(caption), ToQt(text), QMessageBox::NoButton, Parent());
  box.addButton("OK", QMessageBox::AcceptRole);
  box.exec();
}

// Shows the buttons of the chosen set and maps the one clicked back to its answer. The choices
// list Cancel last where there is one, and the code below relies on that order.
ui::Answer QtUi::Ask(std::string_view text, std::string_view caption, ui::Buttons buttons) {
  CheckNotLocked();
  QMessageBox box(QMessageBox::Question, ToQt(caption), ToQt(text), QMessageBox::NoButton,
                  Parent());
  struct Choice {
    const char* text;
    QMessageBox::ButtonRole role;
    ui::Answer answer;
  };
  std::vector<Choice> choices;
  switch (buttons) {
    case ui::Buttons::Ok:
      choices = {{"OK", QMessageBox::AcceptRole, ui::Answer::Ok}};
      break;
    case ui::Buttons::OkCancel:
      choices = {{"OK", QMessageBox::AcceptRole, ui::Answer::Ok},
                 {"Cancel", QMessageBox::RejectRole, ui::Answer::Cancel}};
      break;
    case ui::Buttons::YesNo:
      choices = {{"&Yes", QMessageBox::YesRole, ui::Answer::Yes},
                 {"&No", QMessageBox::NoRole, ui::Answer::No}};
      break;
    case ui::Buttons::YesNoCancel:
      choices = {{"&Yes", QMessageBox::YesRole, ui::Answer::Yes},
                 {"&No", QMessageBox::NoRole, ui::Answer::No},
                 {"Cancel", QMessageBox::RejectRole, ui::Answer::Cancel}};
      break;
  }
  // Kept in step with choices: button i stands for answer i.
  std::vector<QPushButton*> made;
  for (const auto& c : choices) made.push_back(box.addButton(c.text, c.role));
  // The first button, OK or Yes, is what Enter takes.
  box.setDefaultButton(made.front());
  if (buttons == ui::Buttons::OkCancel || buttons == ui::Buttons::YesNoCancel)
    box.setEscapeButton(made.back());
  box.exec();
  for (std::size_t i = 0; i < made.size(); ++i)
    if (box.clickedButton() == made[i]) return choices[i].answer;
  // Reached when the box closed without one of its buttons being clicked.
  return ui::Answer::Cancel;
}

std::optional<std::string> QtUi::Prompt(std::string_view question, std::string_view proposed,
                                        ui::PromptKind kind) {
  CheckNotLocked();
  // An answer taken as typed is a path: it crosses as the system's names do.
  PromptDialog dialog(
      ToQt(question),
      kind == ui::PromptKind::AsTyped ? PathToQt(std::string(proposed)) : ToQt(proposed), kind,
      Parent());
  // No value means cancelled, which callers can tell from an accepted but empty answer.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Value();
}

std::optional<ui::NameAnswer> QtUi::NamePrompt(std::string_view caption,
                                               std::string_view groupLabel) {
  CheckNotLocked();
  NamePromptDialog dialog(ToQt(caption), ToQt(groupLabel), Parent());
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Value();
}

std::optional<int> QtUi::Select(std::string_view caption, const std::vector<std::string>& lines,
                                int selected) {
  CheckNotLocked();
  SelectDialog dialog(ToQt(caption), lines, selected, Parent());
  // Accepting an empty list leaves row -1, which counts as no choice.
  if (dialog.exec() != QDialog::Accepted || dialog.Value() < 0) return std::nullopt;
  return dialog.Value();
}

std::string QtUi::Run(ui::Form& form) {
  CheckNotLocked();
  // The hook sees the form first; if it returns true, no dialog is shown and the result is an
  // empty button name.
  if (formHook_ && formHook_(form)) return {};
  FormDialog dialog(form, Parent());
  dialog.exec();
  return dialog.pressed();
}

void QtUi::Beep() {
  QApplication::beep();
}

std::optional<ui::Size> QtUi::ClipboardPictureSize() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasImage()) return std::nullopt;
  const QImage image = qvariant_cast<QImage>(data->imageData());
  // The clipboard may claim an image that cannot be converted, so the result is checked as well.
  if (image.isNull()) return std::nullopt;
  return ui::Size{image.width(), image.height()};
}

// Gives the clipboard's picture as bitmap bytes of exactly the wanted size. Proportions are not
// kept: 400 x 300 asked for as 100 x 100 is squeezed. A size without area or a clipboard without a
// picture gives nothing.
std::optional<std::vector<std::uint8_t>> QtUi::ClipboardPicture(ui::Size size) {
  if (size.width <= 0 || size.height <= 0) return std::nullopt;
  QImage image = QGuiApplication::clipboard()->image();
  if (image.isNull()) return std::nullopt;
  if (image.width() != size.width || image.height() != size.height)
    image = image.scaled(size.width, size.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return DeviceIndependentBitmap(image);
}

void QtUi::ShowPicture(const std::vector<std::uint8_t>& dib) {
  // Empty data reaches the sink as a null image.
  if (pictureSink_) pictureSink_(dib.empty() ? QImage() : ImageOfBitmap(dib));
}

// Turns the program's filters into Qt's form, "label (patterns)" joined by ";;", and asks for one
// file. The result is the native path, or nothing if the clerk cancels.
std::optional<std::string> QtUi::ChooseFile(const ui::FileChoice& choice) {
  CheckNotLocked();
  QStringList patterns;
  for (const auto& f : choice.filters) {
    // The label names the pattern already ("Text files (*.TXT)"); the dialog filters by the
    // pattern itself.
    QString label = ToQt(f.label);
    const int open = label.indexOf('(');
    // A label that begins with the bracket is kept whole, as cutting it would leave no name.
    if (open > 0) label = label.left(open).trimmed();
    // Names on this system keep their case: "*.txt" finds FILM.TXT too.
    QString pattern = ToQt(f.pattern);
    // "*.txt" becomes "*.txt *.TXT", while a pattern already in capitals is not doubled.
    if (pattern != pattern.toUpper()) pattern += " " + pattern.toUpper();
    patterns << label + " (" + pattern + ")";
  }
  const bool save = choice.mode == ui::FileChoice::Mode::Save;
  const QString caption = !choice.caption.empty() ? ToQt(choice.caption)
                          : save                  ? QString("Save")
                                                  : QString("Open");
  // QFileDialog asks before an existing file is replaced.
  const QString chosen =
      save ? QFileDialog::getSaveFileName(Parent(), caption, PathToQt(choice.directory),
                                          patterns.join(";;"))
           : QFileDialog::getOpenFileName(Parent(), caption, PathToQt(choice.directory),
                                          patterns.join(";;"));
  if (chosen.isEmpty()) return std::nullopt;
  return PathFromQt(chosen).string();
}

// Lines that came before the sink are delivered now, in the order they arrived.
void QtUi::SetPanelSink(std::function<void(const std::string&)> sink) {
  sink_ = std::move(sink);
  // Taken out before the loop because Deliver puts lines back into pending_ when the new sink is
  // empty; looping over pending_ itself would then change it underway.
  auto lines = std::move(pending_);
  pending_.clear();
  for (const auto& line : lines) Deliver(line);
}

void QtUi::Deliver(const std::string& line) {
  if (sink_)
    sink_(line);
  else
    pending_.push_back(line);
}

void QtUi::Panel(std::string_view line) {
  // Copied because a queued delivery runs after the caller's view may have ended.
  std::string copy(line);
  if (OnInterfaceThread()) return Deliver(copy);
  QMetaObject::invokeMethod(
      &receiver_, [this, copy = std::move(copy)] { Deliver(copy); }, Qt::QueuedConnection);
}

// Calls come in pairs and may nest: on, on, off, off counts 1, 2, 1, 0, so the box shows at the
// first call and hides at the last.
void QtUi::Busy(bool on) {
  busy_ += on ? 1 : -1;
  // A surplus "off" must not leave the count negative, or the next "on" would not reach 1 and show
  // nothing.
  if (busy_ < 0) busy_ = 0;
  if (on && busy_ == 1) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Made at the first use and then kept, hidden between uses.
    if (!busyBox_) {
      busyBox_ = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
      busyBox_->setWindowTitle("Kavendo SC");
      auto* layout = new QVBoxLayout(busyBox_);
      layout->addWidget(new QLabel("Please wait..", busyBox_));
      busyBox_->setMinimumWidth(200);
    }
    busyBox_->show();
    // Lets the box appear before the work that follows holds up the event loop.
    QApplication::processEvents();
  } else if (!on && busy_ == 0) {
    if (busyBox_) busyBox_->hide();
    // Undoes the one override set when the count reached 1; Qt stacks these cursors, so each needs
    // its own restore.
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace kv::app
