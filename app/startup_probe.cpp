#include "startup_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "shell/console_ui.h"
#include "store/opendata.h"
#include "store/shop.h"

namespace kv::app {

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point programStart = Clock::now();
double spentOnProbe = 0;  // the probe's own Opendata runs, not part of the start-up

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

void MarkProgramStart() { programStart = Clock::now(); }

bool StartupProbeEnabled() {
  const char* v = std::getenv("KAVENDO_STARTUP_PROBE");
  return v && *v && *v != '0';
}

double TimeOpendataAlone(const std::filesystem::path& dataDir) {
  const auto begin = Clock::now();
  double last = 0;
  for (int run = 0; run < 2; ++run) {
    shell::ConsoleUi ui;  // the probe's own shop answers on the console, never on the screen
    ui::SystemClock clock;
    shell::NoPrinting printing;
    store::Shop shop(dataDir, ui, clock, printing);
    const auto t0 = Clock::now();
    const bool opened = store::Opendata(shop);
    last = Milliseconds(Clock::now() - t0);
    if (!opened) std::fprintf(stderr, "Opendata failed: the time is not that of a whole start\n");
  }
  spentOnProbe += Milliseconds(Clock::now() - begin);
  return last;
}

void EndStartupProbe(double opendataMs) {
  const double startup = Milliseconds(Clock::now() - programStart) - spentOnProbe;
  std::printf("start to logon dialog: %.1f ms (splash wait excluded)\n", startup);
  std::printf("Opendata alone:        %.1f ms\n", opendataMs);
  std::printf("ratio:                 %.2f (target at most 1.5)\n",
              opendataMs > 0 ? startup / opendataMs : 0.0);
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace kv::app
