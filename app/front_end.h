// The program from process start to exit: the checks, the window, the splash, the logon and the
// message loop, over the shell's start-up and shut-down steps.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "net/service_registration.h"
#include "shell/session.h"
#include "store/index_preload.h"

namespace kv::app {

// The application's name. No display name is set: the platform would append it to every window
// title ("... — Kavendo SC"), and the program's titles are shown exactly as it makes them.
void SetApplicationIdentity();

// What is done before Qt starts: the data directory is held against other copies, and the
// reading of its indexes begins, so that the read runs while Qt starts.
struct EarlyStart {
  explicit EarlyStart(std::filesystem::path dataDir);

  std::filesystem::path dir;
  shell::DirectoryLock::Refusal refused{};
  std::optional<shell::DirectoryLock> lock;
  std::unique_ptr<store::IndexPreload> preload;  // only with the lock held
};

// Runs Kavendo SC on a data directory, serving client terminals with `service`; the exit code.
// `early`, when given for the same directory, brings the lock and the preload.
int RunKavendo(const std::filesystem::path& dataDir, const net::ServiceSettings& service,
               EarlyStart* early = nullptr);

// The program's own help page when one is installed next to it; empty otherwise.
std::filesystem::path InstalledHelpPage();

}  // namespace kv::app
