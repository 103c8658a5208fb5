// kavendo-seed: makes a data directory (a new shop, the demo shop or a large benchmark shop).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "seed_shop.h"
#include "ui/clock.h"

namespace {

int Usage() {
  std::cerr << "usage: kavendo-seed new DIR [--force]\n"
               "       kavendo-seed demo DIR [--force]\n"
               "       kavendo-seed large DIR --films N --members M [--stock S] [--force]\n";
  return 2;
}

// Accepts a whole number of at least 1 with nothing after it: 12x stops at the x and is refused,
// and an empty text reads as 0 and is refused too. out is written only on success.
bool ReadCount(const char* text, std::int64_t& out) {
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (!end || *end != 0 || v < 1) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  const std::filesystem::path dir = argv[2];
  bool force = false;
  kv::seed::LargeShopSize size;
  bool haveFilms = false, haveMembers = false;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--force") {
      force = true;
    } else if (command == "large" && i + 1 < argc &&
               (arg == "--films" || arg == "--members" || arg == "--stock")) {
      // The size options count only for large and only with a word after them; ++i below steps
      // over that word. Anything else ends in the usage text.
      std::int64_t& target = arg == "--films"     ? size.films
                             : arg == "--members" ? size.members
                                                  : size.stock;
      if (!ReadCount(argv[++i], target)) return Usage();
      haveFilms |= arg == "--films";
      haveMembers |= arg == "--members";
    } else {
      return Usage();
    }
  }
  // A seed never overwrites a shop by accident.
  std::error_code ec;
  // film.dat alone marks a directory as holding a shop. The test has to come before the makers,
  // since they replace what is there.
  if (!force && std::filesystem::exists(dir / "film.dat", ec)) {
    std::cerr << "kavendo-seed: " << dir.string() << " already holds a shop (use --force)\n";
    return 1;
  }
  const kv::ui::LocalTime today = kv::ui::SystemClock().Now();
  std::string error;
  if (command == "new") {
    error = kv::seed::MakeNewShop(dir);
  } else if (command == "demo") {
    error = kv::seed::MakeDemoShop(dir, today);
  } else if (command == "large") {
    // --stock may be left out, which keeps the default of LargeShopSize.
    if (!haveFilms || !haveMembers) return Usage();
    error = kv::seed::MakeLargeShop(dir, size, today);
  } else {
    return Usage();
  }
  // The makers return an empty text on success and the reason otherwise.
  if (!error.empty()) {
    std::cerr << "kavendo-seed: " << error << "\n";
    return 1;
  }
  std::cout << "kavendo-seed: " << command << " shop in " << dir.string() << "\n";
  return 0;
}
