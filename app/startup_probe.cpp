/*
 * Times start-up against the start time in the environment, which is read afresh on each call, so
 * no state is kept between marks.
 */
#include "startup_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kv::app {

namespace {

// The start the benchmark passed in, in nanoseconds since the epoch; 0 without the probe.
long long ProbeStart() {
  const char* v = std::getenv("KAVENDO_STARTUP_PROBE");
  if (!v || !*v) return 0;
  char* end = nullptr;
  const long long start = std::strtoll(v, &end, 10);
  // Trailing characters, a missing number and values below 1 all count as no probe: "12x" gives 0.
  return end && *end == '\0' && start > 0 ? start : 0;
}

}  // namespace

bool StartupProbeEnabled() {
  return ProbeStart() > 0;
}

namespace {

double MillisecondsSinceStart() {
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return static_cast<double>(now - ProbeStart()) / 1e6;
}

}  // namespace

void StartupMark(const char* step) {
  if (StartupProbeEnabled()) std::fprintf(stderr, "%8.1f ms  %s\n", MillisecondsSinceStart(), step);
}

void EndStartupProbe() {
  std::printf("exec to logon dialog: %.1f ms (splash wait excluded)\n", MillisecondsSinceStart());
  std::fflush(stdout);
  // Skips destructors and exit handlers, so stdout has to be flushed before it.
  std::_Exit(0);
}

}  // namespace kv::app
