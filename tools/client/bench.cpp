// The bench sub-command: N connections calling a chosen mix of operations for a fixed time,
// beside a raw request/response baseline of the same sizes over the same kind of transport.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "client_tool.h"
#include "net/client_calls.h"
#include "net/rpc/pdu.h"

namespace kv::client_tool {

using Clock = std::chrono::steady_clock;
using net::rpc::RpcClient;

// A local path wins over host and port. The connection comes back unbound: RPC users must call
// Bind before their first call, while the raw baseline goes without.
std::unique_ptr<RpcClient> Connect(const Target& t, std::string* error) {
  return t.localPath.empty() ? RpcClient::ConnectTcp(t.host, t.port, error)
                             : RpcClient::ConnectLocal(t.localPath, error);
}

namespace {

// Only completed calls count in `calls` and the percentiles. A failed call adds to `failures` and
// leaves no latency behind.
struct Figures {
  double callsPerSecond = 0;
  double p50 = 0, p99 = 0;  // microseconds
  std::size_t calls = 0, failures = 0;
};

// `seconds` is the time the run really took, not the time asked for. With no completed call the
// rate and percentiles stay zero, which also avoids indexing an empty list.
Figures Summarise(std::vector<std::vector<double>>& perThread, double seconds,
                  std::size_t failures) {
  std::vector<double> all;
  for (auto& v : perThread) all.insert(all.end(), v.begin(), v.end());
  Figures f;
  f.calls = all.size();
  f.failures = failures;
  if (all.empty()) return f;
  std::sort(all.begin(), all.end());
  f.callsPerSecond = static_cast<double>(all.size()) / seconds;
  f.p50 = all[all.size() / 2];
  // Of 1000 sorted latencies, p50 is the one at index 500 and p99 the one at index 990.
  f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  return f;
}

// Runs `connections` threads, each calling `once` on its own connection until the time is up.
template <typename Setup, typename Once>
Figures Drive(int connections, double seconds, Setup setup, Once once) {
  // Sized before the threads start, so each thread can fill its own element without a lock. The
  // elements are read again only after the joins.
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
  std::atomic<std::size_t> failures{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  // Not atomic: it is written before `go` is set and read by the threads only after they have seen
  // `go`, which orders the two.
  Clock::time_point end;
  for (int i = 0; i < connections; ++i) {
    threads.emplace_back([&, i] {
      // Connecting and binding happen before the start signal, so they are not part of the
      // measured time.
      auto state = setup(i);
      // Counted even when setup gave null; otherwise the wait for all connections to be ready
      // would not end.
      ++ready;
      while (!go.load()) std::this_thread::yield();
      auto& mine = latencies[static_cast<std::size_t>(i)];
      // Growing the list would fall between two timed calls, yet still lower the rate.
      mine.reserve(200000);
      // A null state skips the loop without counting as a failure. The time is checked only before
      // a call, so a call already begun is finished and recorded.
      while (state) {
        auto t0 = Clock::now();
        if (t0 >= end) break;
        if (!once(*state)) {
          // The connection is given up after its first failed call, so a run counts at most one
          // failure for each connection.
          ++failures;
          break;
        }
        mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      }
    });
  }
  while (ready.load() < connections) std::this_thread::yield();
  auto start = Clock::now();
  end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  go = true;
  for (auto& t : threads) t.join();
  // Taken after the joins, so calls that ran past `end` are matched by the time they needed.
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return Summarise(latencies, elapsed, failures.load());
}

// The baseline peer: a plain echo in a process of its own, one thread over epoll, answering
// every fragment it reads with a fixed response of the given size and doing nothing else. It
// reads and writes the same framing as the RPC server, so the difference is the service's own.
class RawServer {
 public:
  // `responseSize` must be at least the response header's size, as the subtraction is unsigned.
  // The response is built once, before the fork, and the child sends its own copy for every
  // fragment.
  RawServer(bool local, std::size_t responseSize) {
    std::vector<std::uint8_t> stub(responseSize - net::rpc::kResponseHeaderSize, 0x5a);
    net::rpc::BuildResponse(response_, 1, 0, stub, 65535);
    if (local) {
      // The process id keeps the socket directories of two benches running at once apart.
      dir_ = std::filesystem::temp_directory_path() / ("kv-raw-" + std::to_string(::getpid()));
      std::filesystem::create_directories(dir_);
      path_ = (dir_ / "raw").string();
      listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
      if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
    } else {
      listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      // The port was left at zero, so bind picks a free one and getsockname tells which.
      socklen_t size = sizeof a;
      if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
          ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        std::abort();
      port_ = ntohs(a.sin_port);
    }
    // Listening starts before the fork, so a client can connect as soon as the constructor
    // returns, even if the child has not run yet.
    if (::listen(listener_, 128) != 0) std::abort();
    // The fork must come before this process starts its bench threads, since a child receives only
    // the thread that forked.
    child_ = ::fork();
    if (child_ == 0) {
      Echo(local);
      ::_exit(0);
    }
  }
  ~RawServer() {
    // The child loops until it is killed, and waitpid then reaps it. The test matters: kill with
    // -1 would signal every process this user may signal.
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    ::close(listener_);
    // Set only for a local socket; over TCP there is nothing to remove.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  Target Where() const {
    Target t;
    if (!path_.empty()) {
      t.localPath = path_;
    } else {
      t.host = "127.0.0.1";
      t.port = port_;
    }
    return t;
  }

 private:
  // One accepted connection. The first `have` bytes of `in` are received but not yet answered.
  struct Peer {
    int fd;
    std::vector<std::uint8_t> in;
    std::size_t have = 0;
  };
  // Runs in the child until it is killed.
  void Echo(bool local) {
    const int ep = ::epoll_create1(0);
    epoll_event ev{};
    ev.events = EPOLLIN;
    // A null pointer marks the listener; accepted connections carry their Peer here.
    ev.data.ptr = nullptr;
    ::epoll_ctl(ep, EPOLL_CTL_ADD, listener_, &ev);
    epoll_event ready[64];
    for (;;) {
      const int n = ::epoll_wait(ep, ready, 64, -1);
      for (int i = 0; i < n; ++i) {
        auto* p = static_cast<Peer*>(ready[i].data.ptr);
        if (!p) {
          const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
          if (fd < 0) continue;
          const int on = 1;
          // Without this, TCP may hold back small writes and the baseline would measure that
          // delay. Local sockets have no such option.
          if (!local) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
          epoll_event add{};
          add.events = EPOLLIN;
          // Epoll's data pointer is the only hold on the Peer, which is deleted when its
          // connection ends.
          add.data.ptr = new Peer{fd, std::vector<std::uint8_t>(65536), 0};
          ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &add);
          continue;
        }
        // A fragment's length is at most 65535, so an incomplete one leaves at least one byte free
        // in the 65536-byte buffer. With no room, recv would return 0 and look like a closed
        // connection.
        const ssize_t got = ::recv(p->fd, p->in.data() + p->have, p->in.size() - p->have, 0);
        if (got <= 0) {
          ::close(p->fd);
          delete p;
          continue;
        }
        p->have += static_cast<std::size_t>(got);
        std::size_t used = 0;
        while (p->have - used >= net::rpc::kHeaderSize) {
          // The length is stored low byte first: 0x10, 0x01 reads as 272.
          const std::size_t len = p->in[used + 8] | p->in[used + 9] << 8;
          // An incomplete fragment waits for the next recv. A length below the header's size is
          // not consumed either; a zero would otherwise keep this loop from advancing.
          if (len < net::rpc::kHeaderSize || p->have - used < len) break;
          used += len;
          if (::send(p->fd, response_.data(), response_.size(), MSG_NOSIGNAL) < 0) break;
        }
        // Moves the unfinished rest to the front. With 250 bytes held and fragments of 100, two
        // are answered and 50 bytes stay.
        std::memmove(p->in.data(), p->in.data() + used, p->have - used);
        p->have -= used;
      }
    }
  }

  std::vector<std::uint8_t> response_;
  int listener_ = -1;
  pid_t child_ = -1;
  std::filesystem::path dir_;
  std::string path_;
  std::uint16_t port_ = 0;
};

enum class BenchOp { Film, Member, Settings, Next };

// Each connection has its own generator, so the threads share no random state.
struct Connection {
  std::unique_ptr<RpcClient> client;
  std::mt19937_64 random;
};

// Each figure's median over the rounds.
Figures Median(std::vector<Figures> runs) {
  auto middle = [&](double Figures::*field) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(f.*field);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  Figures m;
  m.callsPerSecond = middle(&Figures::callsPerSecond);
  m.p50 = middle(&Figures::p50);
  m.p99 = middle(&Figures::p99);
  return m;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-5s %10.0f calls/s   p50 %8.1f us   p99 %8.1f us   (%zu calls, %zu failed)\n", what,
              f.callsPerSecond, f.p50, f.p99, f.calls, f.failures);
}

}  // namespace

// Returns 0 when every RPC call succeeded, 1 when a call or a bind failed, and 2 for options it
// cannot use.
int Bench(const Target& target, const std::vector<std::string>& args) {
  int connections = 10;
  double seconds = 5;
  std::int64_t maxFilm = 100000, maxMember = 50000;
  std::string mixText = "film=1";
  int rounds = 1;
  // Options are read in pairs; a last one without its value is left for the check after the loop.
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--connections")
      connections = std::max(1, std::atoi(args[i + 1].c_str()));
    else if (args[i] == "--seconds")
      seconds = std::max(0.2, std::atof(args[i + 1].c_str()));
    else if (args[i] == "--mix")
      mixText = args[i + 1];
    else if (args[i] == "--rounds")
      rounds = std::clamp(std::atoi(args[i + 1].c_str()), 1, 20);
    else if (args[i] == "--max-film")
      maxFilm = std::max<std::int64_t>(1, std::atoll(args[i + 1].c_str()));
    else if (args[i] == "--max-member")
      maxMember = std::max<std::int64_t>(1, std::atoll(args[i + 1].c_str()));
    else {
      std::cerr << "bench: unknown option " << args[i] << "\n";
      return 2;
    }
  }
  if (args.size() % 2 != 0) {
    std::cerr << "bench: options take a value\n";
    return 2;
  }
  // The lower limits were applied while parsing, so this leaves 1 to 64 connections and 0.2 to 120
  // seconds.
  connections = std::min(connections, 64);
  seconds = std::min(seconds, 120.0);

  // The mix: name=weight pairs.
  std::vector<BenchOp> wheel;
  std::size_t pos = 0;
  // Each name goes on the wheel as often as its weight: film=3,member=1 gives four entries, so an
  // even draw picks a film three times in four.
  while (pos < mixText.size()) {
    std::size_t comma = mixText.find(',', pos);
    std::string item =
        mixText.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    pos = comma == std::string::npos ? mixText.size() : comma + 1;
    auto eq = item.find('=');
    std::string name = item.substr(0, eq);
    // A name alone weighs 1; a weight of 0, or one that is not a number, leaves the operation out.
    int weight = eq == std::string::npos ? 1 : std::clamp(std::atoi(item.c_str() + eq + 1), 0, 100);
    BenchOp op;
    if (name == "film")
      op = BenchOp::Film;
    else if (name == "member")
      op = BenchOp::Member;
    else if (name == "settings")
      op = BenchOp::Settings;
    else if (name == "next")
      op = BenchOp::Next;
    else {
      std::cerr << "bench: unknown operation in the mix: " << name << "\n";
      return 2;
    }
    for (int w = 0; w < weight; ++w) wheel.push_back(op);
  }
  // An empty wheel would make the draw below divide by zero.
  if (wheel.empty()) return 2;

  // The baseline uses the sizes of a film look-up: a 38-byte key in, a 264-byte record out.
  const std::size_t requestSize = net::rpc::kRequestHeaderSize + 38;
  const std::size_t responseSize = net::rpc::kResponseHeaderSize + 264;
  // Uses the same kind of transport as the target, and forks here, before Drive starts any thread.
  RawServer server(!target.localPath.empty(), responseSize);
  const Target echo = server.Where();
  std::vector<std::uint8_t> request;
  std::vector<std::uint8_t> stub(requestSize - net::rpc::kRequestHeaderSize, 0x31);
  // Built once and shared by the baseline's threads, which only send it.
  net::rpc::BuildRequest(request, 1, 0, 0, stub, 65535);
  auto runRaw = [&] {
    return Drive(
        connections, seconds,
        [&](int) {
          std::string error;
          return Connect(echo, &error);
        },
        [&](RpcClient& c) { return c.SendRaw(request) && c.ReadPdu().has_value(); });
  };

  // Drive does not report a failed setup, so this flag carries it out to the round loop. The
  // exchange lets only the first failing thread print its error.
  std::atomic<bool> bindFailed{false};
  auto runRpc = [&] {
    return Drive(
        connections, seconds,
        [&](int i) -> std::unique_ptr<Connection> {
          std::string error;
          auto c = Connect(target, &error);
          if (!c || !c->Bind(&error)) {
            if (!bindFailed.exchange(true)) std::cerr << "bench: " << error << "\n";
            return nullptr;
          }
          // Fixed seeds make each connection draw the same sequence of operations and numbers in
          // every round.
          return std::make_unique<Connection>(Connection{std::move(c), std::mt19937_64(1234 + i)});
        },
        [&](Connection& c) {
          BenchOp op = wheel[c.random() % wheel.size()];
          switch (op) {
            case BenchOp::Film: {
              // The remainder plus one gives 1 to maxFilm, which parsing has kept at 1 or more.
              auto number = std::to_string(1 + static_cast<std::int64_t>(c.random() % maxFilm));
              return net::CallFilmLookup(*c.client, net::MakeFilmKey(0, number)).has_value();
            }
            case BenchOp::Member: {
              auto number = std::to_string(1 + static_cast<std::int64_t>(c.random() % maxMember));
              return net::CallMemberLookup(*c.client, net::MakeMemberKey(0, number)).has_value();
            }
            case BenchOp::Settings:
              return net::CallSettings(*c.client).has_value();
            case BenchOp::Next:
              return net::CallNextMemberNumber(*c.client).has_value();
          }
          return false;
        });
  };

  std::printf("%d connections, %d rounds of %.1f s each, over %s; mix %s (raw: %zu/%zu bytes)\n",
              connections, rounds, seconds, target.localPath.empty() ? "TCP" : "the local socket",
              mixText.c_str(), requestSize, responseSize);
  // Interleaved, so a change in the machine's load lands on both sides.
  std::vector<Figures> raws, rpcs;
  for (int round = 0; round < rounds; ++round) {
    raws.push_back(runRaw());
    rpcs.push_back(runRpc());
    // Checked before printing, as figures from a run with unbound connections would mislead.
    if (bindFailed) return 1;
    Print("raw", raws.back());
    Print("rpc", rpcs.back());
  }
  const Figures raw = Median(raws), rpc = Median(rpcs);
  std::printf(
      "median of %d: rpc %.0f calls/s, p50 %.1f us, p99 %.1f us; raw %.0f calls/s, "
      "p50 %.1f us, p99 %.1f us\n",
      rounds, rpc.callsPerSecond, rpc.p50, rpc.p99, raw.callsPerSecond, raw.p50, raw.p99);
  // A rate of 40000 against a raw 50000 prints as 80.0 %. A baseline without calls prints zeros
  // instead of dividing by zero.
  std::printf("rpc/raw: rate %.1f %%, p50 %.2fx, p99 %.2fx\n",
              raw.callsPerSecond > 0 ? 100.0 * rpc.callsPerSecond / raw.callsPerSecond : 0.0,
              raw.p50 > 0 ? rpc.p50 / raw.p50 : 0.0, raw.p99 > 0 ? rpc.p99 / raw.p99 : 0.0);
  // Baseline failures show in the printed lines but do not affect the exit code.
  std::size_t failures = 0;
  for (const Figures& f : rpcs) failures += f.failures;
  return failures == 0 ? 0 : 1;
}

}  // namespace kv::client_tool
