/*
 * Forms log and display texts: printf-style formatting, blanking of control characters and
 * rewriting of line ends.
 */
#include "ui/text.h"

#include <cstdarg>
#include <cstdio>

namespace kv::ui {

std::string Format(const char* pattern, ...) {
  char buf[256];
  va_list args;
  va_start(args, pattern);
  const int n = std::vsnprintf(buf, sizeof buf, pattern, args);
  va_end(args);
  if (n < 0) return {};
  // n leaves out the closing zero, so 255 characters still fit the buffer and 256 do not.
  if (static_cast<std::size_t>(n) < sizeof buf)
    return std::string(buf, static_cast<std::size_t>(n));
  // Longer than the buffer: format again into a string of the exact length.
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  // The first vsnprintf used up the arguments, so they must be started afresh.
  va_start(args, pattern);
  std::vsnprintf(out.data(), out.size(), pattern, args);
  va_end(args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string WithoutControlCharacters(std::string_view text) {
  std::string out(text);
  // Without the cast, bytes above 127 would be negative where char is signed and be blanked too.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return out;
}

std::string WithLineEnds(std::string_view text, std::string_view lineEnd) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      // Steps over the LF of a CR LF pair, which would otherwise count as a second line end.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += lineEnd;
    } else if (text[i] == '\n') {
      out += lineEnd;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace kv::ui
