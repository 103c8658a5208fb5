// Which client addresses may connect: a list of networks ("10.1.2.0/24", "192.168.1.7",
// "::1"). Peers outside it are turned away at accept.
#pragma once

#include <asio/ip/address.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::net::rpc {

struct Network {
  asio::ip::address base;
  unsigned prefix = 0;
};

std::optional<Network> ParseNetwork(std::string_view text);
bool Contains(const Network& network, const asio::ip::address& peer);

class AllowList {
 public:
  // The loopback networks, 127.0.0.0/8 and ::1.
  static AllowList Loopback();
  void Add(const Network& network) { networks_.push_back(network); }
  bool Empty() const { return networks_.empty(); }
  bool Allows(const asio::ip::address& peer) const;

 private:
  std::vector<Network> networks_;
};

}  // namespace kv::net::rpc
