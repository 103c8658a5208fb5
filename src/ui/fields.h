// Builders of the fields small forms are made of.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ui/form.h"

namespace kv::ui {

// A tick box.
Field CheckField(std::string id, std::string label, bool checked, std::string group = {});
// A one-line entry with a character limit (0: none).
Field EntryField(std::string id, std::string label, std::string text, std::size_t limit,
                 FieldKind kind = FieldKind::Text, std::string group = {});
// A read-only line of a display form.
Field DisplayField(std::string id, std::string label, std::string group = {});
// Static text across the form (a note, or a line the form changes as it runs).
Field NoteField(std::string id, std::string text, std::string group = {});
// A list to choose from (drop-down, list box, radio group ...), `choice` selected (-1: none).
Field ChoiceField(std::string id, std::string label, FieldKind kind,
                  std::vector<std::string> choices, int choice, std::string group = {});

}  // namespace kv::ui
