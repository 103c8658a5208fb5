// kavendo-server: runs a shop without a display for a back-office machine. It opens the data
// files, serves the client terminals until SIGINT or SIGTERM, then shuts the shop down in order.
// Between calls it takes the scheduled backups; under systemd it says when it listens.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "net/rpc/client.h"
#include "net/service_registration.h"
#include "shell/console_ui.h"
#include "shell/session.h"
#include "store/backup_schedule.h"
#include "store/operations_log.h"
#include "store/shop.h"
#include "ui/captions.h"

#ifdef KV_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace {

int Usage() {
  std::cerr << "usage: kavendo-server --data DIR [--tcp-port N] [--listen ADDR:PORT]...\n"
               "                      [--allow ADDR[/BITS]]... [--no-local-socket]\n"
               "                      [--backup-dir DIR] [--backup-hours H] [--backup-keep N]\n"
               "Serves the shop in DIR to the client terminals until SIGINT or SIGTERM.\n"
               "TCP listens on 127.0.0.1 unless --listen is given; listening on another\n"
               "address needs --allow, which then lists every client network allowed.\n"
               "The --backup options override backup.cfg in DIR (hours 0: no backups).\n";
  return 2;
}

std::optional<int> ReadNumber(const std::string& v, int low, int high) {
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end != 0 || n < low || n > high) return std::nullopt;
  return static_cast<int>(n);
}

// Tells systemd (Type=notify) how the service stands; nothing without it.
void Notify([[maybe_unused]] const char* state) {
#ifdef KV_HAVE_SYSTEMD
  (void)sd_notify(0, state);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir;
  kv::net::ServiceSettings settings;
  std::uint16_t tcpPort = kv::net::kDefaultTcpPort;
  std::vector<kv::net::rpc::TcpEndpoint> listen;
  std::optional<std::string> backupDir;
  std::optional<int> backupHours, backupKeep;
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
    } else if (a == "--backup-dir") {
      backupDir = value();
      if (backupDir->empty()) return Usage();
    } else if (a == "--backup-hours") {
      backupHours = ReadNumber(value(), 0, kv::store::kMaxBackupHours);
      if (!backupHours) return Usage();
    } else if (a == "--backup-keep") {
      backupKeep = ReadNumber(value(), 1, kv::store::kMaxBackupKeep);
      if (!backupKeep) return Usage();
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
      kv::store::BackupSchedule backups;
      if (backupDir || backupHours || backupKeep) {
        kv::store::BackupSettings fixed = kv::store::LoadBackupSettings(shop.files, dataDir);
        if (backupDir) fixed.directory = *backupDir;
        if (backupHours) fixed.hours = *backupHours;
        if (backupKeep) fixed.keep = *backupKeep;
        backups.Fix(fixed);
      }
      Notify("READY=1");
      // A minute's wait for a stop signal, then the backups' turn.
      const timespec minute{60, 0};
      for (;;) {
        (void)backups.Tick(shop);
        if (sigtimedwait(&stopSignals, nullptr, &minute) >= 0) break;
      }
      Notify("STOPPING=1");
      // No call may commit after kv.cfg has been saved.
      service->Stop();
      break;
    }
  }
  // A shutdown that could not save says so (above) and in the exit status.
  return session.Shutdown() ? 0 : 1;
}
