// Opening a large shop: Opendata beside a plain sequential read of the same files, the memory of
// the loaded indexes, and look-up by number at several index sizes.
//
// The shop (1,000,000 films, 200,000 members, 10,000 stock lines) is made once in a temporary
// directory, or taken from KV_BENCH_SHOP when that names a directory holding one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "shell/console_ui.h"
#include "store/config_record.h"
#include "store/data_file.h"
#include "store/name_index.h"
#include "store/opendata.h"
#include "store/record_files.h"
#include "store/shop.h"

namespace {

using namespace kv;

// The shop's own last day of use, so opening it never rolls the day over.
class ShopDayClock : public ui::Clock {
 public:
  explicit ShopDayClock(ui::LocalTime t) : t_(t) {}
  ui::LocalTime Now() const override { return t_; }

 private:
  ui::LocalTime t_;
};

std::filesystem::path g_shop;
ui::LocalTime g_day;

ui::LocalTime ShopDay(const std::filesystem::path& dir) {
  store::ConfigRecord c{};
  auto bytes = store::ReadWholeFile(dir, store::kConfigFile);
  if (bytes) std::memcpy(&c, bytes->data(), std::min(bytes->size(), sizeof c));
  ui::LocalTime t = ui::SystemClock().Now();
  if (c.counters[4] > 0 && c.counters[3] > 0 && c.counters[2] > 0) {
    t.year = c.counters[4];
    t.month = c.counters[3];
    t.day = c.counters[2];
  }
  if (c.lastUseDay > 0) t.day = c.lastUseDay;
  return t;
}

struct Opened {
  shell::ConsoleUi ui;
  ShopDayClock clock{g_day};
  shell::NoPrinting printing;
  store::Shop shop{g_shop, ui, clock, printing};
};

bool OpenShop(Opened& o) {
  return store::Opendata(o.shop);
}

// Reads the files Opendata reads, start to end, in the same block size.
std::int64_t ReadSequentially() {
  return bench::ReadSequentially(g_shop, {store::kFilmFile, store::kMemberFile, store::kStockFile,
                                          store::kConfigFile, store::kHeadingFile});
}

using bench::Time;
using bench::Took;

void Report() {
  ReadSequentially();  // both are measured from the page cache
  Took open, read;
  std::size_t memory = 0;
  std::int64_t films = 0, members = 0, stock = 0;
  for (int round = 0; round < 7; ++round) {  // interleaved, best of seven
    open.Keep(Time([&] {
      Opened o;
      if (!OpenShop(o)) std::exit(1);
      memory =
          o.shop.films.MemoryBytes() + o.shop.members.MemoryBytes() + o.shop.stock.MemoryBytes();
      films = o.shop.films.slotCount;
      members = o.shop.members.slotCount;
      stock = o.shop.stock.slotCount;
    }));
    read.Keep(Time([] { benchmark::DoNotOptimize(ReadSequentially()); }));
  }
  std::printf("Shop: %s (%lld films, %lld members, %lld stock lines)\n", g_shop.string().c_str(),
              static_cast<long long>(films), static_cast<long long>(members),
              static_cast<long long>(stock));
  std::printf("                     wall ms    cpu ms\n");
  std::printf("Opendata:          %8.1f  %8.1f\n", open.wall, open.cpu);
  std::printf("Sequential read:   %8.1f  %8.1f\n", read.wall, read.cpu);
  std::printf("Ratio:             %8.2f  %8.2f   (target at most 2)\n", open.wall / read.wall,
              open.cpu / read.cpu);
  std::printf(
      "Index memory:      %8.1f MiB (target under 96 at 4,000,000 films / 800,000 members)\n",
      static_cast<double>(memory) / (1024.0 * 1024.0));
  std::printf("Process peak RSS:  %8.1f MiB\n", static_cast<double>(bench::PeakKiB()) / 1024.0);
  std::fflush(stdout);
}

void BM_Opendata(benchmark::State& state) {
  for (auto _ : state) {
    Opened o;
    benchmark::DoNotOptimize(OpenShop(o));
  }
}
BENCHMARK(BM_Opendata)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SequentialRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadSequentially());
}
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->Iterations(3);

// Look-up by number in an index of state.range(0) items: the time grows with log n.
void BM_FindSlot(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  store::FilmIndex index;
  index.BeginLoad(n);
  for (std::int64_t i = 0; i < n; ++i) index.AddLoaded(i % 97 == 50 ? -1 : 2 * i + 1, "AB", 2);
  index.EndLoad();
  std::uint64_t x = 88172645463325252ULL;
  for (auto _ : state) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    benchmark::DoNotOptimize(
        index.FindSlot(static_cast<std::int64_t>(x % static_cast<std::uint64_t>(2 * n))));
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_FindSlot)->RangeMultiplier(16)->Range(1 << 10, 1 << 22)->Complexity(benchmark::oLogN);

// The name index of state.range(0) varied titles taken as a read of film.dat takes them, and its
// order put together as the shop does it (store/name_orders.h): the copy of the keys taken under
// the DataMutex, the sort done without it, and what a search pays until the order is in place
// (a read of every key).
void BM_NameIndexOrder(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  std::vector<store::NameIndex::Key> keys(n);
  std::mt19937_64 rng(5);
  const char* words[] = {"THE ", "A ", "NIGHT ", "LOVE ", "DEAD ", "STAR ", "BLUE ", "HOUSE "};
  for (auto& k : keys) {
    const std::string title =
        std::string(words[rng() % 8]) + words[rng() % 8] + std::to_string(rng() % 1000);
    k = store::NameIndex::KeyOf(title);
  }
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  double locked = 0, apart = 0, search = 0;
  for (auto _ : state) {
    store::NameIndex index;
    index.BeginLoad(n);
    for (const auto k : keys) index.AddLoaded(k);
    index.EndLoad();
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(index.NextMatch(store::NamePattern("ZZ"), 0));
    const auto t1 = Clock::now();
    store::NameIndex::OrderBuild build = index.StartOrder();
    const auto t2 = Clock::now();
    store::NameIndex::SortOrder(build);
    const auto t3 = Clock::now();
    benchmark::DoNotOptimize(index.FinishOrder(std::move(build)));
    const auto t4 = Clock::now();
    search += ms(t1 - t0);
    locked += ms(t2 - t1) + ms(t4 - t3);
    apart += ms(t3 - t2);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["unordered_search_ms"] = search / runs;
  state.counters["under_lock_ms"] = locked / runs;
  state.counters["sort_apart_ms"] = apart / runs;
}
BENCHMARK(BM_NameIndexOrder)
    ->Arg(1 << 20)
    ->Arg(1 << 22)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  const auto shop = kv::bench::BenchShopDir::FromEnvironmentOrMade("kv-bench-shop-");
  if (!shop) return 1;
  g_shop = shop->path();
  g_day = ShopDay(g_shop);
  Report();
  return kv::bench::RunBenchmarks(argc, argv);
}
