/*
 * Reads numbers from typed text by walking an index over blanks, a sign and digits.
 * ReadWholeNumber refuses an entry with anything left over or too large, and ReadNumberInRange
 * adds bounds to it. LeadingNumber stops at the first other character and holds large values at
 * the limit, which LeadingInt narrows to 32 bits.
 */
#include "ui/typed_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace kv::ui {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

// A sign at `i`: moves past it and tells whether it was a minus.
bool ReadSign(std::string_view text, std::size_t& i) {
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) return text[i++] == '-';
  return false;
}

}  // namespace

std::optional<std::int64_t> ReadWholeNumber(std::string_view text, std::size_t firstChars) {
  // Cut before reading, so what lies beyond cannot spoil the number: with firstChars 3, "12 x"
  // reads as 12.
  text = text.substr(0, firstChars);
  std::size_t i = SkipBlanks(text, 0);
  const bool negative = ReadSign(text, i);
  const std::size_t digitsFrom = i;
  std::int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    // Tested before multiplying, as signed overflow is undefined. After 922337203685477580 a 7
    // still fits and gives kMax, but an 8 is refused. The sign comes last, so the lowest 64-bit
    // number is refused as well.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Blanks or a sign alone are not a number.
  if (i == digitsFrom) return std::nullopt;
  if (SkipBlanks(text, i) != text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::int64_t> ReadNumberInRange(std::string_view text, std::int64_t low,
                                              std::int64_t high, std::size_t firstChars) {
  auto value = ReadWholeNumber(text, firstChars);
  if (!value || *value < low || *value > high) return std::nullopt;
  return value;
}

std::int64_t LeadingNumber(std::string_view text) {
  std::size_t i = SkipBlanks(text, 0);
  const bool negative = ReadSign(text, i);
  std::int64_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const int digit = text[i] - '0';
    // Once at kMax the value stays there, since the test holds for every further digit.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

std::int32_t LeadingInt(std::string_view text) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(LeadingNumber(text), std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
}

double LeadingAmount(std::string_view text) {
  std::size_t i = SkipBlanks(text, 0);
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point)
      point = true;
    else if (!IsDigit(c))
      break;
    number += c;
  }
  const double value = std::strtod(number.c_str(), nullptr);
  // Hundreds of digits can overflow a double to infinity, which reads as 0.
  return std::isfinite(value) ? value : 0.0;
}

std::optional<int> DigitsAt(std::string_view text, std::size_t pos, std::size_t count) {
  // Subtracting, once pos is known to be inside the text, avoids the wrap-around that pos + count
  // could suffer.
  if (pos > text.size() || count > text.size() - pos) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace kv::ui
