// Texts the system forms: printf-style formatting into a std::string, and text from outside
// made safe to write into the line-oriented operations log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::ui {

// A text formed from a printf-style pattern; 64-bit numbers go in as long long ("%lld").
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// A 64-bit record number as Format's "%lld" takes it.
inline long long AsLongLong(std::int64_t n) {
  return static_cast<long long>(n);
}

// The text with every control character (below 32: CR, LF, tab ...) replaced by a blank, byte
// for byte, so that text a terminal sent cannot start lines of its own in the operations log.
std::string WithoutControlCharacters(std::string_view text);

// The text with every line end - CR LF, a bare LF or a bare CR - written as `lineEnd`: "\r\n"
// for the texts the system prints and keeps in files, "\n" for a text box, which hands over
// and shows bare line feeds.
std::string WithLineEnds(std::string_view text, std::string_view lineEnd);

}  // namespace kv::ui
