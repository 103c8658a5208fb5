// The counter return of 10 items on the 1,000,000-film / 200,000-member shop against the same
// return on a 1,000-film shop: who holds the item comes from the item record and every record is
// found through the indexes, so the size of the files must not show.
//
// The whole return is timed: the item entry, the look-ups of item and member, the RETURN form's
// lines read from film.dat, the re-check and the writes of ten items and the member, the log
// entry and the closing steps. Counter: `x_small_shop` on the large shop is its time over the
// small shop's. KV_BENCH_FILMS overrides the large shop's film count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "counter/pricing.h"
#include "counter/return_items.h"
#include "counter_bench_shop.h"
#include "store/record_files.h"
#include "store/time_stamp.h"

namespace {

using namespace kv;
using bench::BenchShop;

BenchShop& Small() {
  static BenchShop shop(1000, 200);
  return shop;
}
BenchShop& Large() {
  static BenchShop shop(bench::LargeFilmCount(), 200000);
  return shop;
}

// The shop's first member with the last ten items on loan, due tomorrow, as the records stand
// before each timed return.
bench::Restore OnLoan(BenchShop& s) {
  const std::vector<store::ItemNumber> items = s.LastItems(10);
  bench::Restore r = bench::Save(s, items);
  const ui::LocalTime now = s.clock.Now();
  const std::string rented = store::MakeTimeStamp(now);
  const std::string due = counter::DueStampAfter(1, now);
  for (std::size_t i = 0; i < r.films.size(); ++i) {
    r.films[i].second.onLoanTo = r.member.number.Get();
    r.films[i].second.dueBack = due;
    r.member.onLoan[i] = items[i];
    r.member.onLoanRented[i] = rented;
    r.member.onLoanDue[i] = due;
  }
  r.member.transactionOpen = 2;
  r.member.balance = 0.0f;
  return r;
}

double ReturnTen(benchmark::State& state, BenchShop& s) {
  const bench::Restore loaned = OnLoan(s);
  const bench::Restore saved = bench::Save(s, s.LastItems(10));
  s.shop->config.returnAllItems = 2;  // every loan ticked
  s.ui.entry = std::to_string(loaned.member.onLoan[0].Get());
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::Put(s, loaned);
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    counter::ReturnItems(*s.shop);
    seconds += bench::SecondsSince(start);
    state.PauseTiming();
    if (s.shop->currentMember.transactionOpen != 0 || s.ui.messages != 0) std::abort();
    state.ResumeTiming();
  }
  bench::Put(s, saved);
  return seconds / static_cast<double>(state.iterations());
}

double smallSeconds = 0;

void BM_ReturnTenItemsSmallShop(benchmark::State& state) {
  smallSeconds = ReturnTen(state, Small());
}

void BM_ReturnTenItemsLargeShop(benchmark::State& state) {
  const double large = ReturnTen(state, Large());
  if (smallSeconds > 0) state.counters["x_small_shop"] = large / smallSeconds;
}

BENCHMARK(BM_ReturnTenItemsSmallShop)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ReturnTenItemsLargeShop)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
