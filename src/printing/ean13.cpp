#include "printing/ean13.h"

#include <algorithm>

namespace kv::printing {

namespace {

// Left-hand odd parity (L) codes of the digits, seven modules each, most significant first.
// The even (G) code is the R code reversed and the R code is L with every module inverted.
constexpr std::array<const char*, 10> kLCodes = {"0001101", "0011001", "0010011", "0111101",
                                                 "0100011", "0110001", "0101111", "0111011",
                                                 "0110111", "0001011"};

// Which of the six left digits use the G code, chosen by the first digit ('G' at a G place).
constexpr std::array<const char*, 10> kParity = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                                 "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

char CheckDigit(std::string_view twelve) {
  int sum = 0;
  for (std::size_t i = 0; i < 12; ++i) {
    const int d = twelve[i] - '0';
    sum += (i % 2 == 1) ? 3 * d : d;  // digits 2, 4, ..., 12 weigh three
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Module `bit` (0 to 6) of digit `d` in code 'L', 'G' or 'R'.
bool DigitModule(int d, char code, int bit) {
  const char* l = kLCodes[static_cast<std::size_t>(d)];
  switch (code) {
    case 'L':
      return l[bit] == '1';
    case 'R':
      return l[bit] == '0';
    default:  // G: R read backwards
      return l[6 - bit] == '0';
  }
}

}  // namespace

std::optional<std::string> Ean13Digits(std::string_view digits) {
  if ((digits.size() != 12 && digits.size() != 13) || !AllDigits(digits)) return std::nullopt;
  const char check = CheckDigit(digits);
  if (digits.size() == 13 && digits[12] != check) return std::nullopt;
  std::string out(digits.substr(0, 12));
  out += check;
  return out;
}

std::optional<std::string> Ean13DigitsOfNumber(long long number) {
  if (number < 0) return std::nullopt;
  std::string text = std::to_string(number);
  if (text.size() < 12) text.insert(0, 12 - text.size(), '0');
  text.resize(12);
  return text;
}

bool Ean13GuardModule(int module) {
  return (module >= 1 && module <= 3) || (module >= 46 && module <= 50) ||
         (module >= 93 && module <= 95);
}

std::array<bool, 95> Ean13Modules(std::string_view digits) {
  std::array<bool, 95> modules{};
  if (digits.size() != 13 || !AllDigits(digits)) return modules;
  auto set = [&](int module, bool bar) { modules[static_cast<std::size_t>(module - 1)] = bar; };
  set(1, true);
  set(3, true);
  set(47, true);
  set(49, true);
  set(93, true);
  set(95, true);
  const char* parity = kParity[static_cast<std::size_t>(digits[0] - '0')];
  for (int k = 0; k < 6; ++k) {
    const int left = digits[static_cast<std::size_t>(k) + 1] - '0';
    const int right = digits[static_cast<std::size_t>(k) + 7] - '0';
    for (int bit = 0; bit < 7; ++bit) {
      set(4 + 7 * k + bit, DigitModule(left, parity[k], bit));
      set(51 + 7 * k + bit, DigitModule(right, 'R', bit));
    }
  }
  return modules;
}

void DrawEan13(ui::Canvas& canvas, int left, int top, int moduleWidth, int height,
               std::string_view digits, bool withDigits) {
  const auto modules = Ean13Modules(digits);
  const int guardHeight = height + height * 12 / 100;
  const ui::Colour black{0, 0, 0};
  // Runs of adjacent bars of the same height become one rectangle.
  int m = 1;
  while (m <= 95) {
    if (!modules[static_cast<std::size_t>(m - 1)]) {
      ++m;
      continue;
    }
    const bool guard = Ean13GuardModule(m);
    int end = m;
    while (end + 1 <= 95 && modules[static_cast<std::size_t>(end)] &&
           Ean13GuardModule(end + 1) == guard)
      ++end;
    canvas.FillRect(ui::Rect{left + m * moduleWidth, top, left + (end + 1) * moduleWidth,
                             top + (guard ? guardHeight : height)},
                    black);
    m = end + 1;
  }
  if (!withDigits || digits.size() != 13) return;
  const int y = top + height;
  canvas.Text(left, y, digits.substr(0, 1), ui::Align::Right);
  canvas.Text(left + 25 * moduleWidth, y, digits.substr(1, 6), ui::Align::Centre);
  canvas.Text(left + 72 * moduleWidth, y, digits.substr(7, 6), ui::Align::Centre);
}

}  // namespace kv::printing
