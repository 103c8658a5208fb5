// Builds data directories: a new empty shop, a deterministic demo shop, and large shops for
// benchmarks. Used by kavendo-seed, the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "store/config_record.h"
#include "ui/clock.h"

namespace kv::seed {

struct LargeShopSize {
  std::int64_t films = 1000000;
  std::int64_t members = 200000;
  std::int64_t stock = 10000;
};

// The configuration an installation starts with: category codes, band prices and overdue
// rates, the return deadline, receipt footer, formats and start numbers. Never used yet.
store::ConfigRecord InstallationConfig();

// Each function writes into `dir` (created when missing) and returns an empty string, or the
// reason it failed. `today` is the day the shop is made on.
std::string MakeNewShop(const std::filesystem::path& dir);
std::string MakeDemoShop(const std::filesystem::path& dir, const ui::LocalTime& today);
std::string MakeLargeShop(const std::filesystem::path& dir, const LargeShopSize& size,
                          const ui::LocalTime& today);

// What the demo shop holds, for checks.
struct DemoFigures {
  static constexpr int kFilms = 300;
  static constexpr int kGames = 60;
  static constexpr int kDeletedItems = 4;
  static constexpr int kMembers = 200;
  static constexpr int kDeletedMembers = 3;
  static constexpr int kStockLines = 12;
  static constexpr std::int64_t kFirstFilm = 1;
  static constexpr std::int64_t kFirstGame = 50001;
  static constexpr std::int64_t kFirstMember = 1000;
};

// The day before `today` (month and year ends, February of 29 days every fourth year).
ui::LocalTime DayBefore(const ui::LocalTime& today);
// `today` moved by `days` (may be negative).
ui::LocalTime AddDays(const ui::LocalTime& today, int days);

}  // namespace kv::seed
