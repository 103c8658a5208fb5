// Start-up timing for the benchmark. With KAVENDO_STARTUP_PROBE set to the wall-clock time in
// nanoseconds since the epoch at which the benchmark started the process, the program skips the
// splash wait and ends when the logon dialog would show, printing the time from that start.
#pragma once

namespace kv::app {

bool StartupProbeEnabled();
// With the probe on, prints to stderr the time since the start at which `step` was reached.
void StartupMark(const char* step);
// Prints the time since the process was started and ends it: the logon dialog is about to show.
[[noreturn]] void EndStartupProbe();

}  // namespace kv::app
