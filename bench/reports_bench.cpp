// The daily overview on a large shop (1,000,000 films, 200,000 members) beside a plain
// sequential read of film.dat and member.dat in the same run: the overview should open within
// twice the time of the read.
//
// The shop is made once in a temporary directory, or taken from KV_BENCH_SHOP when that names a
// directory holding one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "bench_shop_dir.h"
#include "reports/daily_overview.h"
#include "seed_shop.h"
#include "shell/console_ui.h"
#include "store/data_file.h"
#include "store/opendata.h"
#include "store/record_files.h"

namespace {

using namespace kv;

std::filesystem::path g_shop;

// Closes every window at once, as a clerk pressing OK.
class OkUi : public shell::ConsoleUi {
 public:
  std::string Run(ui::Form&) override { return "ok"; }
};

struct Opened {
  OkUi ui;
  ui::SystemClock clock;
  shell::NoPrinting printing;
  store::Shop shop{g_shop, ui, clock, printing};
};

std::int64_t ReadSequentially() {
  std::vector<char> buffer(1 << 20);
  std::int64_t total = 0;
  for (std::string_view name : {store::kFilmFile, store::kMemberFile}) {
    auto f = store::DataFile::Open(g_shop, name, store::DataFile::Mode::Read);
    if (!f) continue;
    for (std::int64_t offset = 0;;) {
      const std::int64_t n = f->ReadSome(offset, buffer.data(), buffer.size());
      if (n <= 0) break;
      total += n + buffer[0];
      offset += n;
    }
  }
  return total;
}

double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Took {
  double wall = 1e300, cpu = 1e300;
  void Keep(const Took& t) {
    wall = std::min(wall, t.wall);
    cpu = std::min(cpu, t.cpu);
  }
};

template <typename F>
Took Time(F f) {
  const double cpuStart = CpuMilliseconds();
  const auto start = std::chrono::steady_clock::now();
  f();
  std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
  return Took{wall.count(), CpuMilliseconds() - cpuStart};
}

void Report(Opened& o) {
  ReadSequentially();  // both from the page cache
  Took overview, read;
  for (int round = 0; round < 7; ++round) {  // interleaved, best of seven
    overview.Keep(Time([&] { reports::ShowDailyOverview(o.shop); }));
    read.Keep(Time([] { benchmark::DoNotOptimize(ReadSequentially()); }));
  }
  std::printf("Shop: %s (%lld films, %lld members)\n", g_shop.string().c_str(),
              static_cast<long long>(o.shop.films.slotCount),
              static_cast<long long>(o.shop.members.slotCount));
  std::printf("                     wall ms    cpu ms\n");
  std::printf("Daily overview:    %8.1f  %8.1f\n", overview.wall, overview.cpu);
  std::printf("Sequential read:   %8.1f  %8.1f\n", read.wall, read.cpu);
  std::printf("Ratio:             %8.2f  %8.2f   (target at most 2)\n", overview.wall / read.wall,
              overview.cpu / read.cpu);
  std::fflush(stdout);
}

Opened* g_opened = nullptr;

void BM_DailyOverview(benchmark::State& state) {
  for (auto _ : state) reports::ShowDailyOverview(g_opened->shop);
}
BENCHMARK(BM_DailyOverview)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SequentialRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadSequentially());
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const auto shop = kv::bench::BenchShopDir::FromEnvironmentOrMade("kv-reports-bench-");
  if (!shop) return 1;
  g_shop = shop->path();
  auto opened = std::make_unique<Opened>();
  // A shop last used on another day asks about the gap; the console answers OK.
  if (!store::Opendata(opened->shop)) {
    std::fprintf(stderr, "The shop in %s does not open\n", g_shop.string().c_str());
    return 1;
  }
  g_opened = opened.get();
  Report(*opened);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
