// Start-up timing for the benchmark. With KAVENDO_STARTUP_PROBE=1 the program times Opendata on
// its own first, skips the splash wait, and ends when the logon dialog would show, printing
// both times and their ratio.
#pragma once

#include <filesystem>

namespace kv::app {

// Called first thing in main(): the start of the measured time.
void MarkProgramStart();
bool StartupProbeEnabled();
// Opendata alone on the data directory, twice (the second, warm, counts); milliseconds.
double TimeOpendataAlone(const std::filesystem::path& dataDir);
// Prints the figures and ends the process: the logon dialog is about to show.
[[noreturn]] void EndStartupProbe(double opendataMs);

}  // namespace kv::app
