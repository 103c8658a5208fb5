// Numbers read from what a clerk typed into a prompt or a form entry. Two readings, which differ
// at their edges on purpose:
//  - a whole-entry reading (settings, clerk numbers): the entry must be a number and nothing
//    else, or it is not a number at all, so a wrong entry leaves a setting as it was;
//  - a leading reading (record fields, "number / name" entries), as the C library reads a
//    number: the digits at the start count, the rest of the entry is ignored, and an entry
//    without digits reads as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kv::ui {

// The first `firstChars` characters as a whole decimal number: blanks around it and a sign are
// allowed, anything else is not a number; so is a number too large for 64 bits.
std::optional<std::int64_t> ReadWholeNumber(std::string_view text,
                                            std::size_t firstChars = std::string_view::npos);
// The same, and only when it lies in [low, high].
std::optional<std::int64_t> ReadNumberInRange(std::string_view text, std::int64_t low,
                                              std::int64_t high,
                                              std::size_t firstChars = std::string_view::npos);

// Leading blanks, an optional sign and the digits that follow; the rest is ignored. 0 without
// digits; too many digits give the largest 64-bit number (with its sign).
std::int64_t LeadingNumber(std::string_view text);
// The same, held to the 32-bit range (record fields of 32 bits).
std::int32_t LeadingInt(std::string_view text);
// A decimal amount: leading blanks, an optional sign, digits with at most one point; the rest
// is ignored. 0 when nothing reads, and never infinite.
double LeadingAmount(std::string_view text);

// Exactly `count` decimal digits at `pos` (a part of a stored date or time), or nothing.
std::optional<int> DigitsAt(std::string_view text, std::size_t pos, std::size_t count);

}  // namespace kv::ui
