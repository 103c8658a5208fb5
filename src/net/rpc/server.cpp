#include "net/rpc/server.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <asio/bind_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "net/rpc/access.h"

namespace kv::net::rpc {

using asio::ip::tcp;
using local = asio::local::stream_protocol;

struct RpcServer::Impl {
  Impl(CallHandler& h, ServerOptions o) : handler(h), options(std::move(o)) {}

  CallHandler& handler;
  ServerOptions options;
  AllowList allow;
  std::atomic<std::size_t> connections{0};
  std::vector<std::string> bindings;
  std::vector<std::uint16_t> ports;
  std::string socketPath;  // the local socket file this server created
  std::mutex stopMutex;
  bool running = false;

  std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>();
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::vector<std::unique_ptr<tcp::acceptor>> tcpAcceptors;
  std::unique_ptr<local::acceptor> localAcceptor;
  std::vector<std::thread> threads;

  void AcceptTcp(tcp::acceptor& acceptor, const std::string& secondary);
  void AcceptLocal();
  template <typename Socket>
  void StartSession(Socket socket, std::string secondary);
};

namespace {

// One connection: reads a header, then the rest of the fragment, hands it to the association
// and writes the answer. Everything of a session runs on its own strand.
template <typename Socket>
class Session : public std::enable_shared_from_this<Session<Socket>> {
 public:
  Session(Socket socket, CallHandler& handler, std::string secondary, const ServerOptions& options,
          std::atomic<std::size_t>& connections)
      : socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        connection_(handler, std::move(secondary), options.limits),
        idle_(options.idleTimeout),
        io_(options.ioTimeout),
        connections_(connections) {}
  ~Session() { --connections_; }

  void Start() { Parse(); }

 private:
  void Arm(std::chrono::milliseconds limit) {
    timer_.expires_after(limit);
    timer_.async_wait([self = this->shared_from_this()](const asio::error_code& ec) {
      if (!ec) self->Close();
    });
  }

  // Reads whatever the peer has sent, up to the room left, in one call: a small request arrives
  // whole, header and body together, so most calls cost one read.
  void ReadMore(std::chrono::milliseconds limit, std::size_t need) {
    Arm(limit);
    if (buffer_.size() < need) buffer_.resize(std::max(need, kReadChunk));
    socket_.async_read_some(
        asio::buffer(buffer_.data() + have_, buffer_.size() - have_),
        [self = this->shared_from_this()](const asio::error_code& ec, std::size_t n) {
          if (ec) return self->Close();
          self->have_ += n;
          self->Parse();
        });
  }

  // Handles the next complete fragment held, or reads on until one is.
  void Parse() {
    if (have_ < kHeaderSize) return ReadMore(have_ == 0 ? idle_ : io_, kHeaderSize);
    const std::size_t length =
        connection_.FragmentLength(std::span<const std::uint8_t>(buffer_.data(), kHeaderSize));
    if (length == 0) return Close();
    if (have_ < length) return ReadMore(io_, length);
    Handle(length);
  }

  void Handle(std::size_t length) {
    timer_.cancel();
    out_.clear();
    RpcConnection::Next next =
        connection_.OnPdu(std::span<const std::uint8_t>(buffer_.data(), length), out_);
    // Keep what the peer sent after this fragment for the next one.
    std::memmove(buffer_.data(), buffer_.data() + length, have_ - length);
    have_ -= length;
    if (out_.empty()) {
      if (next == RpcConnection::Next::Close) return Close();
      return Parse();
    }
    Arm(io_);
    asio::async_write(
        socket_, asio::buffer(out_),
        [self = this->shared_from_this(), next](const asio::error_code& ec, std::size_t) {
          if (ec || next == RpcConnection::Next::Close) return self->Close();
          self->Parse();
        });
  }

  void Close() {
    asio::error_code ec;
    socket_.shutdown(asio::socket_base::shutdown_both, ec);
    socket_.close(ec);
    timer_.cancel();
  }

  Socket socket_;
  asio::steady_timer timer_;
  RpcConnection connection_;
  std::chrono::milliseconds idle_, io_;
  std::atomic<std::size_t>& connections_;
  static constexpr std::size_t kReadChunk = 4096;
  std::vector<std::uint8_t> buffer_;  // bytes received and not yet handled: [0, have_)
  std::size_t have_ = 0;
  std::vector<std::uint8_t> out_;
};

bool IsLoopback(const asio::ip::address& a) {
  return a.is_loopback();
}

}  // namespace

template <typename Socket>
void RpcServer::Impl::StartSession(Socket socket, std::string secondary) {
  if (connections.load() >= options.maxConnections) {
    asio::error_code ec;
    socket.close(ec);
    return;
  }
  ++connections;
  std::make_shared<Session<Socket>>(std::move(socket), handler, std::move(secondary), options,
                                    connections)
      ->Start();
}

void RpcServer::Impl::AcceptTcp(tcp::acceptor& acceptor, const std::string& secondary) {
  acceptor.async_accept(asio::make_strand(*io),
                        [this, &acceptor, secondary](const asio::error_code& ec, tcp::socket s) {
                          if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
                          if (!ec) {
                            asio::error_code e;
                            tcp::endpoint peer = s.remote_endpoint(e);
                            if (e || !allow.Allows(peer.address())) {
                              s.close(e);  // not on the allow-list: closed before a byte is read
                            } else {
                              s.set_option(tcp::no_delay(true), e);
                              StartSession(std::move(s), secondary);
                            }
                          }
                          AcceptTcp(acceptor, secondary);
                        });
}

void RpcServer::Impl::AcceptLocal() {
  localAcceptor->async_accept(
      asio::make_strand(*io), [this](const asio::error_code& ec, local::socket s) {
        if (ec == asio::error::operation_aborted || !localAcceptor->is_open()) return;
        if (!ec) StartSession(std::move(s), "\\PIPE\\rpct");
        AcceptLocal();
      });
}

RpcServer::RpcServer(CallHandler& handler, ServerOptions options)
    : impl_(std::make_unique<Impl>(handler, std::move(options))) {}

RpcServer::~RpcServer() {
  Stop();
}

ServerError RpcServer::Start(std::string* detail) {
  Impl& s = *impl_;
  auto fail = [&](ServerError e, std::string why) {
    // Whatever was opened is closed by Stop or the destructor.
    if (detail) *detail = std::move(why);
    return e;
  };
  try {
    if (s.options.allow.empty()) {
      s.allow = AllowList::Loopback();
    } else {
      for (const std::string& text : s.options.allow) {
        auto n = ParseNetwork(text);
        if (!n) return fail(ServerError::Endpoint, "not a client address or network: " + text);
        s.allow.Add(*n);
      }
    }

    for (const TcpEndpoint& e : s.options.tcp) {
      asio::error_code ec;
      asio::ip::address address = asio::ip::make_address(e.address, ec);
      if (ec) return fail(ServerError::Endpoint, "not an address: " + e.address);
      if (!IsLoopback(address) && s.options.allow.empty())
        return fail(ServerError::Endpoint,
                    "listening on " + e.address + " needs an allow-list of client addresses");
      auto acceptor = std::make_unique<tcp::acceptor>(*s.io);
      tcp::endpoint endpoint(address, e.port);
      acceptor->open(endpoint.protocol(), ec);
      if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
      if (!ec) acceptor->bind(endpoint, ec);
      if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
      if (ec) return fail(ServerError::Endpoint, e.address + ": " + ec.message());
      std::uint16_t port = acceptor->local_endpoint().port();
      s.ports.push_back(port);
      s.bindings.push_back("ncacn_ip_tcp:" + address.to_string() + "[" + std::to_string(port) +
                           "]");
      s.tcpAcceptors.push_back(std::move(acceptor));
    }

    if (!s.options.localPath.empty()) {
      const std::string& path = s.options.localPath;
      if (path.size() >= sizeof(sockaddr_un{}.sun_path))
        return fail(ServerError::Endpoint, "local socket path too long: " + path);
      struct stat st {};
      if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
          return fail(ServerError::Endpoint, path + " exists and is not a socket");
        bool inUse = false;
        {
          local::socket probe(*s.io);
          asio::error_code ec;
          probe.connect(local::endpoint(path), ec);
          inUse = !ec;
        }
        if (inUse) return fail(ServerError::Endpoint, path + " is in use by another server");
        ::unlink(path.c_str());  // left over from a server that ended without cleaning up
      }
      auto acceptor = std::make_unique<local::acceptor>(*s.io);
      asio::error_code ec;
      acceptor->open(local::endpoint(path).protocol(), ec);
      if (!ec) acceptor->bind(local::endpoint(path), ec);
      if (!ec) acceptor->listen(asio::socket_base::max_listen_connections, ec);
      if (ec) return fail(ServerError::Endpoint, path + ": " + ec.message());
      s.socketPath = path;
      ::chmod(path.c_str(), 0660);
      s.bindings.push_back("ncacn_unix_stream:[" + path + "]");
      s.localAcceptor = std::move(acceptor);
    }
    if (s.tcpAcceptors.empty() && !s.localAcceptor)
      return fail(ServerError::Endpoint, "no endpoint to listen on");
  } catch (const std::exception& e) {
    return fail(ServerError::Endpoint, e.what());
  }

  try {
    for (std::size_t i = 0; i < s.tcpAcceptors.size(); ++i)
      s.AcceptTcp(*s.tcpAcceptors[i], std::to_string(s.ports[i]));
    if (s.localAcceptor) s.AcceptLocal();
    s.work.emplace(s.io->get_executor());
    s.running = true;
    int threads = std::max(1, s.options.callThreads);
    for (int i = 0; i < threads; ++i) s.threads.emplace_back([io = s.io.get()] { io->run(); });
  } catch (const std::exception& e) {
    return fail(ServerError::Registration, e.what());
  }
  return ServerError::None;
}

void RpcServer::Stop() {
  Impl& s = *impl_;
  std::lock_guard guard(s.stopMutex);
  if (!s.io) return;
  s.work.reset();
  s.io->stop();
  for (std::thread& t : s.threads)
    if (t.joinable()) t.join();
  s.threads.clear();
  asio::error_code ec;
  for (auto& a : s.tcpAcceptors) a->close(ec);
  if (s.localAcceptor) s.localAcceptor->close(ec);
  s.tcpAcceptors.clear();
  s.localAcceptor.reset();
  // Destroying the context destroys the pending handlers and with them the sessions.
  s.io.reset();
  if (!s.socketPath.empty()) ::unlink(s.socketPath.c_str());
  s.socketPath.clear();
  s.running = false;
}

std::vector<std::string> RpcServer::StringBindings() const {
  return impl_->bindings;
}
std::vector<std::uint16_t> RpcServer::TcpPorts() const {
  return impl_->ports;
}

}  // namespace kv::net::rpc
