#include "net/rpc/server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <asio/bind_executor.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "net/rpc/access.h"

namespace kv::net::rpc {

using asio::ip::tcp;
using local = asio::local::stream_protocol;

namespace {

using Clock = std::chrono::steady_clock;

// Where a connection is: a connection in a call is never closed to make room.
enum class Phase { Unbound, Reading, Idle, Calling };

// A connection as the registry sees it.
class Tracked {
 public:
  virtual ~Tracked() = default;
  // Closes the connection on its own strand.
  virtual void Evict() = 0;
};

// Every open connection, with its transport, peer and phase, so a newcomer can be given room.
class Registry {
 public:
  struct Limits {
    std::size_t budget;
    std::size_t perPeer;
  };

  // Registers a connection, closing another to make room when its budget or its peer's cap is
  // full. 0 when there is no room (every candidate is in a call).
  std::uint64_t Admit(const std::weak_ptr<Tracked>& session, bool local, const std::string& peer,
                      Limits limits) {
    // The victim is closed, and perhaps destroyed, only once the registry is let go.
    std::shared_ptr<Tracked> victim;
    std::uint64_t id = 0;
    {
      std::lock_guard guard(mutex_);
      std::size_t sameTransport = 0, samePeer = 0;
      for (const auto& [key, e] : entries_) {
        if (e.evicted || e.local != local) continue;
        ++sameTransport;
        if (e.peer == peer) ++samePeer;
      }
      const bool peerFull = samePeer >= std::max<std::size_t>(limits.perPeer, 1);
      if (peerFull || sameTransport >= std::max<std::size_t>(limits.budget, 1)) {
        Entry* chosen = nullptr;
        for (auto& [key, e] : entries_) {
          if (e.evicted || e.local != local || (peerFull && e.peer != peer) ||
              e.phase == Phase::Calling)
            continue;
          if (!chosen || e.phase < chosen->phase ||
              (e.phase == chosen->phase && e.since < chosen->since))
            chosen = &e;
        }
        if (!chosen) return 0;
        chosen->evicted = true;
        victim = chosen->session.lock();
      }
      id = ++next_;
      entries_.emplace(id, Entry{session, local, peer, Phase::Unbound, Clock::now(), false});
    }
    if (victim) victim->Evict();
    return id;
  }

  void Update(std::uint64_t id, Phase phase) {
    std::lock_guard guard(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.phase == phase) return;
    it->second.phase = phase;
    it->second.since = Clock::now();
  }

  void Remove(std::uint64_t id) {
    std::lock_guard guard(mutex_);
    entries_.erase(id);
  }

 private:
  struct Entry {
    std::weak_ptr<Tracked> session;
    bool local;
    std::string peer;
    Phase phase;
    Clock::time_point since;
    bool evicted;
  };
  std::mutex mutex_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t next_ = 0;
};

}  // namespace

struct RpcServer::Impl {
  Impl(CallHandler& h, ServerOptions o) : handler(h), options(std::move(o)) {}

  CallHandler& handler;
  ServerOptions options;
  AllowList allow;
  Registry registry;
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
  void StartSession(Socket socket, std::string secondary, bool local, const std::string& peer);
};

namespace {

// One connection: reads a header, then the rest of the fragment, hands it to the association
// and writes the answer. Everything of a session runs on its own strand. One deadline at a time
// applies, and is not moved on by bytes arriving: the bind within bindTimeout of the accept,
// a fragment within ioTimeout of its first byte, the next call within idleTimeout.
template <typename Socket>
class Session : public Tracked, public std::enable_shared_from_this<Session<Socket>> {
 public:
  Session(Socket socket, CallHandler& handler, std::string secondary, const ServerOptions& options,
          Registry& registry)
      : socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        connection_(handler, std::move(secondary), options.limits),
        options_(options),
        registry_(registry),
        accepted_(Clock::now()) {}
  ~Session() override {
    if (id_ != 0) registry_.Remove(id_);
  }

  void Start(std::uint64_t id) {
    id_ = id;
    Parse();
  }

  void Evict() override {
    asio::post(socket_.get_executor(), [self = this->shared_from_this()] { self->Close(); });
  }

 private:
  void SetPhase(Phase phase) {
    if (phase != phase_) registry_.Update(id_, phase_ = phase);
  }

  void Deadline(Clock::time_point at) {
    if (at == deadline_) return;
    deadline_ = at;
    timer_.expires_at(at);
    timer_.async_wait([self = this->shared_from_this()](const asio::error_code& ec) {
      if (!ec && Clock::now() >= self->deadline_) self->Close();
    });
  }

  // Reads whatever the peer has sent, up to the room left, in one call: a small request arrives
  // whole, header and body together, so most calls cost one read.
  void ReadMore(std::size_t need) {
    if (buffer_.size() < need) buffer_.resize(std::max(need, kReadChunk));
    socket_.async_read_some(
        asio::buffer(buffer_.data() + have_, buffer_.size() - have_),
        [self = this->shared_from_this()](const asio::error_code& ec, std::size_t n) {
          if (ec) return self->Close();
          if (self->have_ == 0 && n > 0) self->fragmentStart_ = Clock::now();
          self->have_ += n;
          self->Parse();
        });
  }

  // Handles the next complete fragment held, or reads on until one is.
  void Parse() {
    if (closed_) return;
    const bool bound = connection_.Bound();
    if (!bound) {
      SetPhase(Phase::Unbound);
      Deadline(accepted_ + options_.bindTimeout);
    } else if (have_ == 0) {
      SetPhase(Phase::Idle);
      Deadline(Clock::now() + options_.idleTimeout);
    } else {
      SetPhase(Phase::Reading);
      Deadline(fragmentStart_ + options_.ioTimeout);
    }
    if (have_ < kHeaderSize) return ReadMore(kHeaderSize);
    const std::size_t length =
        connection_.FragmentLength(std::span<const std::uint8_t>(buffer_.data(), kHeaderSize));
    if (length == 0) return Close();
    if (have_ < length) return ReadMore(length);
    Handle(length);
  }

  void Handle(std::size_t length) {
    SetPhase(Phase::Calling);
    out_.clear();
    RpcConnection::Next next =
        connection_.OnPdu(std::span<const std::uint8_t>(buffer_.data(), length), out_);
    // Keep what the peer sent after this fragment for the next one, which began arriving now.
    std::memmove(buffer_.data(), buffer_.data() + length, have_ - length);
    have_ -= length;
    fragmentStart_ = Clock::now();
    if (out_.empty()) {
      if (next == RpcConnection::Next::Close) return Close();
      return Parse();
    }
    Deadline(Clock::now() + options_.ioTimeout);
    asio::async_write(
        socket_, asio::buffer(out_),
        [self = this->shared_from_this(), next](const asio::error_code& ec, std::size_t) {
          if (ec || next == RpcConnection::Next::Close) return self->Close();
          self->Parse();
        });
  }

  void Close() {
    closed_ = true;
    asio::error_code ec;
    socket_.shutdown(asio::socket_base::shutdown_both, ec);
    socket_.close(ec);
    timer_.cancel();
  }

  Socket socket_;
  asio::steady_timer timer_;
  RpcConnection connection_;
  const ServerOptions& options_;
  Registry& registry_;
  std::uint64_t id_ = 0;
  Phase phase_ = Phase::Unbound;
  bool closed_ = false;
  const Clock::time_point accepted_;
  Clock::time_point fragmentStart_{};
  Clock::time_point deadline_{};
  static constexpr std::size_t kReadChunk = 4096;
  std::vector<std::uint8_t> buffer_;  // bytes received and not yet handled: [0, have_)
  std::size_t have_ = 0;
  std::vector<std::uint8_t> out_;
};

bool IsLoopback(const asio::ip::address& a) {
  return a.is_loopback();
}

// The local user at the other end of a local socket, as the per-peer key.
std::string LocalPeer(local::socket& s) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(s.native_handle(), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return "uid:?";
  return "uid:" + std::to_string(cred.uid);
}

}  // namespace

template <typename Socket>
void RpcServer::Impl::StartSession(Socket socket, std::string secondary, bool local,
                                   const std::string& peer) {
  auto session = std::make_shared<Session<Socket>>(std::move(socket), handler, std::move(secondary),
                                                   options, registry);
  const Registry::Limits limits{local ? options.maxLocalConnections : options.maxConnections,
                                options.maxPerPeer};
  // No room: the session goes, and its socket with it, before a byte is read.
  if (const std::uint64_t id = registry.Admit(session, local, peer, limits)) session->Start(id);
}

void RpcServer::Impl::AcceptTcp(tcp::acceptor& acceptor, const std::string& secondary) {
  acceptor.async_accept(asio::make_strand(*io), [this, &acceptor, secondary](
                                                    const asio::error_code& ec, tcp::socket s) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      asio::error_code e;
      tcp::endpoint peer = s.remote_endpoint(e);
      if (e || !allow.Allows(peer.address())) {
        s.close(e);  // not on the allow-list: closed before a byte is read
      } else {
        s.set_option(tcp::no_delay(true), e);
        StartSession(std::move(s), secondary, false, "tcp:" + peer.address().to_string());
      }
    }
    AcceptTcp(acceptor, secondary);
  });
}

void RpcServer::Impl::AcceptLocal() {
  localAcceptor->async_accept(
      asio::make_strand(*io), [this](const asio::error_code& ec, local::socket s) {
        if (ec == asio::error::operation_aborted || !localAcceptor->is_open()) return;
        if (!ec) {
          const std::string peer = LocalPeer(s);
          StartSession(std::move(s), "\\PIPE\\rpct", true, peer);
        }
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
