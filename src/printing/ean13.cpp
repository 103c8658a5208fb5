#include "printing/ean13.h"

namespace kv::printing {

namespace {

// The L patterns of the digits, 7 modules each, leftmost module in bit 6; G is L reversed and
// inverted, R is L inverted.
constexpr std::array<unsigned, 10> kLeftOdd = {0x0D, 0x19, 0x13, 0x3D, 0x23,
                                               0x31, 0x2F, 0x3B, 0x37, 0x0B};
// Which of digits 2 to 7 use the G pattern, by the first digit (bit 5 for digit 2).
constexpr std::array<unsigned, 10> kParity = {0x00, 0x0B, 0x0D, 0x0E, 0x13,
                                              0x19, 0x1C, 0x15, 0x16, 0x1A};

unsigned Reverse7(unsigned bits) {
  unsigned out = 0;
  for (int i = 0; i < 7; ++i) out |= ((bits >> i) & 1u) << (6 - i);
  return out;
}

bool IsDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

char CheckDigit(std::string_view twelve) {
  int sum = 0;
  for (std::size_t i = 0; i < 12; ++i) sum += (twelve[i] - '0') * (i % 2 == 1 ? 3 : 1);
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool IsGuard(int module) {
  return module < 3 || (module >= 45 && module < 50) || module >= 92;
}

}  // namespace

std::optional<std::string> Ean13Digits(std::string_view digits) {
  if ((digits.size() != 12 && digits.size() != 13) || !IsDigits(digits)) return std::nullopt;
  const char check = CheckDigit(digits);
  if (digits.size() == 13 && digits[12] != check) return std::nullopt;
  return std::string(digits.substr(0, 12)) + check;
}

std::array<bool, 95> Ean13Modules(std::string_view d) {
  std::array<bool, 95> m{};
  auto put = [&m](int at, unsigned bits, int count) {
    for (int i = 0; i < count; ++i)
      m[static_cast<std::size_t>(at + i)] = (bits >> (count - 1 - i)) & 1u;
  };
  put(0, 0x5, 3);  // 101
  const unsigned parity = kParity[static_cast<std::size_t>(d[0] - '0')];
  for (int k = 1; k <= 6; ++k) {
    const unsigned l = kLeftOdd[static_cast<std::size_t>(d[static_cast<std::size_t>(k)] - '0')];
    const bool even = (parity >> (6 - k)) & 1u;
    put(3 + 7 * (k - 1), even ? Reverse7(l ^ 0x7Fu) : l, 7);
  }
  put(45, 0x0A, 5);  // 01010
  for (int k = 7; k <= 12; ++k)
    put(50 + 7 * (k - 7),
        kLeftOdd[static_cast<std::size_t>(d[static_cast<std::size_t>(k)] - '0')] ^ 0x7Fu, 7);
  put(92, 0x5, 3);
  return m;
}

void DrawEan13(ui::Canvas& canvas, int left, int top, int moduleWidth, int height,
               std::string_view digits, bool withDigits) {
  const std::array<bool, 95> modules = Ean13Modules(digits);
  const int guardHeight = height * 112 / 100;
  for (int i = 0; i < 95; ++i) {
    if (!modules[static_cast<std::size_t>(i)]) continue;
    const int x = left + i * moduleWidth;
    canvas.FillRect(ui::Rect{x, top, x + moduleWidth, top + (IsGuard(i) ? guardHeight : height)},
                    ui::Colour{0, 0, 0});
  }
  if (!withDigits) return;
  const int y = top + height;
  canvas.Text(left - 7 * moduleWidth, y, digits.substr(0, 1));
  canvas.Text(left + 3 * moduleWidth, y, digits.substr(1, 6));
  canvas.Text(left + 50 * moduleWidth, y, digits.substr(7, 6));
}

}  // namespace kv::printing
