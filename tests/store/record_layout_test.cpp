/*
 * Pins where the configuration record keeps its fields, by writing through the setters and reading
 * the raw bytes at fixed offsets. A zeroed record comes first, so a nonzero byte can only come
 * from a setter.
 */
#include <gtest/gtest.h>

#include "store/config_record.h"
#include "store/fixed_text.h"

namespace kv::store {
namespace {

TEST(FixedText, TruncatesAndZeroFills) {
  FixedText<6> t;
  // Filled with junk so that the zeros checked below must come from the assignment; six bytes hold
  // five characters and a zero.
  std::memset(t.data, 'x', sizeof t.data);
  t = "ABCDEFGH";
  EXPECT_EQ(t.View(), "ABCDE");
  EXPECT_EQ(t.data[5], 0);
  t = "AB";
  EXPECT_EQ(t.View(), "AB");
  for (int i = 2; i < 6; ++i) EXPECT_EQ(t.data[i], 0);
}

TEST(ConfigRecord, BandLookupsUseTheirOwnTables) {
  ConfigRecord c{};
  std::memset(&c, 0, sizeof c);
  for (int b = 1; b <= 18; ++b) {
    c.SetBandPrice(b, 100 + b);
    c.SetBandOverdue(b, 200 + b);
    c.SetBandDays(b, b % 7);
  }
  auto* raw = reinterpret_cast<const unsigned char*>(&c);
  auto i32At = [&](std::size_t off) {
    // Copied out because an offset such as 7086, the band 10 price, is not a multiple of four.
    std::int32_t v;
    std::memcpy(&v, raw + off, 4);
    return v;
  };
  auto i64At = [&](std::size_t off) {
    std::int64_t v;
    std::memcpy(&v, raw + off, 8);
    return v;
  };
  for (int b = 1; b <= 8; ++b) {
    EXPECT_EQ(i32At(36 + 4 * b), 100 + b);
    EXPECT_EQ(i64At(968 + 8 * b), 200 + b);
    EXPECT_EQ(raw[4150 + b], b % 7);
  }
  EXPECT_EQ(i32At(72), 109);  // band 9 is the day-return price
  EXPECT_EQ(c.BandPrice(9), 109);
  // Overdue 209 was set for band 9 above, yet it reads back as 0.
  EXPECT_EQ(c.BandOverdue(9), 0);
  for (int b = 10; b <= 18; ++b) {
    EXPECT_EQ(i32At(7046 + 4 * b), 100 + b);
    EXPECT_EQ(i32At(7082 + 4 * b), 200 + b);
    EXPECT_EQ(i32At(7118 + 4 * b), b % 7);
  }
  // The 10-18 tables are never read for band 9.
  EXPECT_EQ(i32At(7046 + 36), 0);
}

TEST(ConfigRecord, CategoryCodesHaveNoTerminator) {
  ConfigRecord c{};
  std::memset(&c, 0, sizeof c);
  c.SetCategoryCode(1, "ACT");
  c.SetCategoryCode(9, "SCI");
  c.SetCategoryCode(10, "KID");
  c.SetCategoryCode(18, "DOC");
  auto* raw = reinterpret_cast<const char*>(&c);
  // The length is given because no zero ends a code; codes lie three bytes apart, so code 9 starts
  // at 9 + 8 * 3 = 33.
  EXPECT_EQ(std::string(raw + 9, 3), "ACT");
  EXPECT_EQ(std::string(raw + 33, 3), "SCI");
  EXPECT_EQ(std::string(raw + 1310, 3), "KID");
  EXPECT_EQ(std::string(raw + 1334, 3), "DOC");
  EXPECT_EQ(c.CategoryCode(9), "SCI");
  EXPECT_EQ(c.CategoryCode(18), "DOC");
}

}  // namespace
}  // namespace kv::store
