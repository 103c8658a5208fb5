// The large shop a benchmark runs on: the one KV_BENCH_SHOP names when it holds a film.dat,
// else one made with kavendo-seed's defaults in a temporary directory that goes with the object.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "seed_shop.h"
#include "ui/clock.h"

namespace kv::bench {

class BenchShopDir {
 public:
  // Nothing when a shop had to be made and could not be (the reason is printed).
  static std::optional<BenchShopDir> FromEnvironmentOrMade(const std::string& tempPrefix) {
    const char* given = std::getenv("KV_BENCH_SHOP");
    if (given && *given && std::filesystem::exists(std::filesystem::path(given) / "film.dat"))
      return BenchShopDir(given, false);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / (tempPrefix + std::to_string(::getpid()));
    std::printf("Making the benchmark shop in %s ...\n", dir.string().c_str());
    std::fflush(stdout);
    const std::string error =
        seed::MakeLargeShop(dir, seed::LargeShopSize{}, ui::SystemClock().Now());
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return std::nullopt;
    }
    return BenchShopDir(dir, true);
  }

  BenchShopDir(BenchShopDir&& other) noexcept
      : path_(std::move(other.path_)), temporary_(std::exchange(other.temporary_, false)) {}
  BenchShopDir(const BenchShopDir&) = delete;
  BenchShopDir& operator=(const BenchShopDir&) = delete;
  BenchShopDir& operator=(BenchShopDir&&) = delete;
  ~BenchShopDir() {
    if (!temporary_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  BenchShopDir(std::filesystem::path path, bool temporary)
      : path_(std::move(path)), temporary_(temporary) {}

  std::filesystem::path path_;
  bool temporary_;
};

}  // namespace kv::bench
