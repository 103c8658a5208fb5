// The server side of one DCE/RPC association: binding, presentation contexts, reassembly of
// request fragments, dispatch to the interface's operations, responses and faults. It knows
// nothing of sockets, so every PDU path can be tested and fuzzed without a network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/rpc/pdu.h"

namespace kv::net::rpc {

// The operations of one interface.
class CallHandler {
 public:
  virtual ~CallHandler() = default;
  // Runs operation `opnum` with the request stub and appends the response stub to `out`.
  // Returns 0, or a fault status when the operation was not run.
  virtual std::uint32_t Call(std::uint16_t opnum, std::span<const std::uint8_t> stub,
                             std::vector<std::uint8_t>& out) = 0;
  // True for an operation that may wait on the disk (a commit's sync, a file read): while it
  // runs, the service lets another thread take its place at serving the quick ones.
  virtual bool Lengthy(std::uint16_t /*opnum*/) const { return false; }
};

struct ConnectionLimits {
  std::size_t maxFragment = 5840;     // the largest fragment received and sent
  std::size_t maxCallStub = 1 << 16;  // the largest reassembled request stub
};

class RpcConnection {
 public:
  enum class Next { Continue, Close };

  RpcConnection(CallHandler& handler, std::string secondaryAddress, ConnectionLimits limits = {});

  // From the first 16 bytes of a PDU: the whole fragment length to read, or 0 when the header is
  // not acceptable and the connection must be closed.
  std::size_t FragmentLength(std::span<const std::uint8_t> header) const;
  // Handles one whole fragment; appends any answer to `out`.
  Next OnPdu(std::span<const std::uint8_t> pdu, std::vector<std::uint8_t>& out);
  // Splits a byte stream into fragments and handles each (tests and the fuzzer).
  Next Feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);
  // True once a bind has been accepted.
  bool Bound() const { return bound_; }

 private:
  Next OnBind(const PduHeader& h, std::span<const std::uint8_t> pdu,
              std::vector<std::uint8_t>& out);
  Next OnRequest(const PduHeader& h, std::span<const std::uint8_t> pdu,
                 std::vector<std::uint8_t>& out);
  Next ProtocolError(std::uint32_t callId, std::vector<std::uint8_t>& out);
  bool ContextAccepted(std::uint16_t id) const;

  CallHandler& handler_;
  std::string secondaryAddress_;
  ConnectionLimits limits_;
  bool bound_ = false;
  std::uint32_t assocGroup_ = 0;
  std::size_t xmitFrag_ = kMinFragment;
  std::vector<std::uint16_t> contexts_;

  // The request being reassembled.
  bool assembling_ = false;
  std::uint32_t callId_ = 0;
  std::uint16_t contextId_ = 0;
  std::uint16_t opnum_ = 0;
  std::vector<std::uint8_t> stub_;

  std::vector<std::uint8_t> feedBuffer_;
};

}  // namespace kv::net::rpc
