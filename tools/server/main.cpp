// kavendo-server: runs a shop without a display for a back-office machine. It opens the data
// files, serves the client terminals until SIGINT or SIGTERM, then shuts the shop down in order.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "net/rpc/client.h"
#include "net/service_registration.h"
#include "shell/console_ui.h"
#include "shell/session.h"
#include "store/operations_log.h"
#include "store/shop.h"
#include "ui/captions.h"

namespace {

int Usage() {
  std::cerr << "usage: kavendo-server --data DIR [--tcp-port N] [--listen ADDR:PORT]...\n"
               "                      [--allow ADDR[/BITS]]... [--no-local-socket]\n"
               "Serves the shop in DIR to the client terminals until SIGINT or SIGTERM.\n"
               "TCP listens on 127.0.0.1 unless --listen is given; listening on another\n"
               "address needs --allow, which then lists every client network allowed.\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir;
  kv::net::ServiceSettings settings;
  std::uint16_t tcpPort = kv::net::kDefaultTcpPort;
  std::vector<kv::net::rpc::TcpEndpoint> listen;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--data") {
      dataDir = value();
    } else if (a == "--tcp-port") {
      std::string v = value();
      char* end = nullptr;
      long port = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end != 0 || port < 0 || port > 65535) return Usage();
      tcpPort = static_cast<std::uint16_t>(port);
    } else if (a == "--listen") {
      auto hp = kv::net::rpc::ParseHostPort(value());
      if (!hp) return Usage();
      listen.push_back({hp->first, hp->second});
    } else if (a == "--allow") {
      std::string v = value();
      if (v.empty()) return Usage();
      settings.allow.push_back(v);
    } else if (a == "--no-local-socket") {
      settings.localSocket = false;
    } else {
      return Usage();
    }
  }
  if (dataDir.empty()) return Usage();
  settings.tcp =
      listen.empty() ? std::vector<kv::net::rpc::TcpEndpoint>{{"127.0.0.1", tcpPort}} : listen;

  // The signals are taken by sigwait below, never by a service thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  kv::shell::DirectoryLock::Refusal refused{};
  auto directoryLock = kv::shell::DirectoryLock::Acquire(dataDir, &refused);
  if (!directoryLock) {
    std::cerr << kv::shell::DirectoryLock::RefusalText(refused, dataDir) << "\n";
    return 1;
  }
  kv::shell::ConsoleUi ui;
  kv::ui::SystemClock clock;
  kv::shell::NoPrinting printing;
  kv::store::Shop shop(dataDir, ui, clock, printing);
  // The counter program's own start and shutdown, without windows and without a logon: the
  // operator of the last run stays the current one.
  kv::shell::Session session(shop);
  if (!session.OpenMainWindow(kv::shell::DisplayInfo{})) return 1;
  {
    kv::store::DataLock lock(shop.dataMutex);
    shop.operatorNumber = shop.config.currentOperator;
    const kv::ui::LocalTime now = shop.clock.Now();
    for (const std::string& text : ui.Accepted())
      if (!kv::store::AppendLog(
              lock, shop,
              kv::store::LogHead(now) + "  " + text + " (accepted by kavendo-server)\r\n"))
        std::cerr << "Data file: bun4.dat. (not logged: " << text << ")\n";
  }

  std::unique_ptr<kv::net::ClientService> service;
  switch (kv::net::RegisterClientService(shop, settings, service)) {
    case kv::net::ServiceStart::Failed:
      return 1;
    case kv::net::ServiceStart::Off:
      ui.Message("The \"Server service\" option is off: nothing to serve.", kv::ui::kProblem);
      break;
    case kv::net::ServiceStart::Started: {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      // No call may commit after kv.cfg has been saved.
      service->Stop();
      break;
    }
  }
  // A shutdown that could not save says so (above) and in the exit status.
  return session.Shutdown() ? 0 : 1;
}
