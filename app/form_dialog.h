// The one dialog that renders any Form from its fields and runs its handlers, so the subsystems
// add forms without writing Qt code.
#pragma once

#include <QDialog>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/form.h"

class QAbstractButton;
class QButtonGroup;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kv::app {

class FormDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FormDialog(ui::Form& form, QWidget* parent = nullptr);

  // The id of the button that closed the dialog; empty when it was closed otherwise.
  const std::string& pressed() const { return pressed_; }
  // The editor of a field, and a button, by id (nullptr when absent).
  QWidget* fieldWidget(std::string_view id) const;
  QPushButton* button(std::string_view id) const;
  // Presses a button as a click does: runs the form's handler, closes when it says so.
  void Press(const std::string& id);

 protected:
  // Escape and the close box: nothing for a form that only its buttons close; "Cancel" when the
  // form has one; else a plain close.
  void reject() override;

 private:
  struct View {
    std::string id;
    ui::FieldKind kind;
    QWidget* editor = nullptr;
    QLabel* label = nullptr;  // the label beside or above the editor
    QFormLayout* layout = nullptr;
    QButtonGroup* radios = nullptr;
    std::vector<std::string> choices;  // as last put into the widget
    std::string shown;                 // picture file as last loaded
  };

  void Build();
  void Refresh();
  bool SameShape() const;
  QWidget* MakeEditor(View& view, const ui::Field& field, QWidget* parent);
  void AddRow(View& view, const ui::Field& field, QFormLayout* layout);
  void Connect(View& view);
  void RefreshField(View& view, const ui::Field& field);
  // A widget changed its field: run onEdit and show what the handler made of the form.
  void Edited(const std::string& id);
  View* ViewOf(std::string_view id);

  ui::Form& form_;
  std::string pressed_;
  bool refreshing_ = false;
  QWidget* content_ = nullptr;
  QVBoxLayout* outer_ = nullptr;
  std::vector<View> views_;
  std::vector<std::pair<std::string, QPushButton*>> buttons_;
  std::vector<std::string> shapeButtons_;
};

}  // namespace kv::app
