// Builds a large shop for the client-terminal benchmark: FILMS items and MEMBERS members with
// numbers from 1 and no gaps, and one stock line.
//   bench_rpc_make_shop DIR FILMS MEMBERS
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "seed_shop.h"
#include "ui/clock.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_rpc_make_shop DIR FILMS MEMBERS\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const long films = std::atol(argv[2]), members = std::atol(argv[3]);
  if (films < 1 || members < 1) return 2;
  // Every number the load generator asks for is on file.
  kv::seed::LargeShopDetail detail;
  detail.deletedSlots = false;
  detail.firstMember = 1;
  const std::string error =
      kv::seed::MakeLargeShop(dir, {films, members, 1}, kv::ui::SystemClock().Now(), detail);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%ld films, %ld members in %s\n", films, members, dir.c_str());
  return 0;
}
