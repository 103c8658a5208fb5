/*
 * Pins down how typed text becomes numbers. The strict readings give nothing on a stray character
 * or a value out of range, while the lenient ones take the leading part, or zero when there is
 * none.
 */
#include "ui/typed_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace kv::ui {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The two readings side by side: a whole entry is a number or nothing; a leading reading takes
// the digits at the start and ignores the rest.
struct NumberCase {
  const char* text;
  std::optional<std::int64_t> whole;
  std::int64_t leading;
};

// Past 64 bits the leading reading is held at the limit; on the negative side that is -kMax, one
// above the type's smallest value.
TEST(TypedNumbers, WholeAndLeadingReadingsDifferAtTheirEdges) {
  const NumberCase cases[] = {
      {"42", 42, 42},
      {"  42  ", 42, 42},
      {"-7", -7, -7},
      {"+7", 7, 7},
      {"12AB", std::nullopt, 12},
      {"AB12", std::nullopt, 0},
      {"", std::nullopt, 0},
      {"   ", std::nullopt, 0},
      {"-", std::nullopt, 0},
      {"1 2", std::nullopt, 1},
      {"\t5", 5, 5},
      {"9223372036854775807", kMax, kMax},
      {"99999999999999999999", std::nullopt, kMax},
      {"-99999999999999999999", std::nullopt, -kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadWholeNumber(c.text), c.whole) << '"' << c.text << '"';
    EXPECT_EQ(LeadingNumber(c.text), c.leading) << '"' << c.text << '"';
  }
}

TEST(TypedNumbers, WholeReadingCountsOnlyTheFirstCharactersAndItsRange) {
  EXPECT_EQ(ReadWholeNumber("12345X", 5), 12345);  // what lies past the entry's width is not read
  EXPECT_EQ(ReadWholeNumber("12345X", 6), std::nullopt);
  // Both ends belong to the range.
  EXPECT_EQ(ReadNumberInRange("60", 1, 60), 60);
  EXPECT_EQ(ReadNumberInRange("61", 1, 60), std::nullopt);
  EXPECT_EQ(ReadNumberInRange("0", 1, 60), std::nullopt);
}

TEST(TypedNumbers, LeadingIntIsHeldToThirtyTwoBits) {
  EXPECT_EQ(LeadingInt("NONE"), 0);
  EXPECT_EQ(LeadingInt("3000000000"), std::numeric_limits<std::int32_t>::max());
  // Unlike the 64-bit reading, this one reaches the type's true minimum, -2147483648.
  EXPECT_EQ(LeadingInt("-3000000000"), std::numeric_limits<std::int32_t>::min());
}

// An exponent is not read, so 1E3 stops at the E and gives 1. INF and NAN, which strtod would
// accept, count as text without digits.
TEST(TypedNumbers, LeadingAmountReadsDigitsAndOnePointOnly) {
  const std::pair<const char*, double> cases[] = {
      {"12.50", 12.5}, {" -3.25", -3.25}, {"1.2.3", 1.2}, {"1E3", 1.0},
      {"INF", 0.0},    {"NAN", 0.0},      {"", 0.0},
  };
  for (const auto& [text, value] : cases) EXPECT_DOUBLE_EQ(LeadingAmount(text), value) << text;
  EXPECT_EQ(LeadingAmount(std::string(400, '9')), 0.0);  // beyond any float: not infinite
}

TEST(TypedNumbers, DigitsAtWantsEveryDigitInPlace) {
  // Positions count from zero: the two characters from 5 are "05". A blank among them, or a text
  // that ends too soon, gives nothing.
  EXPECT_EQ(DigitsAt("12:3005/10/2007", 5, 2), 5);
  EXPECT_EQ(DigitsAt("12:3005/10/2007", 11, 4), 2007);
  EXPECT_EQ(DigitsAt("12:30 5/10/2007", 5, 2), std::nullopt);
  EXPECT_EQ(DigitsAt("12:30", 3, 4), std::nullopt);
  EXPECT_EQ(DigitsAt("12:30", 9, 1), std::nullopt);
}

}  // namespace
}  // namespace kv::ui
