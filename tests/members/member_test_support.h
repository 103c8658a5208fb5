// Helpers shared by the member tests: a shop of a few members and form answers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "support/temp_shop.h"

namespace kv::test {

// Fills fields as a clerk types them (choices for the lists) and presses a button.
inline std::function<std::string(ui::Form&)> FillAndPress(std::map<std::string, std::string> texts,
                                                          std::string button,
                                                          std::map<std::string, int> choices = {}) {
  return [texts = std::move(texts), button = std::move(button),
          choices = std::move(choices)](ui::Form& form) {
    for (const auto& [id, text] : texts) form.Type(id, text);
    for (const auto& [id, choice] : choices) form[id].choice = choice;
    return button;
  };
}

inline std::function<std::string(ui::Form&)> Press(std::string button) {
  return [button = std::move(button)](ui::Form&) { return button; };
}

// The member that holds `number` in member.dat, read from disk; number 0 when absent.
inline store::MemberRecord StoredMember(const TempShop& t, store::MemberNumber number) {
  const std::string bytes = t.ReadFile("member.dat");
  store::MemberRecord m{};
  for (std::size_t at = 0; at + sizeof m <= bytes.size(); at += sizeof m) {
    std::memcpy(&m, bytes.data() + at, sizeof m);
    if (m.number.Get() == number) return m;
  }
  std::memset(&m, 0, sizeof m);
  return m;
}

}  // namespace kv::test
