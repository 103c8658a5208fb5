// The transports of the client-terminal interface: TCP (loopback unless an allow-list names
// other clients) and a local stream socket, served by a pool of call threads. A thread that finds
// a connection ready reads its fragment, runs the call and writes the answer itself; sizes and
// times are bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/rpc/connection.h"

namespace kv::net::rpc {

struct TcpEndpoint {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;  // 0: any free port
};

// What the service holds open, and for how long. The budgets and the per-peer cap keep a client
// that opens connections without using them from shutting the others out: when one is full, a
// newcomer takes the place of one of the peer's (or the transport's) connections that is not in
// a call - first the oldest never bound, then the oldest bound that has made no call yet, then,
// of the peer holding the most, the one idle longest - and is refused when there is none. A
// terminal that has bound and called keeps its connection while silent ones remain or others
// hold more.
struct ServerOptions {
  std::vector<TcpEndpoint> tcp;
  std::string localPath;           // empty: no local socket
  std::vector<std::string> allow;  // client networks; empty: loopback only
  int callThreads = 10;            // at most this many calls run at once
  // How many of those threads serve at once while none is in a Lengthy call: 0 for one per
  // processor (at most callThreads), so that quick calls are not shared out among more threads
  // than can run, each woken in turn. A thread that starts a Lengthy call hands its place to a
  // thread waiting for one, and waits for a place again once it has answered.
  int servingThreads = 0;
  std::size_t maxConnections = 64;       // TCP connections at once
  std::size_t maxLocalConnections = 64;  // local-socket connections at once, a budget of their own
  std::size_t maxPerPeer = 16;           // from one TCP address, or one local user
  std::chrono::milliseconds bindTimeout{std::chrono::seconds(5)};  // from accept to a bind
  std::chrono::milliseconds idleTimeout{std::chrono::minutes(5)};  // between calls
  // For the whole of one fragment, from its first byte to its last however slowly they come,
  // and for sending one answer.
  std::chrono::milliseconds ioTimeout{std::chrono::seconds(10)};
  ConnectionLimits limits;
};

enum class ServerError {
  None,
  Endpoint,      // an address, port or socket cannot be used, or is in use
  Registration,  // the call threads cannot be started
};

class RpcServer {
 public:
  RpcServer(CallHandler& handler, ServerOptions options);
  ~RpcServer();
  RpcServer(const RpcServer&) = delete;
  RpcServer& operator=(const RpcServer&) = delete;

  // Opens every endpoint and starts serving; `detail` says what failed.
  ServerError Start(std::string* detail = nullptr);
  // Closes the endpoints, ends the connections after their current call, and removes the
  // local socket file.
  void Stop();

  // "ncacn_ip_tcp:127.0.0.1[4270]", "ncacn_unix_stream:[/data/rpct]".
  std::vector<std::string> StringBindings() const;
  std::vector<std::uint16_t> TcpPorts() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kv::net::rpc
