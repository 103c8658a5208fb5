#include "ui/silent_ui.h"

#include <gtest/gtest.h>

#include "ui/form.h"

namespace kv::ui {
namespace {

class QuietUi : public SilentUi {
 public:
  void Message(std::string_view, std::string_view) override {}
  Answer Ask(std::string_view, std::string_view, Buttons) override { return Answer::Cancel; }
};

// With nobody to answer, a form still does what it does as it opens (the rental's first
// "Film number:"), as often as it asks to, and its prompts come back cancelled.
TEST(SilentUi, AFormRunsItsActionAsItOpensThenCloses) {
  QuietUi quiet;
  Ui& ui = quiet;
  Form form;
  form.Add({.id = "item"});
  form.AddOkCancel();
  int runs = 0;
  form.actionDue = true;
  form.action = [&](Form& f) {
    ++runs;
    EXPECT_FALSE(ui.Prompt("Film number:", ""));
    f.actionDue = runs < 2;  // asks once more, then waits for a clerk who never comes
    return false;
  };
  EXPECT_EQ(ui.Run(form), "");
  EXPECT_EQ(runs, 2);

  // An action that closes the form ends it at once.
  runs = 0;
  form.actionDue = true;
  form.action = [&](Form& f) {
    f.actionDue = true;
    return ++runs == 1;
  };
  EXPECT_EQ(ui.Run(form), "");
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace kv::ui
