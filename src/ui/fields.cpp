/*
 * Each builder takes its strings by value, moves them into a new Field and sets just what that
 * sort of field needs, leaving the other members at their defaults.
 */
#include "ui/fields.h"

namespace kv::ui {

Field CheckField(std::string id, std::string label, bool checked, std::string group) {
  // Designated initialisers must keep the order in which Field declares its members.
  Field f{.id = std::move(id), .label = std::move(label), .kind = FieldKind::Check};
  f.checked = checked;
  f.group = std::move(group);
  return f;
}

Field EntryField(std::string id, std::string label, std::string text, std::size_t limit,
                 FieldKind kind, std::string group) {
  Field f{.id = std::move(id), .label = std::move(label), .kind = kind};
  f.text = std::move(text);
  f.limit = static_cast<int>(limit);
  f.group = std::move(group);
  return f;
}

Field DisplayField(std::string id, std::string label, std::string group) {
  // No kind is given, so the field keeps Field's default one.
  Field f{.id = std::move(id), .label = std::move(label)};
  f.readOnly = true;
  f.group = std::move(group);
  return f;
}

Field NoteField(std::string id, std::string text, std::string group) {
  // The words go into text, and the label is left unset.
  Field f{.id = std::move(id), .kind = FieldKind::Label};
  f.text = std::move(text);
  f.group = std::move(group);
  return f;
}

Field ChoiceField(std::string id, std::string label, FieldKind kind,
                  std::vector<std::string> choices, int choice, std::string group) {
  Field f{.id = std::move(id), .label = std::move(label), .kind = kind};
  f.choices = std::move(choices);
  // Stored as given, with no range check: for three choices pass 0 to 2, or -1.
  f.choice = choice;
  f.group = std::move(group);
  return f;
}

}  // namespace kv::ui
