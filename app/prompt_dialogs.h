// The small dialogs every command uses: the one-line prompt, the two-entry name prompt and the
// "Please select:" list.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "ui/ui.h"

class QDialogButtonBox;
class QLineEdit;
class QListWidget;

namespace kv::app {

// The one-line prompt: the question is the group caption, one entry pre-filled.
class PromptDialog : public QDialog {
  Q_OBJECT
 public:
  PromptDialog(const QString& question, const QString& proposed, ui::PromptKind kind,
               QWidget* parent = nullptr);
  QLineEdit* entry() const { return entry_; }
  std::string Value() const;

 private:
  QLineEdit* entry_;
  ui::PromptKind kind_;
};

// The two-entry name prompt: the caption is the window's, the main entry sits under
// `groupLabel`, the second under "First name (not required)".
class NamePromptDialog : public QDialog {
  Q_OBJECT
 public:
  NamePromptDialog(const QString& caption, const QString& groupLabel, QWidget* parent = nullptr);
  QLineEdit* mainEntry() const { return main_; }
  QLineEdit* firstEntry() const { return first_; }
  ui::NameAnswer Value() const;

 private:
  QLineEdit* main_;
  QLineEdit* first_;
};

// The "Please select:" list.
class SelectDialog : public QDialog {
  Q_OBJECT
 public:
  SelectDialog(const QString& caption, const std::vector<std::string>& lines, int selected,
               QWidget* parent = nullptr);
  QListWidget* list() const { return list_; }
  int Value() const;

 private:
  QListWidget* list_;
};

// The width of an entry that shows `chars` capitals without scrolling.
int EntryWidthFor(QLineEdit* entry, int chars);

// "OK" (the default) and "Cancel", accepting and rejecting the dialog.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);

}  // namespace kv::app
