// How each kind of form field is shown: one class per kind makes its widgets, writes every change
// of them back into its field, shows the field again after a handler changed it, and says where
// the keyboard goes in it. The form dialog lays the views out and runs the handlers.
#pragma once

#include <QString>
#include <QValidator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/form.h"

class QWidget;

namespace kv::app {

// What a view needs of the dialog around it.
struct FieldHost {
  ui::Form& form;
  // Applies a change of the widgets to the field (true when it changed the field) and then runs
  // the form's edit handler. The dialog drops changes made while it shows the form's values
  // itself, so its refreshes are not echoed back.
  std::function<void(const std::string& id, const std::function<bool(ui::Field&)>& change)> edit;
  // Presses the form's default button (a double click in a list).
  std::function<void()> pressDefault;
  int screenWidth = 800;
};

class FieldView {
 public:
  virtual ~FieldView() = default;

  const std::string& id() const { return id_; }
  ui::FieldKind kind() const { return kind_; }
  // The widget that shows the field (and carries its name), and what the layout holds: the
  // widget itself or a box around it.
  QWidget* editor() const { return editor_; }
  QWidget* holder() const { return holder_ ? holder_ : editor_; }

  // Whether the view can show the field without being made again.
  virtual bool Fits(const ui::Field& field) const { return field.kind == kind_; }
  // Shows the field's values, size and state.
  void Refresh(const ui::Field& field);
  // Puts the keyboard in the field.
  virtual void Focus();
  // The widgets Tab stops at, in order.
  virtual std::vector<QWidget*> TabStops() const;
  // From now on changes of the widgets (which are on their way out) are ignored.
  void Retire() { retired_ = true; }

 protected:
  FieldView(FieldHost& host, const ui::Field& field);
  // Reports a change of the widgets.
  void Edit(const std::function<bool(ui::Field&)>& change) {
    if (!retired_) host_.edit(id_, change);
  }
  virtual void Show(const ui::Field& field) = 0;
  // A read-only view stays enabled so that it can be read (and scrolled); others are disabled.
  virtual bool ReadableWhenReadOnly() const { return false; }
  // Whether it can show a required field's colour.
  virtual bool ShowsRequired() const { return false; }

  FieldHost& host_;
  QWidget* editor_ = nullptr;
  QWidget* holder_ = nullptr;

 private:
  std::string id_;
  ui::FieldKind kind_;
  bool retired_ = false;
};

// An entry of the shop's text: a character the shop's set cannot hold is not typed (its key does
// nothing, a paste holding one is refused), so the entry's limit counts the bytes the record
// keeps. With `capitals` the set's letters turn to capitals as they are typed; text put in the
// entry with Accept (a stored name proposed for amending) keeps its letters as they are.
class ShopTextValidator : public QValidator {
 public:
  ShopTextValidator(QObject* parent, bool capitals) : QValidator(parent), capitals_(capitals) {}
  void Accept(const QString& text) { accepted_ = text; }
  State validate(QString& input, int& pos) const override;

 private:
  bool capitals_;
  mutable QString accepted_;  // the entry's text as last accepted
};

// Accepts digits only.
class DigitsValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

std::unique_ptr<FieldView> MakeFieldView(FieldHost& host, const ui::Field& field, QWidget* parent);

// A check box's label broken into lines of at most about `width` characters at blanks, so a long
// option does not widen its form past the screen.
QString Wrapped(const std::string& text, int width = 90);

}  // namespace kv::app
