/*
 * Adapts the network client service to the session's ClientService: the factory makes a new object
 * with its own copy of the settings, Start fills `service_` from them, and Stop destroys what
 * Start made.
 */
#include "shell/terminal_service.h"

namespace kv::shell {

namespace {

class TerminalService : public ClientService {
 public:
  explicit TerminalService(net::ServiceSettings settings) : settings_(std::move(settings)) {}
  bool Start(store::Shop& shop) override {
    return net::StartClientService(shop, settings_, service_);
  }
  void Stop() override { service_.reset(); }

 private:
  net::ServiceSettings settings_;
  std::unique_ptr<net::ClientService> service_;
};

}  // namespace

ClientServiceFactory TerminalServiceFactory(net::ServiceSettings settings) {
  return [settings = std::move(settings)] { return std::make_unique<TerminalService>(settings); };
}

}  // namespace kv::shell
