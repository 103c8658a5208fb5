// Client rentals and returns through the service: 10 terminals on the local socket, each renting
// one of its own items to its own member and taking it back, with the commit journal synced as
// the shop runs it and, beside it in the same run, on a file system whose syncs do nothing. The
// difference is what the durability of each acknowledged commit costs; concurrent commits share
// their syncs.
//
// The shop (20,000 films, 2,000 members) is made afresh for each case in a temporary directory,
// or under KV_BENCH_DIR (choose a directory on the disk whose syncs you want to measure).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "net/client_calls.h"
#include "net/rpc/client.h"
#include "net/service_registration.h"
#include "seed_shop.h"
#include "shell/console_ui.h"
#include "store/file_system.h"
#include "store/opendata.h"
#include "store/shop.h"
#include "ui/clock.h"

namespace {

using namespace kv;

constexpr int kTerminals = 10;
constexpr std::int64_t kItemsEach = 20;

// Keeps the service's panel lines out of the figures.
class QuietUi : public shell::ConsoleUi {
 public:
  void Panel(std::string_view) override {}
};

// A served shop for one case.
struct Served {
  explicit Served(bool syncs) : files(syncs) {
    const char* base = std::getenv("KV_BENCH_DIR");
    dir = std::filesystem::path(base && *base ? base : std::filesystem::temp_directory_path()) /
          ("kv-commit-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    seed::LargeShopDetail detail;
    detail.deletedSlots = false;
    detail.firstMember = 1;
    const std::string error = seed::MakeLargeShop(dir, {20000, 2000, 1}, clock.Now(), detail);
    if (!error.empty()) return;
    shop = std::make_unique<store::Shop>(dir, ui, clock, printing, nullptr, files);
    if (!store::Opendata(*shop)) return;
    net::ServiceSettings settings;
    settings.tcp.clear();
    if (!net::StartClientService(*shop, settings, service)) service.reset();
  }
  ~Served() {
    if (service) service->Stop();
    service.reset();
    shop.reset();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  QuietUi ui;
  ui::SystemClock clock;
  shell::NoPrinting printing;
  store::PosixFileSystem files;
  std::unique_ptr<store::Shop> shop;
  std::unique_ptr<net::ClientService> service;
};

std::unique_ptr<Served> g_served;

void Setup(const benchmark::State& state) {
  g_served = std::make_unique<Served>(state.range(0) != 0);
}

void Teardown(const benchmark::State&) {
  g_served.reset();
}

// One iteration: a rental and a return, two commits.
void BM_ClientRentReturn(benchmark::State& state) {
  if (!g_served || !g_served->service) {
    state.SkipWithError("the shop could not be served");
    return;
  }
  std::string error;
  const std::string path = (g_served->dir / net::kLocalSocketName).string();
  auto client = net::rpc::RpcClient::ConnectLocal(path, &error);
  if (!client || !client->Bind(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::int64_t terminal = state.thread_index();
  const std::int64_t member = 1 + terminal;
  std::int64_t round = 0;
  for (auto _ : state) {
    const std::int64_t item = 1 + terminal * kItemsEach + round++ % kItemsEach;
    if (net::CallClientRental(*client, net::OneItemRental("BENCH", member, item, 1, 1.0f)) != 0 ||
        net::CallClientReturn(*client, net::OneItemReturn("BENCH", member, item, 1.0f)) != 0) {
      state.SkipWithError("a commit was refused");
      break;
    }
  }
  state.counters["commits"] = benchmark::Counter(2.0 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ClientRentReturn)
    ->ArgName("journal_sync")
    ->Arg(1)
    ->Arg(0)
    ->Threads(kTerminals)
    ->UseRealTime()
    ->MinTime(3.0)
    ->Setup(Setup)
    ->Teardown(Teardown);

}  // namespace

BENCHMARK_MAIN();
