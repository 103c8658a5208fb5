// The counter rental on a large shop: the commit of a 10-item rental on 1,000,000 films against
// the same commit on 1,000 films (the commit reads and writes only its own items, so the size of
// film.dat must not show), and the title search of "Film number:" reaching the last slot against
// one sequential read of film.dat in the same run.
//
// The two commits run in turn within one benchmark, so both see the same load; its counters are
// the median of each (`small_ms`, `large_ms`) and `x_small_shop`, the one over the other of
// those medians. `x_sequential` on the search is its time over the sequential read.
// KV_BENCH_FILMS overrides the large shop's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "counter/rental.h"
#include "counter_bench_shop.h"
#include "film_file_read.h"
#include "store/data_file.h"
#include "store/record_files.h"
#include "store/shop.h"
#include "store/time_stamp.h"
#include "ui/form.h"

namespace {

using namespace kv;

using bench::BenchShop;
using bench::Put;
using bench::Restore;
using bench::Save;

BenchShop& Small() {
  static BenchShop shop(1000, 100);
  return shop;
}
BenchShop& Large() {
  static BenchShop shop(bench::LargeFilmCount(), 100);
  return shop;
}

// A 10-item rental of the last ten items, committed; the figures of the whole commit (re-check,
// item and member writes, log entry, kv.cfg). Seconds of one commit, the records put back first.
struct TenItems {
  explicit TenItems(BenchShop& shop) : s(shop), items(shop.LastItems(10)), saved(Save(s, items)) {}
  ~TenItems() { Put(s, saved); }

  double Commit() {
    Put(s, saved);
    s.shop->currentMember = saved.member;
    counter::RentalTransaction t;
    const std::string stamp = store::MakeTimeStamp(s.clock.Now());
    for (int i = 0; i < 10; ++i) {
      s.shop->currentMember.onLoan[i] = items[static_cast<std::size_t>(i)];
      s.shop->currentMember.onLoanRented[i] = stamp;
      s.shop->currentMember.onLoanDue[i] = stamp;
      t.newSlot[static_cast<std::size_t>(i)] = true;
    }
    t.added = 10;
    auto start = std::chrono::steady_clock::now();
    if (!counter::CommitRental(*s.shop, t)) std::abort();
    return bench::SecondsSince(start);
  }

  BenchShop& s;
  const std::vector<store::ItemNumber> items;
  const Restore saved;
};

// The small shop's commit and the large one's in turn, the time of both.
void BM_CommitTenItemsSmallThenLargeShop(benchmark::State& state) {
  TenItems small(Small()), large(Large());
  std::vector<double> smallSeconds, largeSeconds;
  for (auto _ : state) {
    smallSeconds.push_back(small.Commit());
    largeSeconds.push_back(large.Commit());
  }
  const double smallMedian = bench::Median(smallSeconds), largeMedian = bench::Median(largeSeconds);
  state.counters["small_ms"] = smallMedian * 1e3;
  state.counters["large_ms"] = largeMedian * 1e3;
  state.counters["x_small_shop"] = largeMedian / smallMedian;
}

double sequentialSeconds = 0;

// The yardstick: film.dat read once from front to back in 1 MB blocks, each record touched.
void BM_SequentialRead(benchmark::State& state) {
  BenchShop& s = Large();
  double seconds = 0;
  for (auto _ : state) seconds += bench::ReadFilmFileOnce(*s.shop);
  sequentialSeconds = seconds / static_cast<double>(state.iterations());
}

// "Film number:" answered with a title whose only match is the last slot; the item is added.
void BM_AddItemTitleSearchToLastSlot(benchmark::State& state) {
  BenchShop& s = Large();
  s.ui.entry = "THE ZZLAST";
  const store::MemberRecord member = Save(s, {}).member;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.shop->currentMember = member;
    counter::RentalTransaction t;
    ui::Form form = counter::RentalForm(*s.shop, t);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (counter::AddItem(*s.shop, t, form, false) != counter::AddResult::Added) std::abort();
    seconds += bench::SecondsSince(start);
    if (s.shop->currentMember.onLoan[0] != s.shop->films.At(s.shop->films.Size() - 1).number)
      std::abort();
  }
  if (sequentialSeconds > 0)
    state.counters["x_sequential"] =
        seconds / static_cast<double>(state.iterations()) / sequentialSeconds;
}

BENCHMARK(BM_CommitTenItemsSmallThenLargeShop)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AddItemTitleSearchToLastSlot)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
