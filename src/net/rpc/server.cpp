#include "net/rpc/server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/local/stream_protocol.hpp>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "net/rpc/access.h"
#include "store/mutex.h"

namespace kv::net::rpc {

using asio::ip::tcp;
using local = asio::local::stream_protocol;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t Ticks(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Where a connection is. One in a call is never closed to make room or for its time; one that
// is Closing has been chosen to go and never starts a call.
enum class Phase { Unbound, Reading, Writing, Idle, Calling, Closing };

// What an epoll event points at.
enum class Kind { Connection, Listener, Sweep, Wake };
struct Watched {
  explicit Watched(Kind k) : kind(k) {}
  const Kind kind;
};

struct Listener : Watched {
  Listener(int f, bool l, std::string s)
      : Watched(Kind::Listener), fd(f), local(l), secondary(std::move(s)) {}
  int fd;
  bool local;
  std::string secondary;
};

// One connection. Its event is armed one-shot, so exactly one thread at a time - the one that
// took the event - reads it, runs its call and writes the answer; the atomics are what others
// (making room for a newcomer, closing what overran its time) look at.
struct Connection : Watched {
  Connection(int f, bool l, std::string p, CallHandler& handler, std::string secondary,
             ConnectionLimits limits)
      : Watched(Kind::Connection),
        fd(f),
        local(l),
        peer(std::move(p)),
        accepted(Clock::now()),
        rpc(handler, std::move(secondary), limits) {}
  const int fd;
  const bool local;
  const std::string peer;
  const Clock::time_point accepted;
  std::uint64_t id = 0;  // its key in the table

  // The owning thread's.
  RpcConnection rpc;
  std::vector<std::uint8_t> in;  // bytes received and not yet handled: [0, have)
  std::size_t have = 0;
  Clock::time_point fragmentStart{};
  std::vector<std::uint8_t> out;  // an answer not yet sent whole: [sent, size)
  std::size_t sent = 0;
  bool closeAfterWrite = false;

  // Orders the arming of its event, the last thing an owner does with it, before the close by
  // the thread that takes the event next.
  store::Mutex armMutex;
  // In the epoll set. A connection joins it only when its first owner, the accepting thread,
  // lets it go: a hang-up is reported even for a descriptor waiting for nothing, and would hand
  // the connection to a second thread while the first still serves it.
  bool registered GUARDED_BY(armMutex) = false;
  std::atomic<Phase> phase{Phase::Unbound};
  std::atomic<std::int64_t> deadline{0};  // steady-clock ticks; the phase's time limit
  std::atomic<bool> bound{false};
  std::atomic<std::int64_t> lastCall{0};  // when its last call ended; 0: none yet
};

// Moves a connection to `next` unless it has been chosen to close; the acquire side hands over
// what the previous owner wrote.
bool Enter(Connection& c, Phase next) {
  Phase current = c.phase.load(std::memory_order_acquire);
  while (current != Phase::Closing)
    if (c.phase.compare_exchange_weak(current, next, std::memory_order_acq_rel)) return true;
  return false;
}

// Chooses a connection to close unless it is in a call or already going; true when chosen.
bool Claim(Connection& c) {
  Phase current = c.phase.load(std::memory_order_acquire);
  while (current != Phase::Calling && current != Phase::Closing)
    if (c.phase.compare_exchange_weak(current, Phase::Closing, std::memory_order_acq_rel))
      return true;
  return false;
}

bool IsLoopback(const asio::ip::address& a) {
  return a.is_loopback();
}

asio::ip::address PeerAddress(const sockaddr_storage& s) {
  if (s.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(s);
    asio::ip::address_v6::bytes_type bytes;
    std::memcpy(bytes.data(), &a.sin6_addr, bytes.size());
    return asio::ip::address_v6(bytes, a.sin6_scope_id);
  }
  const auto& a = reinterpret_cast<const sockaddr_in&>(s);
  return asio::ip::address_v4(ntohl(a.sin_addr.s_addr));
}

// The local user at the other end of a local socket, as the per-peer key.
std::string LocalPeer(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return "uid:?";
  return "uid:" + std::to_string(cred.uid);
}

constexpr std::size_t kReadChunk = 4096;
constexpr int kAcceptBatch = 16;

// A terminal sends its next call a few microseconds after taking an answer. When one connection
// has had the service to itself for kQuiet, the thread that answered it watches it for kLinger
// before handing it back to the epoll set, so the next call finds the thread running and warm
// instead of waking another on another core; it serves at most kTurnCalls calls so before the
// connection queues like any other. With several connections calling nobody lingers: their
// clients want the cores.
constexpr auto kLinger = std::chrono::microseconds(30);
constexpr int kTurnCalls = 64;
constexpr auto kQuiet = std::chrono::milliseconds(1);

// The places of the threads serving: a thread takes one before it waits for work, and one
// given back wakes one waiting thread, not all of them.
class Places {
 public:
  void Take() {
    store::MutexLock guard(mutex_);
    while (free_ == 0) freed_.wait(guard);
    --free_;
  }
  bool TryTake() {
    store::MutexLock guard(mutex_);
    if (free_ == 0) return false;
    --free_;
    return true;
  }
  void Give(int count = 1) {
    {
      store::MutexLock guard(mutex_);
      free_ += count;
    }
    if (count == 1)
      freed_.notify_one();
    else
      freed_.notify_all();
  }

 private:
  store::Mutex mutex_;
  store::CondVar freed_;
  int free_ GUARDED_BY(mutex_) = 0;
};

}  // namespace

struct RpcServer::Impl {
  Impl(CallHandler& h, ServerOptions o) : handler(h), options(std::move(o)) {}
  ~Impl() { CloseAll(); }

  CallHandler& handler;
  ServerOptions options;
  AllowList allow;
  std::vector<std::string> bindings;
  std::vector<std::uint16_t> ports;
  std::string socketPath;  // the local socket file this server created
  store::Mutex stopMutex;

  // The acceptors only open, bind and listen; the threads below serve their sockets.
  asio::io_context setup;
  std::vector<std::unique_ptr<tcp::acceptor>> tcpAcceptors;
  std::unique_ptr<local::acceptor> localAcceptor;

  int epoll = -1;
  int sweepTimer = -1;
  int wake = -1;
  Watched sweepSource{Kind::Sweep};
  Watched wakeSource{Kind::Wake};
  std::vector<std::unique_ptr<Listener>> listeners;
  std::vector<std::thread> threads;
  std::atomic<bool> stopping{false};
  // The connection of the latest call, and since when the calls have all been its. A thread
  // lingers over its connection only when it has had the service to itself for kQuiet: with
  // others calling, their clients want the cores and the calls are shared out as they come.
  std::atomic<std::uint64_t> lastServed{0};
  std::atomic<std::int64_t> servedSince{0};
  // The places of the threads serving (see ServerOptions::servingThreads); the other threads
  // wait here for one.
  Places places;

  // Every open connection, so a newcomer can be given room and overdue ones closed.
  store::Mutex tableMutex;
  std::map<std::uint64_t, std::unique_ptr<Connection>> table GUARDED_BY(tableMutex);
  std::uint64_t nextId GUARDED_BY(tableMutex) = 0;

  ServerError Open(std::string* detail);
  void Run();
  void Accept(Listener& l, bool& placed);
  Connection* Admit(std::unique_ptr<Connection> c);
  void Serve(Connection& c, bool linger, bool& placed);
  void Handled(Connection& c, std::size_t length, bool wasRequest);
  bool Flush(Connection& c);
  void Wait(Connection& c);
  bool Linger(Connection& c);
  void Arm(Connection& c, std::uint32_t events);
  void Close(Connection& c);
  void Sweep();
  void CloseAll();
};

// --- admission -------------------------------------------------------------------------------

// Makes room for a newcomer when its transport's budget or its peer's cap is full, and registers
// it. The one closed is never in a call. First to go are connections never bound, then those
// bound that have made no call yet, each the oldest first, so a new connection is not closed
// before its first call while an older silent one remains. Only when none is left does a
// connection that has made calls go: one of the peer holding the most connections, the longest
// idle of it, so a flood from a few addresses pushes out its own and not a terminal's
// connection. With no candidate the newcomer is refused.
// Returns the connection registered, not yet armed, or nothing when it was refused.
Connection* RpcServer::Impl::Admit(std::unique_ptr<Connection> c) {
  const std::size_t budget =
      std::max<std::size_t>(c->local ? options.maxLocalConnections : options.maxConnections, 1);
  const std::size_t perPeer = std::max<std::size_t>(options.maxPerPeer, 1);
  store::MutexLock guard(tableMutex);
  std::map<std::string, std::size_t> perPeerCount;
  std::size_t sameTransport = 0;
  for (const auto& [id, e] : table) {
    if (e->local != c->local || e->phase.load(std::memory_order_relaxed) == Phase::Closing)
      continue;
    ++sameTransport;
    ++perPeerCount[e->peer];
  }
  const bool peerFull = perPeerCount[c->peer] >= perPeer;
  if (peerFull || sameTransport >= budget) {
    ++perPeerCount[c->peer];  // the newcomer counts with its peer
    std::size_t largest = 0;
    for (const auto& [peer, n] : perPeerCount) largest = std::max(largest, n);
    Connection* unbound = nullptr;
    Connection* silent = nullptr;
    Connection* called = nullptr;
    for (const auto& [id, e] : table) {
      const Phase p = e->phase.load(std::memory_order_relaxed);
      if (e->local != c->local || p == Phase::Calling || p == Phase::Closing) continue;
      if (peerFull && e->peer != c->peer) continue;
      const std::int64_t last = e->lastCall.load(std::memory_order_relaxed);
      if (!e->bound.load(std::memory_order_relaxed)) {
        if (!unbound || e->accepted < unbound->accepted) unbound = e.get();
      } else if (last == 0) {
        if (!silent || e->accepted < silent->accepted) silent = e.get();
      } else if (peerFull || perPeerCount[e->peer] == largest) {
        if (!called || last < called->lastCall.load(std::memory_order_relaxed)) called = e.get();
      }
    }
    Connection* victim = unbound ? unbound : silent ? silent : called;
    // It may have started a call since it was looked at; then there is no room after all.
    if (!victim || !Claim(*victim)) {
      ::close(c->fd);
      return nullptr;
    }
    // Its own thread closes it when the shutdown wakes it.
    ::shutdown(victim->fd, SHUT_RDWR);
  }
  const std::uint64_t id = ++nextId;
  Connection& added = *c;
  added.id = id;
  table.emplace(id, std::move(c));
  added.deadline.store(Ticks(added.accepted + options.bindTimeout), std::memory_order_relaxed);
  added.phase.store(Phase::Unbound, std::memory_order_release);
  // Not in the epoll set yet: the accepting thread serves it first, and its Arm adds it.
  return &added;
}

void RpcServer::Impl::Accept(Listener& l, bool& placed) {
  for (int i = 0; i < kAcceptBatch; ++i) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    const int fd =
        ::accept4(l.fd, reinterpret_cast<sockaddr*>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    std::string peer;
    if (l.local) {
      peer = LocalPeer(fd);
    } else {
      const asio::ip::address a = PeerAddress(address);
      if (!allow.Allows(a)) {
        ::close(fd);  // not on the allow-list: closed before a byte is read
        continue;
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      peer = "tcp:" + a.to_string();
    }
    // A client sends its bind with the connection: it is answered at once, on this thread.
    if (Connection* c = Admit(std::make_unique<Connection>(fd, l.local, std::move(peer), handler,
                                                           l.secondary, options.limits)))
      Serve(*c, false, placed);  // the listener waits for this thread: no lingering
  }
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLONESHOT;
  ev.data.ptr = static_cast<Watched*>(&l);
  ::epoll_ctl(epoll, EPOLL_CTL_MOD, l.fd, &ev);
}

// --- one connection --------------------------------------------------------------------------

void RpcServer::Impl::Arm(Connection& c, std::uint32_t events) {
  epoll_event ev{};
  ev.events = events | EPOLLONESHOT;
  ev.data.ptr = static_cast<Watched*>(&c);
  int armed;
  {
    store::MutexLock guard(c.armMutex);
    armed = ::epoll_ctl(epoll, c.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &ev);
    if (armed == 0) c.registered = true;
  }
  // Once armed, another thread may own it: only a failure lets this one touch it again.
  if (armed != 0) Close(c);
}

void RpcServer::Impl::Close(Connection& c) {
  store::MutexLock guard(tableMutex);
  {
    store::MutexLock armed(c.armMutex);
    ::close(c.fd);
  }
  table.erase(c.id);  // destroys c
}

// Sends what it can of the pending answer; false when the connection has failed.
bool RpcServer::Impl::Flush(Connection& c) {
  while (c.sent < c.out.size()) {
    const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
    if (n > 0) {
      c.sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
  return true;
}

// Waits for what comes next, under the limit of time that applies: the bind within bindTimeout
// of the accept, a fragment within ioTimeout of its first byte, the next call within
// idleTimeout. Bytes arriving do not move a limit on.
void RpcServer::Impl::Wait(Connection& c) {
  Phase phase;
  Clock::time_point limit;
  if (!c.rpc.Bound()) {
    phase = Phase::Unbound;
    limit = c.accepted + options.bindTimeout;
  } else if (c.have == 0) {
    phase = Phase::Idle;
    limit = Clock::now() + options.idleTimeout;
  } else {
    phase = Phase::Reading;
    limit = c.fragmentStart + options.ioTimeout;
  }
  c.deadline.store(Ticks(limit), std::memory_order_relaxed);
  if (!Enter(c, phase)) return Close(c);
  Arm(c, EPOLLIN);
}

// Watches a connection just answered for kLinger as it would wait in the set (idle, under the
// idle limit, open to being chosen to close), while no other connection calls; true when the
// peer has sent something or hung up, or the connection was chosen to close.
bool RpcServer::Impl::Linger(Connection& c) {
  auto alone = [&] { return lastServed.load(std::memory_order_relaxed) == c.id; };
  if (options.callThreads <= 1 || !alone() ||
      Ticks(Clock::now() - kQuiet) < servedSince.load(std::memory_order_relaxed))
    return false;
  c.deadline.store(Ticks(Clock::now() + options.idleTimeout), std::memory_order_relaxed);
  if (!Enter(c, Phase::Idle)) return true;  // chosen to close: the caller's next look closes it
  const Clock::time_point until = Clock::now() + kLinger;
  do {
    pollfd p{c.fd, POLLIN, 0};
    if (::poll(&p, 1, 0) != 0) return true;
    ::sched_yield();  // a client or a thread woken on this core comes first
  } while (!stopping.load(std::memory_order_relaxed) &&
           c.phase.load(std::memory_order_relaxed) != Phase::Closing && alone() &&
           Clock::now() < until);
  return c.phase.load(std::memory_order_relaxed) == Phase::Closing;
}

// Reads what the peer has sent, up to the room left, in one call (a small request arrives whole),
// runs each whole fragment held and answers it, all on this thread; while calls follow closely,
// it serves them too.
void RpcServer::Impl::Serve(Connection& c, bool linger, bool& placed) {
  for (int calls = 0;;) {
    const Phase phase = c.phase.load(std::memory_order_acquire);
    if (phase == Phase::Closing) return Close(c);
    if (c.sent < c.out.size()) {
      if (!Flush(c)) return Close(c);
      if (c.sent < c.out.size()) return Enter(c, Phase::Writing) ? Arm(c, EPOLLOUT) : Close(c);
      if (c.closeAfterWrite) return Close(c);
    }
    if (c.in.size() - c.have < kReadChunk / 4) c.in.resize(std::max(c.in.size(), kReadChunk) * 2);
    ssize_t n;
    do {
      n = ::recv(c.fd, c.in.data() + c.have, c.in.size() - c.have, 0);
    } while (n < 0 && errno == EINTR);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return Close(c);
    if (n > 0) {
      if (c.have == 0) c.fragmentStart = Clock::now();
      c.have += static_cast<std::size_t>(n);
    }
    while (c.have >= kHeaderSize) {
      const std::size_t length =
          c.rpc.FragmentLength(std::span<const std::uint8_t>(c.in.data(), kHeaderSize));
      if (length == 0) return Close(c);
      if (c.have < length) {
        if (c.in.size() < length) c.in.resize(length);
        break;
      }
      if (!Enter(c, Phase::Calling)) return Close(c);
      if (lastServed.load(std::memory_order_relaxed) != c.id) {
        lastServed.store(c.id, std::memory_order_relaxed);
        servedSince.store(Ticks(Clock::now()), std::memory_order_relaxed);
      }
      const bool wasRequest = c.in[2] == static_cast<std::uint8_t>(PduType::Request);
      c.out.clear();
      c.sent = 0;
      // A call that may wait on the disk gives this thread's place to another meanwhile.
      const std::span<const std::uint8_t> pdu(c.in.data(), length);
      const std::optional<std::uint16_t> opnum = wasRequest ? RequestOpnum(pdu) : std::nullopt;
      const bool lengthy = opnum && handler.Lengthy(*opnum);
      if (lengthy && placed) {
        places.Give();
        placed = false;
      }
      const RpcConnection::Next next = c.rpc.OnPdu(pdu, c.out);
      if (lengthy) placed = places.TryTake();
      ++calls;
      // Keep what the peer sent after this fragment for the next one, which began arriving now.
      std::memmove(c.in.data(), c.in.data() + length, c.have - length);
      c.have -= length;
      c.fragmentStart = Clock::now();
      c.bound.store(c.rpc.Bound(), std::memory_order_relaxed);
      if (wasRequest && c.rpc.Bound())
        c.lastCall.store(Ticks(c.fragmentStart), std::memory_order_relaxed);
      if (!Flush(c)) return Close(c);
      c.closeAfterWrite = next == RpcConnection::Next::Close;
      if (c.sent < c.out.size()) {
        // The peer is slow to take the answer: the rest waits for room, for ioTimeout at most.
        c.deadline.store(Ticks(Clock::now() + options.ioTimeout), std::memory_order_relaxed);
        if (!Enter(c, Phase::Writing)) return Close(c);
        return Arm(c, EPOLLOUT);
      }
      if (c.closeAfterWrite) return Close(c);
    }
    // Only between calls, with nothing of the next one held: a fragment begun waits in the set.
    if (!linger || !placed || n <= 0 || c.have != 0 || calls == 0 || calls >= kTurnCalls ||
        !c.rpc.Bound() || !Linger(c))
      return Wait(c);
  }
}

// --- threads ---------------------------------------------------------------------------------

// Closes what overran its limit of time. One timer, armed once at start, wakes one thread a few
// times a second for this; no call pays for a deadline.
void RpcServer::Impl::Sweep() {
  std::uint64_t expirations;
  [[maybe_unused]] ssize_t r = ::read(sweepTimer, &expirations, sizeof expirations);
  const std::int64_t now = Ticks(Clock::now());
  {
    store::MutexLock guard(tableMutex);
    for (const auto& [id, c] : table)
      if (c->deadline.load(std::memory_order_relaxed) <= now && Claim(*c))
        ::shutdown(c->fd, SHUT_RDWR);
  }
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLONESHOT;
  ev.data.ptr = &sweepSource;
  ::epoll_ctl(epoll, EPOLL_CTL_MOD, sweepTimer, &ev);
}

void RpcServer::Impl::Run() {
  bool placed = false;
  for (;;) {
    if (!placed) {
      places.Take();
      placed = true;
    }
    if (stopping.load(std::memory_order_acquire)) return;
    epoll_event ev{};
    const int n = ::epoll_wait(epoll, &ev, 1, -1);
    if (stopping.load(std::memory_order_acquire)) return;
    if (n <= 0) continue;
    auto* w = static_cast<Watched*>(ev.data.ptr);
    switch (w->kind) {
      case Kind::Wake:
        return;
      case Kind::Sweep:
        Sweep();
        break;
      case Kind::Listener:
        Accept(*static_cast<Listener*>(w), placed);
        break;
      case Kind::Connection:
        Serve(*static_cast<Connection*>(w), true, placed);
        break;
    }
  }
}

void RpcServer::Impl::CloseAll() {
  {
    store::MutexLock guard(tableMutex);
    for (const auto& [id, c] : table) ::close(c->fd);
    table.clear();
  }
  listeners.clear();
  for (int* fd : {&epoll, &sweepTimer, &wake})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
}

// Starts the threads over the endpoints opened: each waits for whatever is ready - a connection,
// a listener, the sweep - and serves it itself.
ServerError RpcServer::Impl::Open(std::string* detail) {
  auto fail = [&](std::string why) {
    if (detail) *detail = std::move(why);
    return ServerError::Registration;
  };
  epoll = ::epoll_create1(EPOLL_CLOEXEC);
  sweepTimer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll < 0 || sweepTimer < 0 || wake < 0) return fail(std::strerror(errno));

  // A tenth of the shortest limit, between 5 ms and 100 ms: a limit is kept to within that.
  const auto shortest = std::min({options.bindTimeout, options.idleTimeout, options.ioTimeout});
  const auto tick = std::clamp<std::chrono::nanoseconds>(
      shortest / 10, std::chrono::milliseconds(5), std::chrono::milliseconds(100));
  itimerspec every{};
  every.it_interval.tv_sec = static_cast<time_t>(tick.count() / 1000000000);
  every.it_interval.tv_nsec = static_cast<long>(tick.count() % 1000000000);
  every.it_value = every.it_interval;
  if (::timerfd_settime(sweepTimer, 0, &every, nullptr) != 0) return fail(std::strerror(errno));

  auto add = [&](int fd, Watched* w, std::uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.ptr = w;
    return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev) == 0;
  };
  // The wake is level-triggered and never read, so every thread sees it.
  if (!add(wake, &wakeSource, EPOLLIN) || !add(sweepTimer, &sweepSource, EPOLLIN | EPOLLONESHOT))
    return fail(std::strerror(errno));
  for (std::size_t i = 0; i < tcpAcceptors.size(); ++i) {
    tcpAcceptors[i]->non_blocking(true);
    listeners.push_back(std::make_unique<Listener>(tcpAcceptors[i]->native_handle(), false,
                                                   std::to_string(ports[i])));
  }
  if (localAcceptor) {
    localAcceptor->non_blocking(true);
    listeners.push_back(
        std::make_unique<Listener>(localAcceptor->native_handle(), true, "\\PIPE\\rpct"));
  }
  for (auto& l : listeners)
    if (!add(l->fd, l.get(), EPOLLIN | EPOLLONESHOT)) return fail(std::strerror(errno));
  try {
    const int count = std::max(1, options.callThreads);
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    const int serving = options.servingThreads > 0 ? options.servingThreads
                        : processors > 0           ? processors
                                                   : count;
    places.Give(std::min(serving, count));
    for (int i = 0; i < count; ++i) threads.emplace_back([this] { Run(); });
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return ServerError::None;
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
      auto acceptor = std::make_unique<tcp::acceptor>(s.setup);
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
          local::socket probe(s.setup);
          asio::error_code ec;
          probe.connect(local::endpoint(path), ec);
          inUse = !ec;
        }
        if (inUse) return fail(ServerError::Endpoint, path + " is in use by another server");
        ::unlink(path.c_str());  // left over from a server that ended without cleaning up
      }
      auto acceptor = std::make_unique<local::acceptor>(s.setup);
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
  return s.Open(detail);
}

void RpcServer::Stop() {
  Impl& s = *impl_;
  store::MutexLock guard(s.stopMutex);
  s.stopping.store(true, std::memory_order_release);
  if (s.wake >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(s.wake, &one, sizeof one);
  }
  // Each thread ends after the call it is in; those waiting for a place are given one to end.
  s.places.Give(static_cast<int>(s.threads.size()));
  for (std::thread& t : s.threads)
    if (t.joinable()) t.join();
  s.threads.clear();
  s.CloseAll();
  asio::error_code ec;
  for (auto& a : s.tcpAcceptors) a->close(ec);
  if (s.localAcceptor) s.localAcceptor->close(ec);
  s.tcpAcceptors.clear();
  s.localAcceptor.reset();
  if (!s.socketPath.empty()) ::unlink(s.socketPath.c_str());
  s.socketPath.clear();
}

std::vector<std::string> RpcServer::StringBindings() const {
  return impl_->bindings;
}
std::vector<std::uint16_t> RpcServer::TcpPorts() const {
  return impl_->ports;
}

}  // namespace kv::net::rpc
