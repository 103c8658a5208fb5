// Amounts of money typed into forms: a decimal fraction such as "2.50", "-3" or " .5 ".
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace kv::ui {

// Blanks around, an optional sign, digits with at most one point; nothing for anything else
// (letters, "nan", "1e9", an empty entry) or for more than `maxDigits` digits, so a typed
// amount never becomes NaN, infinite or too large to show.
inline std::optional<double> ReadTypedAmount(std::string_view text, std::size_t maxDigits = 12) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string number;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    number += text.front();
    text.remove_prefix(1);
  }
  std::size_t digits = 0;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return std::nullopt;
    }
    number += c;
  }
  if (digits == 0 || digits > maxDigits) return std::nullopt;
  return std::strtod(number.c_str(), nullptr);
}

}  // namespace kv::ui
