/*
 * Connects a socket to the service and exchanges PDUs over it, one blocking call at a time. Both
 * connect functions return a client that is connected but not yet bound. Bind has to succeed
 * before Call, because it agrees on context 0, which the requests name, and may lower the size
 * they are split to. Bind and Call share one stream and one call id counter, so a reply left
 * unread makes the next call fail on its id.
 */
#include "net/rpc/client.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <asio/connect.hpp>
#include <asio/generic/stream_protocol.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <charconv>

#include "net/rpc/pdu.h"

namespace kv::net::rpc {

using generic = asio::generic::stream_protocol;

// The socket is declared after the io_context it refers to, so it is destroyed first. The generic
// protocol lets one socket type carry both TCP and local connections.
struct RpcClient::Impl {
  asio::io_context io;
  generic::socket socket{io};
};

namespace {

// Bounds every blocking read and write, so a silent server cannot hang a caller for ever.
void SetTimeouts(generic::socket& s, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(s.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(s.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

RpcClient::RpcClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting Impl needs its complete type, which the header only declares.
RpcClient::~RpcClient() = default;

std::unique_ptr<RpcClient> RpcClient::ConnectTcp(const std::string& host, std::uint16_t port,
                                                 std::string* error,
                                                 const std::string& fromAddress) {
  auto impl = std::make_unique<Impl>();
  asio::error_code ec;
  asio::ip::tcp::resolver resolver(impl->io);
  auto results = resolver.resolve(host, std::to_string(port), ec);
  if (ec || results.empty()) {
    if (error) *error = host + ": " + ec.message();
    return nullptr;
  }
  asio::ip::tcp::endpoint target = *results.begin();
  // Opened by hand, since binding to a local address needs an open socket and must come before the
  // connect. Each later step runs only while ec is clear, so the first failure is the one
  // reported.
  impl->socket.open(generic::endpoint(target).protocol(), ec);
  if (!ec && !fromAddress.empty()) {
    asio::ip::address from = asio::ip::make_address(fromAddress, ec);
    // Port 0 lets the system pick the local port; only the address is fixed.
    if (!ec) impl->socket.bind(generic::endpoint(asio::ip::tcp::endpoint(from, 0)), ec);
  }
  if (!ec) impl->socket.connect(generic::endpoint(target), ec);
  if (ec) {
    if (error) *error = host + ":" + std::to_string(port) + ": " + ec.message();
    return nullptr;
  }
  // Small requests go out at once instead of being held back to merge with later data.
  int one = 1;
  ::setsockopt(impl->socket.native_handle(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  SetTimeouts(impl->socket, 15);
  return std::unique_ptr<RpcClient>(new RpcClient(std::move(impl)));
}

std::unique_ptr<RpcClient> RpcClient::ConnectLocal(const std::string& path, std::string* error) {
  auto impl = std::make_unique<Impl>();
  asio::error_code ec;
  // The endpoint constructor throws when the path is too long for a socket address, a failure that
  // ec does not report.
  try {
    asio::local::stream_protocol::endpoint ep(path);
    impl->socket.open(generic::endpoint(ep).protocol(), ec);
    if (!ec) impl->socket.connect(generic::endpoint(ep), ec);
  } catch (const std::exception& e) {
    if (error) *error = path + ": " + e.what();
    return nullptr;
  }
  if (ec) {
    if (error) *error = path + ": " + ec.message();
    return nullptr;
  }
  SetTimeouts(impl->socket, 15);
  return std::unique_ptr<RpcClient>(new RpcClient(std::move(impl)));
}

bool RpcClient::SendRaw(std::span<const std::uint8_t> bytes) {
  asio::error_code ec;
  asio::write(impl_->socket, asio::buffer(bytes.data(), bytes.size()), ec);
  return !ec;
}

std::optional<std::vector<std::uint8_t>> RpcClient::ReadPdu() {
  std::vector<std::uint8_t> pdu(kHeaderSize);
  asio::error_code ec;
  asio::read(impl_->socket, asio::buffer(pdu), ec);
  if (ec) return std::nullopt;
  auto h = ParseHeader(pdu);
  if (!h) return std::nullopt;
  // fragLength counts the header too, so the second read asks for exactly the rest and leaves the
  // next PDU in the stream.
  pdu.resize(h->fragLength);
  if (h->fragLength > kHeaderSize)
    asio::read(impl_->socket, asio::buffer(pdu.data() + kHeaderSize, pdu.size() - kHeaderSize), ec);
  if (ec) return std::nullopt;
  return pdu;
}

// Waits for one byte. A byte that does arrive is consumed and gives false, after which ReadPdu
// would start in the middle of a PDU.
bool RpcClient::ClosedByPeer() {
  std::uint8_t byte;
  asio::error_code ec;
  impl_->socket.read_some(asio::buffer(&byte, 1), ec);
  return ec == asio::error::eof || ec == asio::error::connection_reset;
}

bool RpcClient::Bind(std::string* error) {
  BindBody body;
  body.maxXmitFrag = static_cast<std::uint16_t>(maxXmit_);
  body.maxRecvFrag = 5840;
  // Only this context is offered, so the server's answer to it is results[0]. Call sends the same
  // id 0 with its requests.
  body.contexts.push_back(ContextElement{0, ClientInterfaceId(), {NdrTransferSyntax()}});
  std::vector<std::uint8_t> out;
  BuildBind(out, PduType::Bind, nextCallId_++, body);
  if (!SendRaw(out)) {
    if (error) *error = "the connection was closed";
    return false;
  }
  auto pdu = ReadPdu();
  if (!pdu) {
    if (error) *error = "no answer to the bind";
    return false;
  }
  auto h = ParseHeader(*pdu);
  if (h->type == PduType::BindNak) {
    if (error) *error = "bind refused (bind_nak)";
    return false;
  }
  auto ack = ParseBindAck(*pdu);
  if (h->type != PduType::BindAck || !ack || ack->results.empty() ||
      ack->results[0].result != kAcceptance) {
    if (error) *error = "bind not accepted";
    return false;
  }
  // Requests must fit what the server receives: an announced 2048 brings the default 4280 down to
  // 2048, while 5840 leaves it as it is. SetMaxFragment called after this replaces the agreed
  // size.
  maxXmit_ = std::min<std::size_t>(maxXmit_, ack->maxRecvFrag);
  return true;
}

// The result starts with transportOk false, and the early returns keep it so. The stub may then
// hold part of an answer, so callers must test transportOk, then fault, before reading it.
CallResult RpcClient::Call(std::uint16_t opnum, std::span<const std::uint8_t> stub) {
  CallResult result;
  std::uint32_t callId = nextCallId_++;
  std::vector<std::uint8_t> out;
  BuildRequest(out, callId, 0, opnum, stub, maxXmit_);
  if (!SendRaw(out)) return result;
  for (;;) {
    auto pdu = ReadPdu();
    if (!pdu) return result;
    auto h = ParseHeader(*pdu);
    if (h->callId != callId) return result;
    if (h->type == PduType::Fault) {
      result.transportOk = true;
      // A fault whose body cannot be parsed still counts as a fault, not as a broken link.
      result.fault = ParseFault(*pdu).value_or(kFaultProtocolError);
      return result;
    }
    auto f = ParseResponse(*pdu);
    if (h->type != PduType::Response || !f) return result;
    result.stub.insert(result.stub.end(), f->stub.begin(), f->stub.end());
    if (h->flags & kLastFrag) {
      result.transportOk = true;
      return result;
    }
  }
}

// Splits at the last colon, so "[::1]:135" gives host "::1" and port 135. "[::1]" alone is
// refused, because "1]" is not a whole number. An empty host, an empty port, port 0 and 65536 are
// refused too.
std::optional<std::pair<std::string, std::uint16_t>> ParseHostPort(const std::string& text) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return std::nullopt;
  std::string host = text.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  unsigned port = 0;
  const char* b = text.data() + colon + 1;
  const char* e = text.data() + text.size();
  auto [p, ec] = std::from_chars(b, e, port);
  if (ec != std::errc() || p != e || port == 0 || port > 65535) return std::nullopt;
  return std::make_pair(host, static_cast<std::uint16_t>(port));
}

}  // namespace kv::net::rpc
