// Shared parts of kavendo-client: how to reach the server, and the bench sub-command.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "net/rpc/client.h"

namespace kv::client_tool {

struct Target {
  std::string localPath;  // a local socket, or
  std::string host;       // a TCP host and port
  std::uint16_t port = 0;
};

std::unique_ptr<net::rpc::RpcClient> Connect(const Target& target, std::string* error);

int Bench(const Target& target, const std::vector<std::string>& args);
// Rentals and returns of each connection's own items, every call and answer reported.
int Churn(const Target& target, const std::vector<std::string>& args);

}  // namespace kv::client_tool
