// The shop the counter benchmarks run on: a seeded data directory of a given size, opened with a
// Ui that answers as a hurried clerk would, and the saving and putting back of the records a
// timed transaction changes.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "seed_shop.h"
#include "shell/console_ui.h"
#include "store/opendata.h"
#include "store/record_files.h"
#include "store/shop.h"
#include "ui/form.h"

namespace kv::bench {

inline constexpr const char* kLastTitle = "THE ZZLAST REEL";

// Accepts the first title offered and answers every other question with Cancel; takes back
// what the RETURN form shows and closes every other form with OK.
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
  std::string Run(ui::Form& form) override { return form.id == "RETURN" ? "return" : "ok"; }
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

  BenchShop(std::int64_t films, std::int64_t members) {
    dir = std::filesystem::temp_directory_path() /
          ("kv-counter-bench-" + std::to_string(::getpid()) + "-" + std::to_string(films));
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
    const std::string error = seed::MakeLargeShop(dir, {films, members, 1}, clock.Now(), detail);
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

// The large shop's films: 1,000,000, or KV_BENCH_FILMS.
inline std::int64_t LargeFilmCount() {
  const char* env = std::getenv("KV_BENCH_FILMS");
  return env ? std::atoll(env) : 1000000;
}

// Puts the items and the member back as they were, outside the timing.
struct Restore {
  std::vector<std::pair<std::int64_t, store::FilmRecord>> films;
  std::int64_t memberSlot = 0;
  store::MemberRecord member{};
};

inline Restore Save(BenchShop& s, const std::vector<store::ItemNumber>& items) {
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

inline void Put(BenchShop& s, const Restore& r) {
  store::DataLock lock(s.shop->dataMutex);
  for (const auto& [slot, f] : r.films)
    if (!store::WriteFilmSlot(lock, *s.shop, slot, f)) std::abort();
  if (!store::WriteMemberSlot(lock, *s.shop, r.memberSlot, r.member)) std::abort();
}

}  // namespace kv::bench
