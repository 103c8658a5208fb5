// Title searches over a large shop against reading film.dat sequentially in the same run.
//
// The shop: 1,000,000 films in a temporary directory (override with KV_BENCH_FILMS), titles built
// from common words so that about a quarter share the first letters "TH"; the one title that the
// searches look for is in the last slot. Each search is reported with the counter
// `x_sequential`: its time over the time of one sequential read of film.dat.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "catalogue/film_search.h"
#include "film_file_read.h"
#include "seed_shop.h"
#include "seeded_shop.h"
#include "store/film_record.h"
#include "store/shop.h"
#include "ui/form.h"

namespace {

using namespace kv;

// Answers every question the searches ask: the prompt with `entry`, every form with "ok", every
// question with Cancel.
class BenchUi final : public bench::ScriptedClerk {
 public:
  int forms = 0, asks = 0;
  ui::Answer Ask(std::string_view, std::string_view, ui::Buttons) override {
    ++asks;
    return ui::Answer::Cancel;
  }
  std::string Run(ui::Form& form) override {
    ++forms;
    form.Press("ok");
    return "ok";
  }
};

constexpr const char* kFirstWords[] = {"THE",  "THE",  "THE",  "A",    "NIGHT", "LOVE",  "DEAD",
                                       "STAR", "BLUE", "LAST", "DARK", "CITY",  "WILD",  "GREEN",
                                       "IRON", "LOST", "RED",  "HIGH", "COLD",  "SILENT"};
constexpr const char* kOtherWords[] = {"HOUSE",  "RIVER",  "GAME",  "WAR",   "HEART",
                                       "ROAD",   "KING",   "STORM", "DREAM", "EMPIRE",
                                       "SHADOW", "HUNTER", "FIRE",  "MOON"};

// Titles from common words, the last one of its own; no deleted slots, so the last film's
// number is the count.
seed::LargeShopDetail TitledFilms(std::int64_t films) {
  seed::LargeShopDetail detail;
  detail.deletedSlots = false;
  detail.film = [titles = bench::WordTitles(films, kFirstWords, kOtherWords)](
                    std::int64_t slot, store::FilmRecord& f) mutable { f.title = titles(slot); };
  return detail;
}

struct LargeShop : bench::SeededShop<BenchUi> {
  double sequentialSeconds = 0;

  LargeShop()
      : SeededShop("kv-catalogue-bench-", {bench::LargeFilmCount(), 1, 1},
                   TitledFilms(bench::LargeFilmCount())) {
    shop->config.Setting(store::setting::kMemberListBox) = 0;
  }
};

LargeShop& Shop() {
  static LargeShop shop;
  return shop;
}

// The yardstick: film.dat read once from front to back in 1 MB blocks, each record touched.
void BM_SequentialRead(benchmark::State& state) {
  LargeShop& s = Shop();
  double seconds = 0;
  for (auto _ : state) seconds += bench::ReadFilmFileOnce(*s.shop);
  s.sequentialSeconds = seconds / static_cast<double>(state.iterations());
}

template <typename Search>
void Measure(benchmark::State& state, Search search) {
  LargeShop& s = Shop();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    search(s);
    seconds += bench::SecondsSince(start);
  }
  if (s.sequentialSeconds > 0)
    state.counters["x_sequential"] =
        seconds / static_cast<double>(state.iterations()) / s.sequentialSeconds;
}

// One-at-a-time title search whose only match is the last slot; a quarter of the slots share
// its first two letters and are read, the rest are skipped through the prefix table.
void BM_TitleSearchToLastSlot(benchmark::State& state) {
  Measure(state, [](LargeShop& s) {
    auto n = catalogue::FindFilm(*s.shop, catalogue::FilmRequest::ByTitle("THE ZZLAST"), false);
    if (n != s.shop->films.liveCount) std::abort();
  });
}

// The same with "??" in front: no slot can be skipped, every record is read.
void BM_TitleSearchEveryRecord(benchmark::State& state) {
  Measure(state, [](LargeShop& s) {
    auto n = catalogue::FindFilm(*s.shop, catalogue::FilmRequest::ByTitle("??E ZZLAST"), false);
    if (n != s.shop->films.liveCount) std::abort();
  });
}

// "Find that contain" over the whole file; the fragment is only in the last title.
void BM_FindThatContain(benchmark::State& state) {
  Measure(state, [](LargeShop& s) {
    s.ui.entry = "ZZLAST";
    int asks = s.ui.asks;
    auto n = catalogue::FindThatContain(*s.shop);
    if (n != s.shop->films.liveCount || s.ui.asks != asks + 1) std::abort();
  });
}

BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TitleSearchToLastSlot)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TitleSearchEveryRecord)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_FindThatContain)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
