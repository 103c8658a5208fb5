// The till drawer: its port, the byte lists and the drawer sequence.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "store/shop.h"
#include "ui/till_port.h"

namespace kv::printing {

// "COM1".."COM8", "LPT1", "LPT2" for `tillPort` 0-9 ("COM1" for anything else).
std::string TillPortName(std::int64_t tillPort);
// A text of decimal numbers separated by commas: one byte per number (modulo 256), an empty
// number between commas a 0 byte, at most the first 32 characters read.
std::vector<std::uint8_t> ParseByteList(std::string_view text);
// Sends "Printer off", the drawer code (repeat x open character, then 0) and "Printer on" to
// the port named by `tillPort`, with the messages of a port that fails. Uses shop.till, or
// the system's ports when the shop has none.
void OpenTillDrawer(store::Shop& shop);

// Serial and parallel ports on this system: COM1-COM8 are /dev/ttyS0-7 and LPT1-LPT2
// /dev/lp0-1, unless the port map says otherwise. The map is read from the environment
// variable KAVENDO_TILL_PORTS ("COM1=/dev/ttyUSB0,LPT1=/tmp/till") for tests and unusual
// hardware, or given to the constructor.
class PosixTillPort final : public ui::TillPort {
 public:
  PosixTillPort();
  explicit PosixTillPort(std::map<std::string, std::string> portMap);
  ~PosixTillPort() override;
  // The device path of a port name ("COM1" or "COM1:"); empty for an unknown name.
  std::string DevicePath(std::string_view name) const;
  bool Open(const std::string& name) override;
  bool Write(const std::vector<std::uint8_t>& bytes) override;
  void Close() override;

 private:
  std::map<std::string, std::string> map_;
  int fd_ = -1;
};

// Parses "COM1=/dev/x,LPT1=/dev/y".
std::map<std::string, std::string> ParsePortMap(std::string_view text);

}  // namespace kv::printing
