#include "store/settings_entry.h"

namespace kv::store {

std::optional<std::int64_t> ReadWholeNumber(std::string_view text, std::size_t firstChars) {
  text = text.substr(0, firstChars);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t digitsFrom = i;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (INT64_MAX - 9) / 10) return std::nullopt;  // far outside every range
    value = value * 10 + (text[i] - '0');
  }
  if (i == digitsFrom) return std::nullopt;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::int64_t> ReadNumberInRange(std::string_view text, std::int64_t low,
                                              std::int64_t high, std::size_t firstChars) {
  auto value = ReadWholeNumber(text, firstChars);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

std::string NumberText(std::int64_t value) {
  return std::to_string(value);
}

ConfigRecord SettingsSnapshot(const Shop& shop) {
  DataLock lock(shop.dataMutex);
  return shop.config;
}

StoreHeading HeadingSnapshot(const Shop& shop) {
  DataLock lock(shop.dataMutex);
  return shop.heading;
}

ui::Field CheckField(std::string id, std::string label, bool checked, std::string group) {
  ui::Field f{.id = std::move(id), .label = std::move(label), .kind = ui::FieldKind::Check};
  f.checked = checked;
  f.group = std::move(group);
  return f;
}

ui::Field EntryField(std::string id, std::string label, std::string text, std::size_t limit,
                     ui::FieldKind kind, std::string group) {
  ui::Field f{.id = std::move(id), .label = std::move(label), .kind = kind};
  f.text = std::move(text);
  f.limit = static_cast<int>(limit);
  f.group = std::move(group);
  return f;
}

ui::Field NoteField(std::string id, std::string text) {
  return ui::Field{.id = std::move(id), .label = std::move(text), .kind = ui::FieldKind::Label};
}

}  // namespace kv::store
