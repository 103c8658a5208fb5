// A shop in a temporary directory served over loopback TCP and the local socket.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "net/client_calls.h"
#include "net/rpc/client.h"
#include "net/service_registration.h"
#include "support/temp_shop.h"

namespace kv::test {

class ServedShop : public ::testing::Test {
 protected:
  // Opens the shop as built by the test and starts the service.
  void Serve(net::ServiceSettings settings = {}) {
    ASSERT_TRUE(shop.Open());
    settings.tcp = {{"127.0.0.1", 0}};
    ASSERT_EQ(net::RegisterClientService(shop.shop(), settings, service),
              net::ServiceStart::Started);
    client = Connect();
    ASSERT_TRUE(client);
  }
  std::unique_ptr<net::rpc::RpcClient> Connect() {
    std::string error;
    auto c = net::rpc::RpcClient::ConnectTcp("127.0.0.1", service->TcpPorts().at(0), &error);
    EXPECT_TRUE(c) << error;
    if (c) {
      EXPECT_TRUE(c->Bind(&error)) << error;
    }
    return c;
  }

  TempShop shop;
  std::unique_ptr<net::ClientService> service;
  std::unique_ptr<net::rpc::RpcClient> client;
};

}  // namespace kv::test
