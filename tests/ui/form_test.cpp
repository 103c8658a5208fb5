#include "ui/form.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::ui {
namespace {

// Where the keyboard starts: what the form names when the keyboard can go there, else its first
// entry that takes typing, else the first field it reaches.
TEST(Form, TheKeyboardStartsInTheNamedFieldOrTheFirstEntry) {
  auto form = [] {
    Form f;
    f.Add({.id = "note", .kind = FieldKind::Label, .text = "Member 12"});
    f.Add({.id = "number", .text = "12", .readOnly = true});
    f.Add({.id = "band", .kind = FieldKind::DropDown, .choices = {"1", "2"}});
    f.Add({.id = "hidden", .visible = false});
    f.Add({.id = "name"});
    f.Add({.id = "road"});
    f.AddOkCancel();
    return f;
  };
  struct Case {
    std::string focus;
    std::string disabled;
    const char* start;  // nullptr: none
  };
  for (const Case& c : {
           Case{"", "", "name"},
           Case{"road", "", "road"},
           Case{"band", "", "band"},
           Case{"road", "road", "name"},  // a field that cannot take it: the first entry
           Case{"note", "", "name"},
           Case{"ok", "", nullptr},  // a button
           Case{"", "name", "road"},
       }) {
    Form f = form();
    f.focus = c.focus;
    if (!c.disabled.empty()) f[c.disabled].enabled = false;
    const Field* start = StartField(f);
    if (!c.start) {
      EXPECT_EQ(start, nullptr) << c.focus;
    } else {
      ASSERT_NE(start, nullptr) << c.focus;
      EXPECT_EQ(start->id, c.start) << c.focus << " / " << c.disabled;
    }
  }

  // A form of choices only starts in its first choice; a form of displays in its first display.
  Form choices;
  choices.Add({.id = "picture", .kind = FieldKind::Picture});
  choices.Add({.id = "clock", .kind = FieldKind::Radio, .choices = {"On", "Off"}});
  ASSERT_NE(StartField(choices), nullptr);
  EXPECT_EQ(StartField(choices)->id, "clock");
  Form displays;
  displays.Add({.id = "tip", .kind = FieldKind::Label});
  displays.Add({.id = "total", .text = "12.00", .readOnly = true});
  ASSERT_NE(StartField(displays), nullptr);
  EXPECT_EQ(StartField(displays)->id, "total");
}

// Asking a form for a field or button it does not have is a programming error in every build:
// the program stops and names the id instead of going on with nothing.
TEST(FormDeathTest, AMissingFieldOrButtonStopsAndNamesIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Form form;
  form.id = "Rental";
  form.AddOkCancel();
  EXPECT_DEATH(form["days"], "form Rental has no field days");
  EXPECT_DEATH(form.Press("finish"), "form Rental has no button finish");
}

}  // namespace
}  // namespace kv::ui
