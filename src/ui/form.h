// A form is data: fields and buttons plus two handlers written by the subsystem that owns it.
// Any front end renders it; tests answer it by filling fields and pressing a button.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::ui {

class Canvas;

enum class FieldKind {
  Text,        // one-line entry
  Number,      // one-line entry of digits (and sign / point)
  Check,       // check box: `checked`
  Radio,       // radio group: `choices`, `choice`
  DropDown,    // drop-down list: `choices`, `choice`
  ListBox,     // list box: `choices`, `choice`
  MultiLine,   // multi-line text
  Day,         // day list 1..31: `choice` is the day
  Month,       // month list 1..12: `choice` is the month
  Year,        // year list: `choices` hold the years, `choice` the position
  Slider,      // slider: `choice` between `minimum` and `maximum`
  Picture,     // a picture from the file named in `text`
  Calendar,    // month calendar: `text` holds "DD/MM/YYYY"
  ListGrid,    // the 13 x 4 list grid: `grid`
  Drawing,     // an area painted through `paint`
  Label,       // static text
};

struct Field {
  std::string id;     // stable key for handlers and tests
  std::string label;  // shown beside the field and exposed as its accessible name
  FieldKind kind = FieldKind::Text;
  std::string text;
  bool checked = false;
  int choice = -1;
  std::vector<std::string> choices;
  std::vector<std::array<std::string, 4>> grid;
  std::function<void(Canvas&)> paint;
  int limit = 0;  // maximum characters, 0 for none
  int minimum = 0;
  int maximum = 0;
  bool readOnly = false;
  bool required = false;   // shown yellow
  bool upperCase = false;  // letters turned to capitals as they are typed
  bool masked = false;     // typed characters are hidden (passwords)
  bool digitsOnly = false;  // keys other than digits are refused as they are typed
  bool enabled = true;
  bool visible = true;
  std::string group;  // group box caption the field sits in
};

struct Button {
  std::string id;
  std::string text;
  bool isDefault = false;
  bool visible = true;
  bool enabled = true;
};

struct Form {
  std::string id;  // the dialog's name
  std::string caption;
  std::vector<Field> fields;
  std::vector<Button> buttons;
  std::string focus;  // id of the field that takes the input focus
  // The window has no close button and Escape does nothing: only a button closes it.
  bool noClose = false;

  // Called after the clerk changes a field.
  std::function<void(Form&, Field&)> onEdit;
  // Called when a button is pressed; true closes the form. Without a handler every button closes.
  std::function<bool(Form&, const Button&)> onButton;

  Field& Add(Field field);
  Button& AddButton(std::string id, std::string text, bool isDefault = false);
  // "OK" (id "ok", the default) and "Cancel" (id "cancel").
  void AddOkCancel();
  Field& operator[](std::string_view fieldId);
  const Field& operator[](std::string_view fieldId) const;
  Field* Find(std::string_view fieldId);
  Button* FindButton(std::string_view buttonId);

  // Presses a button as a front end does: runs onButton; returns whether the form closes.
  bool Press(std::string_view buttonId);
  // Changes a text field as typing does (upper-casing and the limit), then runs onEdit.
  void Type(std::string_view fieldId, std::string_view value);
};

// Applies a field's typing rules (capitals, limit) to a text.
std::string ApplyTypingRules(const Field& field, std::string_view value);
// The text of a form's entry as its typing rules leave it.
std::string Typed(const Form& form, std::string_view id);

}  // namespace kv::ui
