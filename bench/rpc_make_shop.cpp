// Builds a large shop for the client-terminal benchmark: FILMS items and MEMBERS members with
// numbers from 1, one stock line and a first-run configuration.
//   bench_rpc_make_shop DIR FILMS MEMBERS
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "store/config_record.h"
#include "store/film_record.h"
#include "store/member_record.h"
#include "store/stock_record.h"

int main(int argc, char** argv) {
  using namespace kv::store;
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_rpc_make_shop DIR FILMS MEMBERS\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const long films = std::atol(argv[2]), members = std::atol(argv[3]);
  if (films < 1 || members < 1) return 2;
  std::filesystem::create_directories(dir);
  static const char* words[] = {"STAR",  "ALIEN", "NIGHT", "RIVER",
                                "GHOST", "CITY",  "STORM", "DREAM"};
  {
    std::ofstream out(dir / "film.dat", std::ios::binary | std::ios::trunc);
    for (long n = 1; n <= films; ++n) {
      FilmRecord f = NewFilmRecord();
      f.number = n;
      f.title = std::string(words[n % 8]) + " " + words[(n / 8) % 8] + " " + std::to_string(n);
      f.category = "ACT";
      f.format = "VHS";
      f.chargeBand = static_cast<std::int32_t>(1 + n % 8);
      out.write(reinterpret_cast<const char*>(&f), sizeof f);
    }
  }
  {
    std::ofstream out(dir / "member.dat", std::ios::binary | std::ios::trunc);
    for (long n = 1; n <= members; ++n) {
      MemberRecord m = NewMemberRecord();
      m.number = n;
      m.lastName = std::string(words[n % 8]) + "SON";
      m.firstName = words[(n / 8) % 8];
      out.write(reinterpret_cast<const char*>(&m), sizeof m);
    }
  }
  {
    StockRecord s;
    std::memset(&s, 0, sizeof s);
    s.number = 1;
    s.description = "POPCORN";
    std::ofstream(dir / "mans.dat", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(&s), sizeof s);
  }
  {
    ConfigRecord c;
    std::memset(&c, 0, sizeof c);
    c.returnDeadline = "20:00";
    std::ofstream(dir / "kv.cfg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(&c), sizeof c);
  }
  std::printf("%ld films, %ld members in %s\n", films, members, dir.c_str());
  return 0;
}
