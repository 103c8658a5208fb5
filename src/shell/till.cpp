/*
 * Provides a till port that never opens: Open and Write return false, the parsers and DevicePath
 * return empty results, opening the drawer does nothing, and every port number is named COM1.
 */
#include "shell/till.h"
namespace kv::shell {
std::string TillPortName(std::int64_t) { return "COM1"; }
std::vector<std::uint8_t> ParseByteList(std::string_view) { return {}; }
void OpenTillDrawer(store::Shop&) {}
PosixTillPort::PosixTillPort() {}
PosixTillPort::PosixTillPort(std::map<std::string, std::string> m) : map_(std::move(m)) {}
PosixTillPort::~PosixTillPort() {}
std::string PosixTillPort::DevicePath(std::string_view) const { return {}; }
bool PosixTillPort::Open(const std::string&) { return false; }
bool PosixTillPort::Write(const std::vector<std::uint8_t>&) { return false; }
void PosixTillPort::Close() {}
std::map<std::string, std::string> ParsePortMap(std::string_view) { return {}; }
}
