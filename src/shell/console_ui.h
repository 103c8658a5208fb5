// The ports of the programs that run a shop without a display (kavendo-server, kavendo-open).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/mutex.h"
#include "ui/printing.h"
#include "ui/ui.h"

namespace kv::shell {

// Messages go to standard error; questions take their default (a usage-gap warning is accepted
// and remembered, so that it can be logged); panel lines go to standard output. A console never
// makes a new shop on its own: a wrong data directory stays an error. Service threads may write
// at the same time.
class ConsoleUi : public ui::Ui {
 public:
  void Message(std::string_view text, std::string_view caption) override;
  ui::Answer Ask(std::string_view text, std::string_view caption, ui::Buttons buttons) override;
  std::optional<std::string> Prompt(std::string_view, std::string_view, ui::PromptKind) override {
    return std::nullopt;
  }
  std::optional<ui::NameAnswer> NamePrompt(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<int> Select(std::string_view, const std::vector<std::string>&, int) override {
    return std::nullopt;
  }
  std::string Run(ui::Form&) override { return {}; }
  void Beep() override {}
  void Panel(std::string_view line) override;
  void Busy(bool) override {}

  // The questions accepted so far, in order.
  std::vector<std::string> Accepted() const;

 private:
  // Also keeps the lines of concurrent writers apart.
  mutable store::Mutex mutex_;
  std::vector<std::string> accepted_ GUARDED_BY(mutex_);
};

// No print dialog, no printers, no documents.
using NoPrinting = ui::NoPrinting;

}  // namespace kv::shell
