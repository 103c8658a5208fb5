/*
 * Opens a till drawer by sending bytes to a serial or parallel port. OpenTillDrawer copies the
 * settings, then sends the printer-off bytes, the drawer bytes and the printer-on bytes, opening
 * and closing the port for each. PosixTillPort finds the device path of a port name in its map and
 * holds one descriptor at a time, so Write works only between a successful Open and the next
 * Close.
 */
#include "printing/till.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "store/settings_entry.h"
#include "ui/captions.h"

namespace kv::printing {

namespace {

const char* const kPortNames[] = {"COM1", "COM2", "COM3", "COM4", "COM5",
                                  "COM6", "COM7", "COM8", "LPT1", "LPT2"};

// "Printer on" and "Printer off": open, write, close; a port that cannot be opened or written
// is reported and the drawer sequence goes on.
void SendCodes(store::Shop& shop, ui::TillPort& port, const std::string& name,
               const std::vector<std::uint8_t>& bytes) {
  if (!port.Open(name)) {
    shop.ui.Message("Unable to open port", ui::kProblem);
    return;
  }
  const bool written = port.Write(bytes);
  // Closed before the message, so the port is not held while the message is shown.
  port.Close();
  if (!written) shop.ui.Message("Unable write to port", ui::kProblem);
}

std::string Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::string TillPortName(std::int64_t tillPort) {
  return tillPort >= 0 && tillPort <= 9 ? kPortNames[tillPort] : kPortNames[0];
}

std::vector<std::uint8_t> ParseByteList(std::string_view text) {
  // The cut comes before the parsing, so a number that runs past the 32nd character loses its
  // remaining digits.
  text = text.substr(0, 32);
  std::vector<std::uint8_t> out;
  if (text.empty()) return out;
  unsigned value = 0;
  bool any = false;
  for (char c : text) {
    if (c == ',') {
      // A comma stores a number even when no digit came before it: "1,,2" gives 1, 0, 2.
      out.push_back(static_cast<std::uint8_t>(value % 256));
      value = 0;
      any = false;
    } else if (c == ' ') {
      // Spaces do not separate numbers: "1 2" reads as 12.
      continue;
    } else if (c >= '0' && c <= '9') {
      // Reduced after each digit, so a long run of digits cannot overflow: "300" goes 3, 30, 44.
      value = (value * 10 + static_cast<unsigned>(c - '0')) % 256;
      any = true;
    } else {
      break;  // the list ends at the first character that is neither digit nor comma
    }
  }
  // Only a number with digits is stored here, so the trailing comma in "27," adds no second byte.
  if (any) out.push_back(static_cast<std::uint8_t>(value));
  return out;
}

void OpenTillDrawer(store::Shop& shop) {
  PosixTillPort systemPort;  // when the front end supplied none
  ui::TillPort& port = shop.till ? *shop.till : systemPort;
  // The till settings as they stand; the port is worked without the lock.
  const store::ConfigRecord c = store::SettingsSnapshot(shop);
  const std::string name = TillPortName(c.Setting(store::setting::kTillPort));
  const auto off = ParseByteList(c.tillPrinterOff.View());
  const auto on = ParseByteList(c.tillPrinterOn.View());

  // The test is on the text, not on the parsed bytes: a text without a leading number still opens
  // the port and writes an empty list.
  if (!c.tillPrinterOff.Empty()) SendCodes(shop, port, name, off);

  if (!port.Open(name)) {
    // The printer-on codes are tried even now, because the printer may already have been switched
    // off above.
    if (!c.tillPrinterOn.Empty()) SendCodes(shop, port, name, on);
    shop.ui.Message("Unable to open port", ui::kProblem);
    return;
  }
  const std::int64_t repeat = c.Setting(store::setting::kTillRepeat);
  const auto open = static_cast<std::uint8_t>(c.Setting(store::setting::kTillOpenCharacter));
  // A repeat of 3 with character 7 sends 7, 7, 7, 0; a repeat of zero or less sends the closing 0
  // alone.
  std::vector<std::uint8_t> drawer(repeat > 0 ? static_cast<std::size_t>(repeat) : 0, open);
  drawer.push_back(0);
  const bool written = port.Write(drawer);
  port.Close();

  // The printer is switched on again before a failed drawer write is reported.
  if (!c.tillPrinterOn.Empty()) SendCodes(shop, port, name, on);
  if (!written) shop.ui.Message("Unable write to port", ui::kProblem);
}

std::map<std::string, std::string> ParsePortMap(std::string_view text) {
  std::map<std::string, std::string> map;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const auto eq = item.find('=');
    if (eq != std::string_view::npos) {
      std::string name = Trim(item.substr(0, eq));
      // Names are stored without a final colon and in capitals, so "com1:" and "COM1" fill the
      // same entry, and the later one wins. DevicePath drops the colon too but leaves the case
      // alone.
      if (!name.empty() && name.back() == ':') name.pop_back();
      for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      map[name] = Trim(item.substr(eq + 1));
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return map;
}

PosixTillPort::PosixTillPort() {
  for (int i = 0; i < 8; ++i) map_["COM" + std::to_string(i + 1)] = "/dev/ttyS" + std::to_string(i);
  map_["LPT1"] = "/dev/lp0";
  map_["LPT2"] = "/dev/lp1";
  // Entries from the environment replace or add single ports; the others keep the paths set above.
  if (const char* env = std::getenv("KAVENDO_TILL_PORTS"))
    for (auto& [name, path] : ParsePortMap(env)) map_[name] = path;
}

PosixTillPort::PosixTillPort(std::map<std::string, std::string> portMap)
    : map_(std::move(portMap)) {}

PosixTillPort::~PosixTillPort() {
  Close();
}

std::string PosixTillPort::DevicePath(std::string_view name) const {
  std::string key(name);
  if (!key.empty() && key.back() == ':') key.pop_back();
  auto it = map_.find(key);
  return it == map_.end() ? std::string() : it->second;
}

bool PosixTillPort::Open(const std::string& name) {
  // Releases the descriptor of an earlier Open, which would otherwise be lost when fd_ is
  // overwritten.
  Close();
  const std::string path = DevicePath(name);
  if (path.empty()) return false;
  // Exclusive, read and write, and never the controlling terminal of this program.
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) return false;
  // Only a terminal is asked for exclusive use, so a parallel port or a plain file skips this. A
  // terminal that refuses counts as not opened.
  if (::isatty(fd_) && ::ioctl(fd_, TIOCEXCL) != 0) {
    Close();
    return false;
  }
  return true;
}

bool PosixTillPort::Write(const std::vector<std::uint8_t>& bytes) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // One call may take only part of the bytes, so the loop goes on from the first unsent one; a
    // call interrupted by a signal is repeated.
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void PosixTillPort::Close() {
  if (fd_ >= 0) ::close(fd_);
  // The -1 makes a second Close, such as the destructor's, do nothing.
  fd_ = -1;
}

}  // namespace kv::printing
