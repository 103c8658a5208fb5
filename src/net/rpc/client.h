// A blocking DCE/RPC client of the client-terminal interface over TCP or the local socket:
// used by kavendo-client and by the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv::net::rpc {

struct CallResult {
  bool transportOk = false;  // false: the connection failed or was closed
  std::uint32_t fault = 0;   // the fault status, or 0 for a response
  std::vector<std::uint8_t> stub;
};

class RpcClient {
 public:
  ~RpcClient();
  // "HOST:PORT" over TCP, optionally from a given local address.
  static std::unique_ptr<RpcClient> ConnectTcp(const std::string& host, std::uint16_t port,
                                               std::string* error,
                                               const std::string& fromAddress = {});
  static std::unique_ptr<RpcClient> ConnectLocal(const std::string& path, std::string* error);

  // Binds to the client-terminal interface with NDR; false on bind_nak or a broken link.
  [[nodiscard]] bool Bind(std::string* error = nullptr);
  CallResult Call(std::uint16_t opnum, std::span<const std::uint8_t> stub);

  // The largest request fragment sent (stubs above it are split).
  void SetMaxFragment(std::size_t bytes) { maxXmit_ = bytes; }

  // Raw access for protocol tests: send bytes, read one whole PDU (nothing on close/timeout).
  bool SendRaw(std::span<const std::uint8_t> bytes);
  std::optional<std::vector<std::uint8_t>> ReadPdu();
  // True when the server has closed the connection (reads end of file).
  bool ClosedByPeer();

 private:
  struct Impl;
  explicit RpcClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::size_t maxXmit_ = 4280;
  std::uint32_t nextCallId_ = 1;
};

// Parses "HOST:PORT"; nothing when malformed.
std::optional<std::pair<std::string, std::uint16_t>> ParseHostPort(const std::string& text);

}  // namespace kv::net::rpc
