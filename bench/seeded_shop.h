// A shop seeded for one benchmark in a temporary directory and opened as the program opens it,
// and the word-built film titles the search benchmarks look through.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <system_error>

#include "seed_shop.h"
#include "shell/console_ui.h"
#include "store/film_record.h"
#include "store/opendata.h"
#include "store/shop.h"
#include "ui/clock.h"

namespace kv::bench {

// The one title the searches look for; the last film has it.
inline constexpr const char* kLastTitle = "THE ZZLAST REEL";

// The large shop's films: 1,000,000, or KV_BENCH_FILMS.
inline std::int64_t LargeFilmCount() {
  const char* env = std::getenv("KV_BENCH_FILMS");
  return env ? std::atoll(env) : 1000000;
}

// Titles of a word of `first`, a word of `rest` and a number below 1000, drawn from one
// generator with a fixed seed so that every run searches the same file; the last of `films`
// is kLastTitle. Called once per slot, in slot order.
class WordTitles {
 public:
  WordTitles(std::int64_t films, std::span<const char* const> first,
             std::span<const char* const> rest)
      : films_(films), first_(first), rest_(rest) {}

  std::string operator()(std::int64_t slot) {
    return slot + 1 == films_
               ? std::string(kLastTitle)
               : std::string(first_[rng_() % first_.size()]) + " " + rest_[rng_() % rest_.size()] +
                     " " + std::to_string(rng_() % 1000);
  }

 private:
  std::int64_t films_;
  std::span<const char*const> first_, rest_;
  std::mt19937 rng_{42};
};

// The shop of `size`, made with `detail` in a directory of the temporary folder named `name`
// and the process number, and opened with `BenchUi`; the directory goes with the object.
// Aborts when the shop cannot be made or opened: no figure would mean anything.
template <typename BenchUi>
struct SeededShop {
  SeededShop(const std::string& name, const seed::LargeShopSize& size,
             const seed::LargeShopDetail& detail = {}) {
    dir = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string error = seed::MakeLargeShop(dir, size, clock.Now(), detail);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    shop = std::make_unique<store::Shop>(dir, ui, clock, printing);
    // As the program does at start.
    if (!store::Opendata(*shop)) std::abort();
  }
  SeededShop(const SeededShop&) = delete;
  SeededShop& operator=(const SeededShop&) = delete;
  ~SeededShop() {
    shop.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  BenchUi ui;
  ui::SystemClock clock;
  shell::NoPrinting printing;
  std::unique_ptr<store::Shop> shop;
};

}  // namespace kv::bench
