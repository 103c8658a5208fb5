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

}  // namespace
}  // namespace kv::ui
