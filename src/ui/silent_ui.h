// A Ui with no clerk to talk to (a console, a check of a backup copy): prompts and lists are
// cancelled, forms open and close at once, and nothing is shown. What to do with messages and
// questions is left to each such Ui.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.h"

namespace kv::ui {

class SilentUi : public Ui {
 public:
  std::optional<std::string> Prompt(std::string_view, std::string_view, PromptKind) override {
    return std::nullopt;
  }
  std::optional<NameAnswer> NamePrompt(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<int> Select(std::string_view, const std::vector<std::string>&, int) override {
    return std::nullopt;
  }
  // The form's action still runs as it opens, as every front end runs it; its prompts are
  // cancelled here. Closes with no button.
  std::string Run(Form& form) override;
  void Beep() override {}
  void Panel(std::string_view) override {}
  void Busy(bool) override {}
};

}  // namespace kv::ui
