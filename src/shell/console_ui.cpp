/*
 * Answers the shop's questions at once, without waiting for input, and writes its messages out.
 * One mutex guards both the output and the list of accepted questions.
 */
#include "shell/console_ui.h"

#include <iostream>

namespace kv::shell {

void ConsoleUi::Message(std::string_view text, std::string_view caption) {
  store::MutexLock g(mutex_);
  std::cerr << caption << ": " << text << std::endl;
}

ui::Answer ConsoleUi::Ask(std::string_view text, std::string_view caption, ui::Buttons buttons) {
  store::MutexLock g(mutex_);
  // The caption alone marks this question, so it has to match the caller's wording exactly.
  if (caption == "New shop") {
    std::cerr << caption << ": " << text << " (declined)" << std::endl;
    return ui::Answer::No;
  }
  std::cerr << caption << ": " << text << " (accepted)" << std::endl;
  accepted_.emplace_back(text);
  return buttons == ui::Buttons::YesNo || buttons == ui::Buttons::YesNoCancel ? ui::Answer::Yes
                                                                              : ui::Answer::Ok;
}

void ConsoleUi::Panel(std::string_view line) {
  store::MutexLock g(mutex_);
  std::cout << line << std::endl;
}

// Returns a copy, so the caller can read it while other threads add questions.
std::vector<std::string> ConsoleUi::Accepted() const {
  store::MutexLock g(mutex_);
  return accepted_;
}

}  // namespace kv::shell
