/*
 * Formats list lines and cuts time stamps by fixed position, checking lengths first so that a
 * short stamp gives less text, or year 0, instead of an exception.
 */
#include "lists/list_text.h"

#include <vector>

#include "store/dates.h"

namespace kv::lists {

std::string Line(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  va_list again;
  // The first vsnprintf uses up args while measuring, so the second needs its own copy.
  va_copy(again, args);
  const int size = std::vsnprintf(nullptr, 0, pattern, args);
  va_end(args);
  std::string out;
  if (size > 0) {
    // One byte more for the terminating zero, which out leaves off.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), pattern, again);
    out.assign(buffer.data(), static_cast<std::size_t>(size));
  }
  va_end(again);
  return out;
}

std::string StampTime(std::string_view stamp) {
  return std::string(stamp.substr(0, std::min<std::size_t>(5, stamp.size())));
}

std::string StampDate(std::string_view stamp) {
  return stamp.size() > 5 ? std::string(stamp.substr(5, 10)) : std::string();
}

// "09:3005/11/1998" gives 1998; a non-digit in the year's places gives 0.
int StampYear(std::string_view stamp) {
  if (stamp.size() < 15) return 0;
  int year = 0;
  for (char c : stamp.substr(11, 4)) {
    if (c < '0' || c > '9') return 0;
    year = year * 10 + (c - '0');
  }
  return year;
}

std::string ReadableOrStored(std::string_view stamp) {
  if (auto readable = store::ReadableDate(stamp)) return *readable;
  return StampDate(stamp);
}

}  // namespace kv::lists
