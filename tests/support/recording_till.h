// A till port that records what reaches it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/till_port.h"

namespace kv::test {

// Records what reaches the till port.
class RecordingTillPort : public ui::TillPort {
 public:
  struct Event {
    std::string port;
    std::vector<std::uint8_t> bytes;
  };
  bool failOpen = false;
  bool failWrite = false;
  std::vector<std::string> opened;
  std::vector<Event> writes;

  bool Open(const std::string& name) override {
    opened.push_back(name);
    current_ = name;
    return !failOpen;
  }
  bool Write(const std::vector<std::uint8_t>& bytes) override {
    writes.push_back({current_, bytes});
    return !failWrite;
  }
  void Close() override {}
  // Everything written, in order.
  std::vector<std::uint8_t> AllBytes() const {
    std::vector<std::uint8_t> all;
    for (const auto& w : writes) all.insert(all.end(), w.bytes.begin(), w.bytes.end());
    return all;
  }

 private:
  std::string current_;
};

}  // namespace kv::test
