// What the benchmarks share: the clocks they read, the sequential read they measure against, the
// peak memory of the process, and the large shop opened as the program opens it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_shop_dir.h"
#include "shell/console_ui.h"
#include "store/data_file.h"
#include "store/opendata.h"
#include "store/shop.h"
#include "ui/clock.h"
#include "ui/form.h"
#include "ui/ui.h"

namespace kv::bench {

using SteadyTime = std::chrono::steady_clock::time_point;

inline double SecondsSince(SteadyTime start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double MillisecondsSince(SteadyTime start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// Wall-clock milliseconds of one call of `f`.
template <typename F>
double Millis(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return MillisecondsSince(start);
}

// The median of a run's figures (0 for none): the figure a ratio between two runs is taken of.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The processor time of the whole process so far.
inline double CpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall and processor time of one run, in milliseconds. On a shared machine the processor time
// is the steadier figure.
struct Took {
  double wall = 1e300, cpu = 1e300;
  // Keeps the best of the runs.
  void Keep(const Took& t) {
    wall = std::min(wall, t.wall);
    cpu = std::min(cpu, t.cpu);
  }
};

template <typename F>
Took Time(F f) {
  const double cpuStart = CpuMilliseconds();
  const auto start = std::chrono::steady_clock::now();
  f();
  const double wall = MillisecondsSince(start);
  return Took{wall, CpuMilliseconds() - cpuStart};
}

// The process's peak resident memory so far, in KiB (0 where the kernel does not say).
inline long PeakKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// The yardstick of the whole-file operations: each named file of `dir` read start to end in
// 1 MB blocks (a missing one is passed over); the bytes read, with the first byte of each block
// so that nothing is optimised away.
inline std::int64_t ReadSequentially(const std::filesystem::path& dir,
                                     std::initializer_list<std::string_view> names) {
  std::vector<char> buffer(1 << 20);
  std::int64_t total = 0;
  for (std::string_view name : names) {
    auto f = store::DataFile::Open(dir, name, store::DataFile::Mode::Read);
    if (!f) continue;
    for (std::int64_t offset = 0;;) {
      const std::int64_t n = f->ReadSome(offset, buffer.data(), buffer.size());
      if (n <= 0) break;
      total += n + buffer[0];
      offset += n;
    }
  }
  return total;
}

// A clerk who types `entry` at every prompt, takes the first line offered, cancels every
// question and closes every window with OK; messages are counted, nothing is shown. Each
// benchmark changes the answers its dialogues need.
class ScriptedClerk : public ui::Ui {
 public:
  std::string entry;
  int messages = 0;
  void Message(std::string_view, std::string_view) override { ++messages; }
  ui::Answer Ask(std::string_view, std::string_view, ui::Buttons) override {
    return ui::Answer::Cancel;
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
  std::string Run(ui::Form&) override { return "ok"; }
  void Beep() override {}
  void Panel(std::string_view) override {}
  void Busy(bool) override {}
};

// Closes every window at once, as a clerk pressing OK.
class OkUi : public shell::ConsoleUi {
 public:
  std::string Run(ui::Form&) override { return "ok"; }
};

// A shop on `dir` with the console's answers, every window closed with OK, and the system clock.
struct OpenedShop {
  explicit OpenedShop(const std::filesystem::path& dir) : shop(dir, ui, clock, printing) {}

  OkUi ui;
  ui::SystemClock clock;
  shell::NoPrinting printing;
  store::Shop shop;
};

// The benchmarks registered in this program, as BENCHMARK_MAIN runs them.
inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The main of a benchmark on the large shop (see BenchShopDir): the shop opened, `report` called
// on it, then the registered benchmarks while the shop stays open. The exit status.
inline int RunOnOpenedShop(int argc, char** argv, const std::string& tempPrefix,
                           const std::function<void(OpenedShop&)>& report) {
  const auto dir = BenchShopDir::FromEnvironmentOrMade(tempPrefix);
  if (!dir) return 1;
  auto opened = std::make_unique<OpenedShop>(dir->path());
  // A shop last used on another day asks about the gap; the console answers OK.
  if (!store::Opendata(opened->shop)) {
    std::fprintf(stderr, "The shop in %s does not open\n", dir->path().string().c_str());
    return 1;
  }
  report(*opened);
  return RunBenchmarks(argc, argv);
}

}  // namespace kv::bench
