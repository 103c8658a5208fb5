// The one dialog that renders any Form from its fields and runs its handlers, so the subsystems
// add forms without writing Qt code. It follows the form's layout hints (sections, columns,
// bands, fields side by side, tables, entry widths) and never opens larger than the screen: a
// form that is still too tall scrolls its fields while the buttons stay in view.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "field_views.h"
#include "ui/form.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kv::app {

struct PlanPart;
struct PlanSection;

class FormDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FormDialog(ui::Form& form, QWidget* parent = nullptr);
  ~FormDialog() override;

  // The id of the button that closed the dialog; empty when it was closed otherwise.
  const std::string& pressed() const { return pressed_; }
  // The editor of a field, and a button, by id (nullptr when absent).
  QWidget* fieldWidget(std::string_view id) const;
  QPushButton* button(std::string_view id) const;
  // Presses a button as a click does: runs the form's handler, closes when it says so.
  void Press(const std::string& id);
  // Runs the form's due action over the dialog, then shows what it changed (or closes).
  void RunDueAction();

 protected:
  // Escape and the close box: nothing for a form that only its buttons close; "Cancel" when the
  // form has one; else a plain close.
  void reject() override;
  void showEvent(QShowEvent* event) override;

 private:
  struct View {
    std::unique_ptr<FieldView> field;
    QLabel* label = nullptr;  // the label beside or above the editor
  };

  void Build();
  void Refresh();
  bool SameShape() const;
  QWidget* MakeSection(const PlanSection& section, QWidget* parent);
  void AddLines(const PlanPart& part, QGridLayout* grid, QWidget* parent);
  void AddTable(const PlanPart& part, QGridLayout* grid, QWidget* parent);
  View& MakeView(int fieldIndex, QWidget* parent);
  void RefreshLabel(View& view, const ui::Field& field);
  // Tab visits the fields in the order they were laid out, then the buttons.
  void ChainTabs();
  // A widget changed its field: run onEdit and show what the handler made of the form.
  void Edited(const std::string& id);
  // Puts the keyboard in the field (or button) named, else where the form starts it.
  void FocusStart(std::string_view id = {});
  void PressDefault();
  // The widgets made again when the form's shape changed, else refreshed.
  void ShowChanges();
  // A handler or action may send the keyboard to another field (the next line of a rental).
  void FollowFocus();
  // Sizes the window to its content, within the screen's free area.
  void FitToScreen();
  QSize ContentSize();
  View* ViewOf(std::string_view id);

  ui::Form& form_;
  FieldHost host_;
  std::string pressed_;
  bool refreshing_ = false;
  bool shown_ = false;
  QWidget* content_ = nullptr;  // the fields (and a keypad), inside the scroll area
  QWidget* buttonBar_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QVBoxLayout* outer_ = nullptr;
  QSize fitted_;                     // the content size the window was last fitted to
  std::vector<View> views_;          // in the form's field order
  std::vector<FieldView*> laidOut_;  // in the order they were laid out
  std::vector<std::pair<std::string, QPushButton*>> buttons_;
  std::vector<std::string> shapeButtons_;
};

}  // namespace kv::app
