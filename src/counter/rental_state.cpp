/*
 * Parses a typed amount in one left-to-right pass, summing the digits before and after the point
 * separately and giving up at the first character that does not fit.
 */
#include "counter/rental_state.h"

#include <cmath>
#include <cstdlib>

#include "ui/typed_numbers.h"

namespace kv::counter {

std::optional<double> ReadMoneyEntry(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  double whole = 0, fraction = 0, scale = 1;
  bool digits = false, point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // A second point also ends here, so "1.2.3" gives nothing.
    if (c < '0' || c > '9') return std::nullopt;
    digits = true;
    if (point) {
      scale /= 10;
      fraction += (c - '0') * scale;
    } else {
      whole = whole * 10 + (c - '0');
      // Checked at each digit, so a long run of digits cannot grow without bound.
      if (whole > kMaxMoneyEntry) return std::nullopt;
    }
  }
  // Blank text, "-" and "." have no digit; "5." and ".5" pass.
  if (!digits) return std::nullopt;
  const double v = whole + fraction;
  // The fraction can still exceed the limit: "1000000.5" passes the check in the loop.
  if (v > kMaxMoneyEntry) return std::nullopt;
  return negative ? -v : v;
}

}  // namespace kv::counter
