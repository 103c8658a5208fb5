/*
 * Tells whether an index holds records from a given number on, and asks for a list's starting
 * number.
 */
#include "lists/index_list.h"

#include "ui/typed_numbers.h"

namespace kv::lists {

bool AnyFrom(const store::Shop&, const store::RecordIndex& index, std::int64_t start) {
  // Entries numbered below 1 are passed over, so an index holding only those counts as empty.
  for (std::size_t pos = index.FindPosition(start < 1 ? 1 : start); pos < index.Size(); ++pos)
    if (index.At(pos).number >= 1) return true;
  return false;
}

std::optional<std::int64_t> AskStartNumber(store::Shop& shop, std::string_view question) {
  const auto entry = shop.ui.Prompt(question, "1");
  if (!entry) return std::nullopt;
  const auto start = ui::ReadWholeNumber(*entry);
  if (!start || *start < 1 || *start > kMaxListNumber) return std::nullopt;
  return *start;
}

}  // namespace kv::lists
