#include "printing/ean13.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_printing.h"

namespace kv::printing {
namespace {

struct DigitsCase {
  std::string input;
  std::optional<std::string> expected;
};

TEST(Ean13, CheckDigitIsAppendedOrVerified) {
  const DigitsCase cases[] = {
      {"000000000123", "0000000001236"},  // sum 3 x (1 + 3) + 2 = 14
      {"590123412345", "5901234123457"},  {"400638133393", "4006381333931"},
      {"4006381333931", "4006381333931"},  // thirteen with the right check digit
      {"4006381333932", std::nullopt},     // wrong check digit
      {"000000000000", "0000000000000"},  {"12345", std::nullopt},
      {"12345678901a", std::nullopt},     {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Ean13Digits(c.input), c.expected) << c.input;
}

TEST(Ean13, NumbersArePaddedToTwelveDigits) {
  EXPECT_EQ(Ean13DigitsOfNumber(1234), "000000001234");
  EXPECT_EQ(Ean13DigitsOfNumber(0), "000000000000");
  EXPECT_EQ(Ean13DigitsOfNumber(1234567890123456), "123456789012");  // first twelve count
  EXPECT_EQ(Ean13DigitsOfNumber(-1), std::nullopt);
}

std::string Bars(const std::array<bool, 95>& modules) {
  std::string s;
  for (bool b : modules) s += b ? '1' : '0';
  return s;
}

TEST(Ean13, ModulesFollowTheParityOfTheFirstDigit) {
  // 5: L G G L L G on the left; R codes on the right.
  EXPECT_EQ(Bars(Ean13Modules("5901234123457")),
            "101"
            "0001011"
            "0100111"
            "0110011"
            "0010011"
            "0111101"
            "0011101"
            "01010"
            "1100110"
            "1101100"
            "1000010"
            "1011100"
            "1001110"
            "1000100"
            "101");
  // A first digit 0 is a UPC-A symbol: every left digit in the L code.
  EXPECT_EQ(Bars(Ean13Modules("0000000001236")).substr(3, 42),
            "000110100011010001101000110100011010001101");
  EXPECT_EQ(Bars(Ean13Modules("123")), std::string(95, '0'));
}

TEST(Ean13, DrawingPlacesModulesAndTallGuards) {
  test::RecordingCanvas canvas;
  DrawEan13(canvas, 1000, 2000, 40, 1000, "5901234123457", false);
  ASSERT_FALSE(canvas.filled.empty());
  EXPECT_TRUE(canvas.Texts().empty());
  // The left guard's first bar is module 1; the right guard's last bar ends after module 95.
  EXPECT_EQ(canvas.filled.front().left, 1000 + 40);
  EXPECT_EQ(canvas.filled.front().right, 1000 + 80);
  EXPECT_EQ(canvas.filled.back().left, 1000 + 95 * 40);
  EXPECT_EQ(canvas.filled.back().right, 1000 + 96 * 40);
  int barModules = 0;
  for (const auto& r : canvas.filled) {
    EXPECT_EQ(r.top, 2000);
    const int firstModule = (r.left - 1000) / 40;
    const bool guard = Ean13GuardModule(firstModule);
    EXPECT_EQ(r.bottom, 2000 + (guard ? 1120 : 1000)) << "module " << firstModule;
    barModules += (r.right - r.left) / 40;
  }
  const auto modules = Ean13Modules("5901234123457");
  EXPECT_EQ(barModules, std::count(modules.begin(), modules.end(), true));

  test::RecordingCanvas withDigits;
  DrawEan13(withDigits, 0, 0, 10, 500, "5901234123457", true);
  EXPECT_EQ(withDigits.AllText(), "5 901234 123457\n");
}

}  // namespace
}  // namespace kv::printing
