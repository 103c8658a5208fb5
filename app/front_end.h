// The program from process start to exit: the checks, the window, the splash, the logon and the
// message loop, over the shell's start-up and shut-down steps.
#pragma once

#include <filesystem>

namespace kv::app {

// Runs Kavendo SC on a data directory; the exit code.
int RunKavendo(const std::filesystem::path& dataDir);

// The program's own help page when one is installed next to it; empty otherwise.
std::filesystem::path InstalledHelpPage();

}  // namespace kv::app
