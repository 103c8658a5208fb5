// The counter sale over the large shop's 10,000 stock lines, against reading mans.dat
// sequentially in the same run.
//
// Opening the sale's inventory list is reported with `x_sequential`: its time over one
// sequential read of mans.dat. Selling 20 units (opening the list, ten lines added twice each,
// the commit and its log entry) is reported with `x_yardstick`: its time over one sequential
// read plus 20 slot writes of mans.dat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "seeded_shop.h"
#include "shell/console_ui.h"
#include "stock/stock_sale.h"
#include "store/data_file.h"
#include "store/record_files.h"
#include "store/shop.h"
#include "store/stock_record.h"
#include "ui/form.h"

namespace {

using namespace kv;

constexpr std::int64_t kLines = 10000;
constexpr int kLinesPerSale = 10;  // each added twice: 20 units

// Answers the sale screen: with `sell` off it cancels at once, else it adds two units of ten
// lines from `firstLine` on and commits; the cash-tendered form is closed with "OK".
class BenchUi final : public shell::ConsoleUi {
 public:
  bool sell = false;
  int firstLine = 0;
  int messages = 0;
  void Message(std::string_view, std::string_view) override { ++messages; }
  std::string Run(ui::Form& form) override {
    if (form.id != "Sale") return "ok";
    if (!sell || form["inventory"].ChoiceCount() != kLines) {
      form.Press("cancel");
      return "cancel";
    }
    for (int i = 0; i < kLinesPerSale; ++i) {
      form["inventory"].choice = firstLine + i;
      form.Press("add2");
    }
    form.Press("commit");
    return "commit";
  }
  void Panel(std::string_view) override {}
};

struct LargeShop : bench::SeededShop<BenchUi> {
  double sequentialSeconds = 0;
  double writeSeconds = 0;  // 20 slot writes

  LargeShop() : SeededShop("kv-stock-bench-", {1, 1, kLines}) {}
};

LargeShop& Shop() {
  static LargeShop shop;
  return shop;
}

using bench::SecondsSince;

// The yardsticks: mans.dat read front to back in 1 MB blocks, each record touched; and 20
// records written back to their slots, one open and close each.
void BM_SequentialRead(benchmark::State& state) {
  LargeShop& s = Shop();
  constexpr std::size_t kRecord = sizeof(store::StockRecord);
  std::vector<char> buffer((1 << 20) / kRecord * kRecord);
  double seconds = 0, writes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    store::DataLock lock(s.shop->dataMutex);
    auto file = store::DataFile::Open(s.dir, store::kStockFile, store::DataFile::Mode::Read);
    std::int64_t sum = 0;
    for (std::int64_t offset = 0;;) {
      std::int64_t n = file->ReadSome(offset, buffer.data(), buffer.size());
      if (n <= 0) break;
      for (std::int64_t i = 0; i + 50 <= n; i += kRecord)
        sum += buffer[static_cast<std::size_t>(i) + 50];
      offset += n;
    }
    benchmark::DoNotOptimize(sum);
    seconds += SecondsSince(start);

    start = std::chrono::steady_clock::now();
    store::StockRecord record;
    for (std::int64_t slot = 0; slot < 20; ++slot) {
      if (!store::ReadStockSlot(lock, *s.shop, slot, record) ||
          !store::WriteStockSlot(lock, *s.shop, slot, record))
        std::abort();
    }
    writes += SecondsSince(start);
  }
  s.sequentialSeconds = seconds / static_cast<double>(state.iterations());
  s.writeSeconds = writes / static_cast<double>(state.iterations());
}

void BM_OpenInventoryList(benchmark::State& state) {
  LargeShop& s = Shop();
  s.ui.sell = false;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    stock::StockSale(*s.shop);
    seconds += SecondsSince(start);
  }
  if (s.ui.messages != 0) std::abort();
  if (s.sequentialSeconds > 0)
    state.counters["x_sequential"] =
        seconds / static_cast<double>(state.iterations()) / s.sequentialSeconds;
}

// Every sale takes the next ten lines, so no line runs out of its ten units.
void BM_SellTwentyUnits(benchmark::State& state) {
  LargeShop& s = Shop();
  s.ui.sell = true;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    stock::StockSale(*s.shop);
    seconds += SecondsSince(start);
    s.ui.firstLine = (s.ui.firstLine + kLinesPerSale) % static_cast<int>(kLines);
  }
  if (s.ui.messages != 0) std::abort();
  const double yardstick = s.sequentialSeconds + s.writeSeconds;
  if (yardstick > 0)
    state.counters["x_yardstick"] = seconds / static_cast<double>(state.iterations()) / yardstick;
}

BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_OpenInventoryList)->Unit(benchmark::kMillisecond)->MinTime(1);
// At most 5 sales per line before its stock of 10 is gone: 1,000 lines-groups x 5.
BENCHMARK(BM_SellTwentyUnits)->Unit(benchmark::kMillisecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
