#include "net/service_registration.h"

#include <chrono>
#include <filesystem>

#include "net/client_service.h"
#include "store/data_file.h"
#include "store/operations_log.h"
#include "ui/captions.h"

namespace kv::net {

struct ClientService::Impl {
  Impl(store::Shop& s, rpc::ServerOptions options)
      : shop(s), handler(s), server(handler, std::move(options)) {}
  store::Shop& shop;
  ClientServiceHandler handler;
  rpc::RpcServer server;
  bool published = false;
};

namespace {

// The terminals' look-ups come thousands a second, each a holding of the lock of its own, and a
// look-up of the file's name in each cost more than the rest of the call. While the service
// runs, reads trust a kept file's name this long (a write still looks it up once a holding), so a
// file replaced by hand is read at most this late.
constexpr auto kServedReadsTrust = std::chrono::milliseconds(100);

rpc::ServerOptions OptionsFor(const store::Shop& shop, const ServiceSettings& settings) {
  rpc::ServerOptions o = settings.tuning;
  o.tcp = settings.tcp;
  o.allow = settings.allow;
  o.localPath = settings.localSocket ? (shop.dataDir / kLocalSocketName).string() : std::string();
  return o;
}

}  // namespace

ClientService::ClientService(store::Shop& shop, const ServiceSettings& settings)
    : impl_(std::make_unique<Impl>(shop, OptionsFor(shop, settings))) {}

ClientService::~ClientService() {
  Stop();
}

rpc::ServerError ClientService::Start(std::string* detail) {
  const rpc::ServerError started = impl_->server.Start(detail);
  if (started == rpc::ServerError::None) TrustReads(kServedReadsTrust);
  return started;
}

void ClientService::TrustReads(std::chrono::steady_clock::duration interval) {
  store::DataLock lock(impl_->shop.dataMutex);
  impl_->shop.keptFiles.RecheckEvery(interval);
}

bool ClientService::Publish() {
  std::string text;
  for (const std::string& b : StringBindings()) text += b + "\n";
  impl_->published = store::WriteWholeFile(impl_->shop.files, impl_->shop.dataDir, kBindingsFile,
                                           text.data(), text.size());
  return impl_->published;
}

void ClientService::Stop() {
  impl_->server.Stop();
  TrustReads(std::chrono::steady_clock::duration::zero());
  if (impl_->published) {
    impl_->published = false;
    std::error_code ec;
    std::filesystem::remove(impl_->shop.dataDir / kBindingsFile, ec);
    // Bindings left behind point the terminals at a service that is gone: the log says so.
    if (ec) {
      store::Shop& shop = impl_->shop;
      store::DataLock lock(shop.dataMutex);
      store::LogFailure(lock, shop, shop.clock.Now(),
                        std::string("Unable to remove ") + kBindingsFile + ".");
    }
  }
}

std::vector<std::string> ClientService::StringBindings() const {
  return impl_->server.StringBindings();
}
std::vector<std::uint16_t> ClientService::TcpPorts() const {
  return impl_->server.TcpPorts();
}

bool StartClientService(store::Shop& shop, const ServiceSettings& settings,
                        std::unique_ptr<ClientService>& service) {
  auto fail = [&](std::string_view message) {
    service.reset();
    shop.ui.Message(message, ui::kProblem);
    return false;
  };
  service = std::make_unique<ClientService>(shop, settings);
  std::string detail;
  switch (service->Start(&detail)) {
    case rpc::ServerError::None:
      break;
    case rpc::ServerError::Endpoint:
      return fail("Invalid NP");
    case rpc::ServerError::Registration:
      return fail("Registering server");
  }
  std::vector<std::string> bindings = service->StringBindings();
  if (bindings.empty()) return fail("Server bindings");
  if (!service->Publish()) return fail("Bindings");
  for (const std::string& b : bindings) shop.ui.Panel("/.:/Autohandle_rpct " + b);
  return true;
}

ServiceStart RegisterClientService(store::Shop& shop, const ServiceSettings& settings,
                                   std::unique_ptr<ClientService>& service) {
  {
    store::DataLock lock(shop.dataMutex);
    if (!shop.config.ServerServiceOn()) return ServiceStart::Off;
  }
  if (!StartClientService(shop, settings, service)) return ServiceStart::Failed;
  shop.ui.Panel("Server service initialized.");
  shop.ui.Panel("    ");
  return ServiceStart::Started;
}

}  // namespace kv::net
