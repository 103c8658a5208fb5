#include "ui/form.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Asking a form for a field or button it does not have is a programming error in every build:
// the program stops and names the id instead of going on with nothing.
TEST(FormDeathTest, AMissingFieldOrButtonStopsAndNamesIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ui::Form form;
  form.id = "Rental";
  form.AddOkCancel();
  EXPECT_DEATH(form["days"], "form Rental has no field days");
  EXPECT_DEATH(form.Press("finish"), "form Rental has no button finish");
}

}  // namespace
}  // namespace kv::test
