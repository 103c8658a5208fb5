// Builds data directories: a new empty shop, a deterministic demo shop, and large shops for
// benchmarks. Used by kavendo-seed, the tests and the benchmarks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "store/film_record.h"
#include "store/member_record.h"
#include "store/new_shop.h"
#include "ui/clock.h"

namespace kv::seed {

struct LargeShopSize {
  std::int64_t films = 1000000;
  std::int64_t members = 200000;
  std::int64_t stock = 10000;
};

// What the demo shop holds, for checks.
struct DemoFigures {
  static constexpr int kFilms = 300;
  static constexpr int kGames = 60;
  static constexpr int kDeletedItems = 4;
  static constexpr int kMembers = 200;
  static constexpr int kDeletedMembers = 3;
  static constexpr int kStockLines = 12;
  static constexpr std::int64_t kFirstFilm = store::kInstallationFirstFilm;
  static constexpr std::int64_t kFirstGame = store::kInstallationFirstGame;
  static constexpr std::int64_t kFirstMember = store::kInstallationFirstMember;
};

// What a benchmark may change in a large shop.
struct LargeShopDetail {
  // False: no deleted slots, so the numbers run on without a gap.
  bool deletedSlots = true;
  // The number of the member in slot 0.
  std::int64_t firstMember = DemoFigures::kFirstMember;
  // Called on each live film and member once it is made, in slot order, for the titles and
  // names a benchmark searches for.
  std::function<void(std::int64_t slot, store::FilmRecord&)> film;
  std::function<void(std::int64_t slot, store::MemberRecord&)> member;
};

// Each function writes into `dir` (created when missing) and returns an empty string, or the
// reason it failed. `today` is the day the shop is made on. A new shop is the program's own
// (store::CreateNewShop), replacing whatever the directory held.
std::string MakeNewShop(const std::filesystem::path& dir);
std::string MakeDemoShop(const std::filesystem::path& dir, const ui::LocalTime& today);
std::string MakeLargeShop(const std::filesystem::path& dir, const LargeShopSize& size,
                          const ui::LocalTime& today, const LargeShopDetail& detail = {});

// The day before `today` (month and year ends, February of 29 days every fourth year).
ui::LocalTime DayBefore(const ui::LocalTime& today);
// `today` moved by `days` (may be negative).
ui::LocalTime AddDays(const ui::LocalTime& today, int days);

}  // namespace kv::seed
