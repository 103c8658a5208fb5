// The till drawer's port (serial "COM1:".."COM8:" or parallel "LPT1:", "LPT2:").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::ui {

class TillPort {
 public:
  virtual ~TillPort() = default;
  // Opens the port by its name; false when it cannot be opened.
  [[nodiscard]] virtual bool Open(const std::string& name) = 0;
  // Writes bytes; false on failure.
  [[nodiscard]] virtual bool Write(const std::vector<std::uint8_t>& bytes) = 0;
  virtual void Close() = 0;
};

}  // namespace kv::ui
