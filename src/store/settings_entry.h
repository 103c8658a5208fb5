// Reading what a clerk typed into a settings form or prompt, and the snapshot a settings form
// is filled from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/shop.h"
#include "ui/form.h"

namespace kv::store {

// The first `firstChars` characters of an entry read as a whole number: blanks around it and a
// sign are allowed, anything else is not a number.
std::optional<std::int64_t> ReadWholeNumber(std::string_view text,
                                            std::size_t firstChars = std::string_view::npos);
// The same, and only when it lies in [low, high].
std::optional<std::int64_t> ReadNumberInRange(std::string_view text, std::int64_t low,
                                              std::int64_t high,
                                              std::size_t firstChars = std::string_view::npos);

// "%I64d"
std::string NumberText(std::int64_t value);

// A copy of the settings taken under the DataMutex, so a form can show them while the lock is
// free for the client terminals.
[[nodiscard]] ConfigRecord SettingsSnapshot(const Shop& shop) EXCLUDES(shop.dataMutex);
// The same for the store heading.
[[nodiscard]] StoreHeading HeadingSnapshot(const Shop& shop) EXCLUDES(shop.dataMutex);

// The ids of the OK and Cancel buttons of the settings forms.
inline constexpr std::string_view kOkButton = "ok";
inline constexpr std::string_view kCancelButton = "cancel";

// Fields and buttons of the settings forms.
ui::Field CheckField(std::string id, std::string label, bool checked, std::string group = {});
ui::Field EntryField(std::string id, std::string label, std::string text, std::size_t limit,
                     ui::FieldKind kind = ui::FieldKind::Text, std::string group = {});
ui::Field NoteField(std::string id, std::string text);

}  // namespace kv::store
