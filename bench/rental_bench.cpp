// The counter rental on a large shop: the commit of a 10-item rental on 1,000,000 films against
// the same commit on 1,000 films (the commit reads and writes only its own items, so the size of
// film.dat must not show), and the title search of "Film number:" reaching the last slot against
// one sequential read of film.dat in the same run.
//
// Counters: `x_small_shop` on the large commit is its time over the small shop's commit;
// `x_sequential` on the search is its time over the sequential read. KV_BENCH_FILMS overrides
// the large shop's size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "counter/rental.h"
#include "film_file_read.h"
#include "seed_shop.h"
#include "shell/console_ui.h"
#include "store/data_file.h"
#include "store/opendata.h"
#include "store/record_files.h"
#include "store/shop.h"
#include "store/time_stamp.h"
#include "ui/form.h"

namespace {

using namespace kv;

constexpr const char* kLastTitle = "THE ZZLAST REEL";

// Accepts the first title offered and answers every other question with Cancel.
class BenchUi final : public ui::Ui {
 public:
  std::string entry;
  int messages = 0;
  void Message(std::string_view, std::string_view) override { ++messages; }
  ui::Answer Ask(std::string_view, std::string_view caption, ui::Buttons) override {
    return caption.starts_with("Search") ? ui::Answer::Yes : ui::Answer::Cancel;
  }
  std::optional<std::string> Prompt(std::string_view, std::string_view, ui::PromptKind) override {
    return entry;
  }
  std::optional<ui::NameAnswer> NamePrompt(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<int> Select(std::string_view, const std::vector<std::string>&, int) override {
    return 0;
  }
  std::string Run(ui::Form&) override { return "ok"; }
  void Beep() override {}
  void Panel(std::string_view) override {}
  void Busy(bool) override {}
};

struct BenchShop {
  std::filesystem::path dir;
  BenchUi ui;
  ui::SystemClock clock;
  shell::NoPrinting printing;
  std::unique_ptr<store::Shop> shop;
  double commitSeconds = 0;

  explicit BenchShop(std::int64_t films) {
    dir = std::filesystem::temp_directory_path() /
          ("kv-rental-bench-" + std::to_string(::getpid()) + "-" + std::to_string(films));
    std::filesystem::create_directories(dir);
    std::mt19937 rng(42);
    static const char* words[] = {"THE",  "THE",  "A",     "NIGHT", "LOVE",
                                  "DEAD", "STAR", "BLUE",  "HOUSE", "RIVER",
                                  "GAME", "WAR",  "HEART", "ROAD",  "KING"};
    seed::LargeShopDetail detail;
    detail.deletedSlots = false;
    detail.film = [&](std::int64_t slot, store::FilmRecord& f) {
      f.title = slot + 1 == films
                    ? std::string(kLastTitle)
                    : std::string(words[rng() % std::size(words)]) + " " +
                          words[rng() % std::size(words)] + " " + std::to_string(rng() % 1000);
      f.onLoanTo = 0;
    };
    detail.member = [](std::int64_t, store::MemberRecord& m) {
      for (auto& n : m.onLoan) n = 0;
      m.transactionOpen = 0;
      m.balance = 0.0f;
    };
    const std::string error = seed::MakeLargeShop(dir, {films, 100, 1}, clock.Now(), detail);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    shop = std::make_unique<store::Shop>(dir, ui, clock, printing);
    if (!store::Opendata(*shop)) std::abort();
    shop->config.Setting(store::setting::kCashTenderedDialog) = 1;
  }
  ~BenchShop() {
    shop.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::vector<store::ItemNumber> LastItems(int count) const {
    std::vector<store::ItemNumber> items;
    for (std::size_t p = shop->films.Size();
         p-- > 0 && items.size() < static_cast<std::size_t>(count);)
      items.push_back(shop->films.At(p).number);
    return items;
  }
};

BenchShop& Small() {
  static BenchShop shop(1000);
  return shop;
}
BenchShop& Large() {
  static BenchShop shop([] {
    const char* env = std::getenv("KV_BENCH_FILMS");
    return env ? std::atoll(env) : 1000000;
  }());
  return shop;
}

// Puts the items and the member back as they were, outside the timing.
struct Restore {
  std::vector<std::pair<std::int64_t, store::FilmRecord>> films;
  std::int64_t memberSlot = 0;
  store::MemberRecord member{};
};

Restore Save(BenchShop& s, const std::vector<store::ItemNumber>& items) {
  Restore r;
  store::DataLock lock(s.shop->dataMutex);
  for (store::ItemNumber n : items) {
    auto slot = store::FindFilmSlot(lock, *s.shop, n);
    store::FilmRecord f;
    if (!slot || !store::ReadFilmSlot(lock, *s.shop, *slot, f)) std::abort();
    r.films.emplace_back(*slot, f);
  }
  r.memberSlot = s.shop->members.At(s.shop->members.FirstLive()).slot;
  if (!store::ReadMemberSlot(lock, *s.shop, r.memberSlot, r.member)) std::abort();
  return r;
}

void Put(BenchShop& s, const Restore& r) {
  store::DataLock lock(s.shop->dataMutex);
  for (const auto& [slot, f] : r.films)
    if (!store::WriteFilmSlot(lock, *s.shop, slot, f)) std::abort();
  if (!store::WriteMemberSlot(lock, *s.shop, r.memberSlot, r.member)) std::abort();
}

// A 10-item rental of the last ten items, committed; the figures of the whole commit (re-check,
// item and member writes, log entry, kv.cfg).
void CommitTen(benchmark::State& state, BenchShop& s) {
  const std::vector<store::ItemNumber> items = s.LastItems(10);
  const Restore saved = Save(s, items);
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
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
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    if (!counter::CommitRental(*s.shop, t)) std::abort();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Put(s, saved);
  s.commitSeconds = seconds / static_cast<double>(state.iterations());
}

void BM_CommitTenItemsSmallShop(benchmark::State& state) {
  CommitTen(state, Small());
}

void BM_CommitTenItemsLargeShop(benchmark::State& state) {
  CommitTen(state, Large());
  if (Small().commitSeconds > 0)
    state.counters["x_small_shop"] = Large().commitSeconds / Small().commitSeconds;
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
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s.shop->currentMember.onLoan[0] != s.shop->films.At(s.shop->films.Size() - 1).number)
      std::abort();
  }
  if (sequentialSeconds > 0)
    state.counters["x_sequential"] =
        seconds / static_cast<double>(state.iterations()) / sequentialSeconds;
}

BENCHMARK(BM_CommitTenItemsSmallShop)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CommitTenItemsLargeShop)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SequentialRead)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_AddItemTitleSearchToLastSlot)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
