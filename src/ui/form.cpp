/*
 * Looks up a form's fields and buttons by id, carries presses, edits and the due action to the
 * form's handlers, and applies the typing rules. Find and FindButton answer an unknown id with
 * nullptr, while operator[] and Press end the program, as do Type and Typed, which go through
 * operator[]. The rules run when text is typed and again when Typed reads it, so text put straight
 * into a field is held to them too.
 */
#include "ui/form.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "ui/char_set.h"

namespace kv::ui {

namespace {

// An id the form does not have is a programming error, in every build: stop at once and name it
// rather than go on with a field that is not there.
[[noreturn]] void MissingId(const std::string& form, const char* what, std::string_view id) {
  // A string_view need not end in a zero byte, so its length goes along as the precision.
  std::fprintf(stderr, "form %s has no %s %.*s\n", form.c_str(), what, static_cast<int>(id.size()),
               id.data());
  std::abort();
}

}  // namespace

Field& Form::Add(Field field) {
  fields.push_back(std::move(field));
  // The reference points into the vector: adding another field may move them all and leave it
  // dangling.
  return fields.back();
}

Button& Form::AddButton(std::string buttonId, std::string text, bool isDefault) {
  buttons.push_back(Button{std::move(buttonId), std::move(text), isDefault});
  return buttons.back();
}

void Form::AddOkCancel() {
  AddButton("ok", "OK", true);
  AddButton("cancel", "Cancel");
}

Field* Form::Find(std::string_view fieldId) {
  for (auto& f : fields)
    if (f.id == fieldId) return &f;
  return nullptr;
}

const Field* Form::Find(std::string_view fieldId) const {
  // Casting const away is harmless here because the search changes nothing; the result is const
  // again.
  return const_cast<Form&>(*this).Find(fieldId);
}

Field& Form::operator[](std::string_view fieldId) {
  Field* f = Find(fieldId);
  if (!f) MissingId(id, "field", fieldId);
  return *f;
}

const Field& Form::operator[](std::string_view fieldId) const {
  return const_cast<Form&>(*this)[fieldId];
}

Button* Form::FindButton(std::string_view buttonId) {
  for (auto& b : buttons)
    if (b.id == buttonId) return &b;
  return nullptr;
}

const Button* Form::FindButton(std::string_view buttonId) const {
  return const_cast<Form&>(*this).FindButton(buttonId);
}

bool Form::Press(std::string_view buttonId) {
  Button* b = FindButton(buttonId);
  if (!b) MissingId(id, "button", buttonId);
  if (!onButton) return true;
  Button copy = *b;  // the handler may change the button list
  return onButton(*this, copy);
}

bool Form::RunDueAction() {
  if (!actionDue) return false;
  // Cleared before the action runs, so that an action which sets the mark again leaves it set for
  // another run.
  actionDue = false;
  return action && action(*this);
}

void Form::Type(std::string_view fieldId, std::string_view value) {
  Field& f = (*this)[fieldId];
  f.text = ApplyTypingRules(f, value);
  if (onEdit) onEdit(*this, f);
}

bool TakesTyping(const Field& field) {
  return (field.kind == FieldKind::Text || field.kind == FieldKind::Number ||
          field.kind == FieldKind::MultiLine) &&
         field.visible && field.enabled && !field.readOnly;
}

bool TakesFocus(const Field& field) {
  if (!field.visible || !field.enabled) return false;
  switch (field.kind) {
    case FieldKind::Label:
    case FieldKind::Picture:
    case FieldKind::Drawing:
      return false;
    case FieldKind::Check:
    case FieldKind::Radio:
    case FieldKind::Slider:
    case FieldKind::Calendar:
      return !field.readOnly;
    default:
      return true;
  }
}

const Field* StartField(const Form& form) {
  if (!form.focus.empty()) {
    // A named field that is hidden or disabled is passed over, and the searches below choose
    // instead.
    if (const Field* named = form.Find(form.focus); named && TakesFocus(*named)) return named;
    if (form.FindButton(form.focus)) return nullptr;
  }
  for (const auto& f : form.fields)
    if (TakesTyping(f)) return &f;
  for (const auto& f : form.fields)
    if (TakesFocus(f)) return &f;
  return nullptr;
}

Field RowHeading(std::string id, std::string text, std::string group) {
  Field f;
  f.id = std::move(id);
  f.kind = FieldKind::Label;
  f.text = std::move(text);
  f.group = std::move(group);
  // A blank rather than an empty heading, since an empty `column` would leave the field outside
  // the table.
  f.column = " ";
  return f;
}

Field PromptEntry(PromptKind kind) {
  Field f{.id = "entry"};
  switch (kind) {
    case PromptKind::Text:
      f.limit = static_cast<int>(kPromptLimit);
      f.upperCase = true;
      break;
    case PromptKind::Password:
      f.limit = static_cast<int>(kPromptLimit);
      f.masked = true;
      f.digitsOnly = true;
      break;
    case PromptKind::AsTyped:
      break;
  }
  return f;
}

std::string ApplyTypingRules(const Field& field, std::string_view value) {
  std::string out;
  for (char c : value)
    if (!field.digitsOnly || (c >= '0' && c <= '9')) out += c;
  // Cut only after the digits are picked out, so refused characters use up none of the limit: with
  // digitsOnly and a limit of 4, "12-34-56" gives "1234", not "123".
  if (field.limit > 0 && out.size() > static_cast<std::size_t>(field.limit))
    out.resize(field.limit);
  // Capitals of the shop's character set, so "é" becomes "É" as "e" becomes "E".
  if (field.upperCase) return UpperCase(out);
  return out;
}

std::string Typed(const Form& form, std::string_view id) {
  const Field& f = form[id];
  return ApplyTypingRules(f, f.text);
}

}  // namespace kv::ui
