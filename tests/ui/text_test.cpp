/*
 * Checks that formatted text is not cut at a buffer's size and that control characters turn into
 * blanks one for one.
 */
#include "ui/text.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::ui {
namespace {

TEST(Text, FormatHoldsTextsLongerThanItsBuffer) {
  EXPECT_EQ(Format("%lld, %s", 12LL, "ALIEN"), "12, ALIEN");
  const std::string footer(600, 'X');
  EXPECT_EQ(Format("[%s]", footer.c_str()), "[" + footer + "]");
}

TEST(Text, ControlCharactersBecomeBlanks) {
  // CR and LF each give a blank, so the length stays.
  EXPECT_EQ(WithoutControlCharacters("TILL 2\r\n12:00 01/01/2024  Switched off.\t\x1b"),
            "TILL 2  12:00 01/01/2024  Switched off.  ");
  EXPECT_EQ(WithoutControlCharacters("CAF\xc9 ~\x7f"), "CAF\xc9 ~\x7f");  // 32 and above stay
}

}  // namespace
}  // namespace kv::ui
