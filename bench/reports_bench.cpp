// The daily overview on a large shop (1,000,000 films, 200,000 members) beside a plain
// sequential read of film.dat and member.dat in the same run: the overview should open within
// twice the time of the read.
//
// The shop is made once in a temporary directory, or taken from KV_BENCH_SHOP when that names a
// directory holding one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "bench_support.h"
#include "reports/daily_overview.h"
#include "store/record_files.h"

namespace {

using namespace kv;

using bench::OpenedShop;
using bench::Time;
using bench::Took;

OpenedShop* g_opened = nullptr;

// The yardstick: film.dat and member.dat read start to end.
std::int64_t ReadSequentially() {
  return bench::ReadSequentially(g_opened->shop.dataDir, {store::kFilmFile, store::kMemberFile});
}

void Report(OpenedShop& o) {
  ReadSequentially();  // both from the page cache
  Took overview, read;
  for (int round = 0; round < 7; ++round) {  // interleaved, best of seven
    overview.Keep(Time([&] { reports::ShowDailyOverview(o.shop); }));
    read.Keep(Time([] { benchmark::DoNotOptimize(ReadSequentially()); }));
  }
  std::printf("Shop: %s (%lld films, %lld members)\n", o.shop.dataDir.string().c_str(),
              static_cast<long long>(o.shop.films.slotCount),
              static_cast<long long>(o.shop.members.slotCount));
  std::printf("                     wall ms    cpu ms\n");
  std::printf("Daily overview:    %8.1f  %8.1f\n", overview.wall, overview.cpu);
  std::printf("Sequential read:   %8.1f  %8.1f\n", read.wall, read.cpu);
  std::printf("Ratio:             %8.2f  %8.2f   (target at most 2)\n", overview.wall / read.wall,
              overview.cpu / read.cpu);
  std::fflush(stdout);
}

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
  return kv::bench::RunOnOpenedShop(argc, argv, "kv-reports-bench-", [](kv::bench::OpenedShop& o) {
    g_opened = &o;
    Report(o);
  });
}
