// The ports of the programs that run a shop without a display (kavendo-server, kavendo-open).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/mutex.h"
#include "ui/printing.h"
#include "ui/silent_ui.h"

namespace kv::shell {

// Messages go to standard error; questions take their default (a usage-gap warning is accepted
// and remembered, so that it can be logged); panel lines go to standard output. A console never
// makes a new shop on its own: a wrong data directory stays an error. Service threads may write
// at the same time.
class ConsoleUi : public ui::SilentUi {
 public:
  void Message(std::string_view text, std::string_view caption) override;
  ui::Answer Ask(std::string_view text, std::string_view caption, ui::Buttons buttons) override;
  void Panel(std::string_view line) override;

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
