// The bench sub-command: N connections calling a chosen mix of operations for a fixed time,
// beside a raw request/response baseline of the same sizes over the same kind of transport.
#include <algorithm>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/read.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

std::unique_ptr<RpcClient> Connect(const Target& t, std::string* error) {
  return t.localPath.empty() ? RpcClient::ConnectTcp(t.host, t.port, error)
                             : RpcClient::ConnectLocal(t.localPath, error);
}

namespace {

struct Figures {
  double callsPerSecond = 0;
  double p50 = 0, p99 = 0;  // microseconds
  std::size_t calls = 0, failures = 0;
};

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
  f.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  return f;
}

// Runs `connections` threads, each calling `once` on its own connection until the time is up.
template <typename Setup, typename Once>
Figures Drive(int connections, double seconds, Setup setup, Once once) {
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
  std::atomic<std::size_t> failures{0};
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  Clock::time_point end;
  for (int i = 0; i < connections; ++i) {
    threads.emplace_back([&, i] {
      auto state = setup(i);
      ++ready;
      while (!go.load()) std::this_thread::yield();
      auto& mine = latencies[static_cast<std::size_t>(i)];
      mine.reserve(200000);
      while (state) {
        auto t0 = Clock::now();
        if (t0 >= end) break;
        if (!once(*state)) {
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
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  return Summarise(latencies, elapsed, failures.load());
}

// The baseline peer: answers every fragment it reads with a fixed response of the given size,
// doing nothing else. It reads and writes the same framing as the RPC server.
class RawServer {
 public:
  RawServer(bool local, std::size_t responseSize, int threads) : response_(responseSize, 0) {
    std::vector<std::uint8_t> stub(responseSize - net::rpc::kResponseHeaderSize, 0x5a);
    response_.clear();
    net::rpc::BuildResponse(response_, 1, 0, stub, 65535);
    if (local) {
      dir_ = std::filesystem::temp_directory_path() / ("kv-raw-" + std::to_string(::getpid()));
      std::filesystem::create_directories(dir_);
      path_ = (dir_ / "raw").string();
      localAcceptor_ = std::make_unique<asio::local::stream_protocol::acceptor>(
          io_, asio::local::stream_protocol::endpoint(path_));
      AcceptLocal();
    } else {
      tcpAcceptor_ = std::make_unique<asio::ip::tcp::acceptor>(
          io_, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
      port_ = tcpAcceptor_->local_endpoint().port();
      AcceptTcp();
    }
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
  }
  ~RawServer() {
    io_.stop();
    for (auto& t : threads_) t.join();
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
  template <typename Socket>
  void Serve(std::shared_ptr<Socket> s) {
    auto header = std::make_shared<std::vector<std::uint8_t>>(net::rpc::kHeaderSize);
    asio::async_read(
        *s, asio::buffer(*header), [this, s, header](asio::error_code ec, std::size_t) {
          if (ec) return;
          std::size_t len = static_cast<std::size_t>(header->at(8) | header->at(9) << 8);
          if (len < net::rpc::kHeaderSize) return;
          header->resize(len);
          asio::async_read(
              *s, asio::buffer(header->data() + net::rpc::kHeaderSize, len - net::rpc::kHeaderSize),
              [this, s, header](asio::error_code ec2, std::size_t) {
                if (ec2) return;
                asio::async_write(*s, asio::buffer(response_),
                                  [this, s](asio::error_code ec3, std::size_t) {
                                    if (!ec3) Serve(s);
                                  });
              });
        });
  }
  void AcceptTcp() {
    tcpAcceptor_->async_accept(asio::make_strand(io_),
                               [this](asio::error_code ec, asio::ip::tcp::socket s) {
                                 if (ec) return;
                                 s.set_option(asio::ip::tcp::no_delay(true));
                                 Serve(std::make_shared<asio::ip::tcp::socket>(std::move(s)));
                                 AcceptTcp();
                               });
  }
  void AcceptLocal() {
    localAcceptor_->async_accept(
        asio::make_strand(io_),
        [this](asio::error_code ec, asio::local::stream_protocol::socket s) {
          if (ec) return;
          Serve(std::make_shared<asio::local::stream_protocol::socket>(std::move(s)));
          AcceptLocal();
        });
  }

  asio::io_context io_;
  std::vector<std::uint8_t> response_;
  std::unique_ptr<asio::ip::tcp::acceptor> tcpAcceptor_;
  std::unique_ptr<asio::local::stream_protocol::acceptor> localAcceptor_;
  std::filesystem::path dir_;
  std::string path_;
  std::uint16_t port_ = 0;
  std::vector<std::thread> threads_;
};

enum class BenchOp { Film, Member, Settings, Next };

struct Connection {
  std::unique_ptr<RpcClient> client;
  std::mt19937_64 random;
};

void Print(const char* what, const Figures& f) {
  std::printf("%-5s %10.0f calls/s   p50 %8.1f us   p99 %8.1f us   (%zu calls, %zu failed)\n", what,
              f.callsPerSecond, f.p50, f.p99, f.calls, f.failures);
}

}  // namespace

int Bench(const Target& target, const std::vector<std::string>& args) {
  int connections = 10;
  double seconds = 5;
  std::int64_t maxFilm = 100000, maxMember = 50000;
  std::string mixText = "film=1";
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--connections")
      connections = std::max(1, std::atoi(args[i + 1].c_str()));
    else if (args[i] == "--seconds")
      seconds = std::max(0.2, std::atof(args[i + 1].c_str()));
    else if (args[i] == "--mix")
      mixText = args[i + 1];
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
  connections = std::min(connections, 64);
  seconds = std::min(seconds, 120.0);

  // The mix: name=weight pairs.
  std::vector<BenchOp> wheel;
  std::size_t pos = 0;
  while (pos < mixText.size()) {
    std::size_t comma = mixText.find(',', pos);
    std::string item =
        mixText.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    pos = comma == std::string::npos ? mixText.size() : comma + 1;
    auto eq = item.find('=');
    std::string name = item.substr(0, eq);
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
  if (wheel.empty()) return 2;

  // The baseline uses the sizes of a film look-up: a 38-byte key in, a 264-byte record out.
  const std::size_t requestSize = net::rpc::kRequestHeaderSize + 38;
  const std::size_t responseSize = net::rpc::kResponseHeaderSize + 264;
  Figures raw;
  {
    RawServer server(!target.localPath.empty(), responseSize, 10);
    Target where = server.Where();
    std::vector<std::uint8_t> request;
    std::vector<std::uint8_t> stub(requestSize - net::rpc::kRequestHeaderSize, 0x31);
    net::rpc::BuildRequest(request, 1, 0, 0, stub, 65535);
    raw = Drive(
        connections, seconds,
        [&](int) {
          std::string error;
          return Connect(where, &error);
        },
        [&](RpcClient& c) { return c.SendRaw(request) && c.ReadPdu().has_value(); });
  }

  std::atomic<bool> bindFailed{false};
  Figures rpc = Drive(
      connections, seconds,
      [&](int i) -> std::unique_ptr<Connection> {
        std::string error;
        auto c = Connect(target, &error);
        if (!c || !c->Bind(&error)) {
          if (!bindFailed.exchange(true)) std::cerr << "bench: " << error << "\n";
          return nullptr;
        }
        return std::make_unique<Connection>(Connection{std::move(c), std::mt19937_64(1234 + i)});
      },
      [&](Connection& c) {
        BenchOp op = wheel[c.random() % wheel.size()];
        switch (op) {
          case BenchOp::Film: {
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
  if (bindFailed) return 1;

  std::printf("%d connections, %.1f s each, over %s; mix %s\n", connections, seconds,
              target.localPath.empty() ? "TCP" : "the local socket", mixText.c_str());
  Print("rpc", rpc);
  Print("raw", raw);
  std::printf("ratio %.1f %% of the raw request/response rate (%zu/%zu bytes)\n",
              raw.callsPerSecond > 0 ? 100.0 * rpc.callsPerSecond / raw.callsPerSecond : 0.0,
              requestSize, responseSize);
  return rpc.failures == 0 ? 0 : 1;
}

}  // namespace kv::client_tool
