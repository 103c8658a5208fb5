// The alphabetical film list on a large shop (1,000,000 films, 200,000 members): building f2.dat
// beside a sequential read of film.dat plus an in-memory sort of its titles, in the same run
// (target: within three times), the first page of the list on screen within the same bound, and
// the peak memory the build adds (target: under 128 MiB).
//
// The shop is made once in a temporary directory, or taken from KV_BENCH_SHOP when that names a
// directory holding one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "catalogue/film_lists.h"
#include "lists/list_window.h"
#include "store/data_file.h"
#include "store/record_files.h"

namespace {

using namespace kv;

using bench::Millis;
using bench::OpenedShop;
using bench::PeakKiB;

// The yardstick: film.dat read front to back and its titles sorted in memory.
std::size_t ReadAndSortTitles(const std::filesystem::path& dir) {
  std::vector<char> buffer((1 << 20) / 260 * 260);
  std::vector<std::string> titles;
  auto f = store::DataFile::Open(dir, store::kFilmFile, store::DataFile::Mode::Read);
  for (std::int64_t offset = 0; f;) {
    const std::int64_t n = f->ReadSome(offset, buffer.data(), buffer.size());
    if (n <= 0) break;
    for (std::int64_t i = 0; i + 260 <= n; i += 260)
      titles.emplace_back(buffer.data() + i + 8, strnlen(buffer.data() + i + 8, 40));
    offset += n;
  }
  std::sort(titles.begin(), titles.end());
  return titles.size();
}

// The first page of "Alphabetical film list", as the command fills it after the build.
void FirstPage(OpenedShop& o) {
  lists::WorkFileList list(lists::kFilmWorkFile, [](const store::SortedListRecord& r) {
    return lists::ListRow{std::to_string(r.number.Get()), r.name.Str(), "", ""};
  });
  lists::ListGrid grid;
  list.FillPage(o.shop, grid);
  benchmark::DoNotOptimize(grid.filled);
}

void Report(OpenedShop& o) {
  const long before = PeakKiB();
  (void)lists::BuildWorkFile(o.shop, catalogue::FilmWorkFile(o.shop), {'A', 'Z'});
  const long after = PeakKiB();  // before the yardstick's own sort raises the mark
  double build = 1e300, screen = 1e300, yardstick = 1e300;
  for (int round = 0; round < 3; ++round) {
    build =
        std::min(build, Millis([&] {
                   (void)lists::BuildWorkFile(o.shop, catalogue::FilmWorkFile(o.shop), {'A', 'Z'});
                 }));
    screen =
        std::min(screen, Millis([&] {
                   (void)lists::BuildWorkFile(o.shop, catalogue::FilmWorkFile(o.shop), {'A', 'Z'});
                   FirstPage(o);
                 }));
    yardstick = std::min(
        yardstick, Millis([&] { benchmark::DoNotOptimize(ReadAndSortTitles(o.shop.dataDir)); }));
  }
  std::printf("Shop: %s (%lld films)\n", o.shop.dataDir.string().c_str(),
              static_cast<long long>(o.shop.films.slotCount));
  std::printf("Build f2.dat:             %9.1f ms\n", build);
  std::printf("First page on screen:     %9.1f ms\n", screen);
  std::printf("Read + sort titles:       %9.1f ms\n", yardstick);
  std::printf("Ratios:                   %9.2f  %9.2f   (target at most 3)\n", build / yardstick,
              screen / yardstick);
  std::printf("Peak memory added:        %9.1f MiB (target under 128)\n",
              static_cast<double>(after - before) / 1024.0);
  std::fflush(stdout);
}

OpenedShop* g_opened = nullptr;

void BM_BuildFilmWorkFile(benchmark::State& state) {
  for (auto _ : state)
    (void)lists::BuildWorkFile(g_opened->shop, catalogue::FilmWorkFile(g_opened->shop), {'A', 'Z'});
}
BENCHMARK(BM_BuildFilmWorkFile)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  return kv::bench::RunOnOpenedShop(argc, argv, "kv-lists-bench-", [](kv::bench::OpenedShop& o) {
    g_opened = &o;
    Report(o);
  });
}
