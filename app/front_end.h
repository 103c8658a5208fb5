// The program from process start to exit: the checks, the window, the splash, the logon and the
// message loop, over the shell's start-up and shut-down steps.
#pragma once

#include <filesystem>

#include "net/service_registration.h"

namespace kv::app {

// The application's name. No display name is set: the platform would append it to every window
// title ("... — Kavendo SC"), and the program's titles are shown exactly as it makes them.
void SetApplicationIdentity();

// Runs Kavendo SC on a data directory, serving client terminals with `service`; the exit code.
int RunKavendo(const std::filesystem::path& dataDir, const net::ServiceSettings& service);

// The program's own help page when one is installed next to it; empty otherwise.
std::filesystem::path InstalledHelpPage();

}  // namespace kv::app
