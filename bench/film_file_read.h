// The yardstick of the title-search benchmarks: film.dat read once from front to back in 1 MB
// blocks under the lock, each record touched.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "store/data_file.h"
#include "store/record_files.h"
#include "store/shop.h"

namespace kv::bench {

// Seconds one sequential read of the shop's film.dat takes.
inline double ReadFilmFileOnce(store::Shop& shop) {
  std::vector<char> buffer((1 << 20) / 260 * 260);
  const auto start = std::chrono::steady_clock::now();
  store::DataLock lock(shop.dataMutex);
  auto file = store::DataFile::Open(shop.dataDir, store::kFilmFile, store::DataFile::Mode::Read);
  std::int64_t sum = 0;
  for (std::int64_t offset = 0; file;) {
    const std::int64_t n = file->ReadSome(offset, buffer.data(), buffer.size());
    if (n <= 0) break;
    for (std::int64_t i = 0; i + 8 <= n; i += 260) sum += buffer[static_cast<std::size_t>(i) + 8];
    offset += n;
  }
  benchmark::DoNotOptimize(sum);
  return SecondsSince(start);
}

}  // namespace kv::bench
