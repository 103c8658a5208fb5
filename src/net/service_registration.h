// Starting the client-terminal service at program start: endpoints, the interface, and the
// published string bindings under the entry "/.:/Autohandle_rpct".
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/rpc/server.h"
#include "store/shop.h"

namespace kv::net {

inline constexpr std::uint16_t kDefaultTcpPort = 4270;
// The file in the data directory that holds the string bindings, one per line.
inline constexpr const char* kBindingsFile = "Autohandle_rpct";
// The local stream socket in the data directory (the counterpart of "\pipe\rpct").
inline constexpr const char* kLocalSocketName = "rpct";

struct ServiceSettings {
  // TCP listening addresses with their ports; by default the loopback address only.
  std::vector<rpc::TcpEndpoint> tcp{{"127.0.0.1", kDefaultTcpPort}};
  bool localSocket = true;
  // Client addresses or networks allowed over TCP; empty: loopback clients only. Listening on an
  // address other than loopback needs this list.
  std::vector<std::string> allow;
  rpc::ServerOptions tuning;  // call threads, limits and timeouts (endpoints are ignored)
};

// The running service; stopping it (or destroying it) ends the calls and removes the socket and
// the bindings file.
class ClientService {
 public:
  ClientService(store::Shop& shop, const ServiceSettings& settings);
  ~ClientService();
  ClientService(const ClientService&) = delete;
  ClientService& operator=(const ClientService&) = delete;

  [[nodiscard]] rpc::ServerError Start(std::string* detail);
  // Writes the string bindings to the bindings file of the data directory.
  [[nodiscard]] bool Publish();
  void Stop();
  std::vector<std::string> StringBindings() const;
  std::vector<std::uint16_t> TcpPorts() const;

 private:
  // How long the shop's reads trust a kept file's name while the service runs (see the .cpp).
  void TrustReads(std::chrono::steady_clock::duration interval);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

enum class ServiceStart { Started, Off, Failed };

// Starts the service and publishes its bindings (file and panel). A failure shows its message
// ("Invalid NP", "Registering server", "Server bindings" or "Bindings", caption "Problem") and
// returns false. Must be called without the DataMutex held.
[[nodiscard]] bool StartClientService(store::Shop& shop, const ServiceSettings& settings,
                                      std::unique_ptr<ClientService>& service);

// The start-up step: unless the "Server service" option is off, starts the service, publishes
// its bindings and writes "Server service initialized." to the panel. A failure has shown its
// message ("Invalid NP", "Registering server", "Server bindings" or "Bindings", caption
// "Problem"); the program then ends without its shutdown steps. Must be called without the
// DataMutex held.
[[nodiscard]] ServiceStart RegisterClientService(store::Shop& shop, const ServiceSettings& settings,
                                                 std::unique_ptr<ClientService>& service);

}  // namespace kv::net
