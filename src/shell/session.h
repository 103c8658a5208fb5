// Start-up and shut-down as steps the front end calls in order:
//
//   DirectoryLock::Acquire      a second copy on the same data directory does nothing
//   CheckDesktopWidth           "Program requires desktop of at least 800 by 600" (desktop.h)
//   Session::OpenMainWindow     new-shop offer, Opendata, "Switched on.", resn.dat, panel lines
//   (splash for two seconds; then place the window with MainWindowPosition and show it)
//   Session::AfterSplash        tip of the day, help page, logon loop
//   Session::StartClientService the client-terminal service unless "Server service" is off
//   (message loop: every command through Session::Run; the printing exits print there)
//   Session::Shutdown           lastShutdown, kv.cfg, ADDRESS.VT, "Switched off."
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "commands/command_table.h"
#include "store/shop.h"

namespace kv::shell {

// An exclusive lock on the data directory, held for the life of the program. The lock file
// "kavendo.lck" stays in the directory; the lock itself goes with the process.
class DirectoryLock {
 public:
  static constexpr const char* kFileName = "kavendo.lck";
  enum class Refusal {
    InUse,        // another copy holds the directory
    NotWritable,  // the lock file cannot be made: a read-only or missing directory
  };
  // Nothing when the directory cannot be had; `why` (when given) says which.
  [[nodiscard]] static std::optional<DirectoryLock> Acquire(const std::filesystem::path& dir,
                                                            Refusal* why = nullptr);
  // What a program that was refused says about it.
  static std::string RefusalText(Refusal why, const std::filesystem::path& dir);
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

 private:
  explicit DirectoryLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// What the front end knows about the display and the system.
struct DisplayInfo {
  int bitsPerPixel = 24;       // planes x bits per plane
  std::string currencySymbol;  // the system's; empty: taken from the C locale
};

// Hour and minute the program started, and today's date (the day of the run).
struct StartFigures {
  int hour = 0;
  int minute = 0;
  int weekday = 0;
  int day = 0;
  int month = 0;
  int year = 0;
};

// What the window must do when the shell asks; all optional.
struct FrontEndHooks {
  std::function<void(const std::string& title)> setTitle;
  // The menus' enabled entries follow the operator (refresh before the next menu opens).
  std::function<void()> refreshMenus;
  // Asks the message loop to end; the front end then calls Shutdown.
  std::function<void()> requestExit;
  // Opens the program's help page when one is installed; does nothing otherwise.
  std::function<void()> openHelp;
  // Repaints the message panel (the clock setting changed).
  std::function<void()> repaintPanel;
};

// The client-terminal service, supplied by the network subsystem. Start shows its own message
// on failure ("Registering server" and the like) and returns false; the program then ends at
// once without the shutdown steps.
class ClientService {
 public:
  virtual ~ClientService() = default;
  virtual bool Start(store::Shop& shop) = 0;
  virtual void Stop() = 0;
};
using ClientServiceFactory = std::function<std::unique_ptr<ClientService>()>;

class Session {
 public:
  explicit Session(store::Shop& shop, FrontEndHooks hooks = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  store::Shop& shop() { return shop_; }
  // Every command of the program; the session's own (exits, log off, help) among them.
  commands::CommandTable& commands() { return commands_; }
  // The client-terminal service StartClientService starts; without one nothing runs and no
  // panel line appears.
  void SetClientServiceFactory(ClientServiceFactory factory) {
    serviceFactory_ = std::move(factory);
  }
  const StartFigures& startFigures() const { return start_; }
  bool startFailed() const { return startFailed_; }
  bool exitRequested() const { return exitRequested_; }
  int bigButtonFocus = 0;

  // Creation of the main window: start figures, new-shop offer, Opendata, SaveConfig,
  // "Switched on.", resn.dat, currency, status figures and the panel lines. False when the start
  // failed (the program ends without saving).
  [[nodiscard]] bool OpenMainWindow(const DisplayInfo& display);
  // After the splash: tip of the day when tips are on, the help page, and the logon loop.
  void AfterSplash();
  // The client-terminal service unless "Server service" is off. False: end at once.
  [[nodiscard]] bool StartClientService();
  // Runs a command of a menu, key or button through the command table with its access check:
  // the front end sends every command here. The exits (printing first where they print) ask
  // the loop to end.
  void Run(int command);
  // The exit command chosen (0 when the window was closed or "E&xit").
  int exitCommand() const { return exitCommand_; }
  // Orderly shutdown; does nothing when the start failed or it already ran. False when kv.cfg,
  // ADDRESS.VT or the last log entry could not be written (what failed has been shown or logged).
  bool Shutdown();

  // The logon loop: the dialog until an operator has logged on.
  void LogonLoop();
  // F11: title back to "Kavendo SC", then the logon loop.
  void LogOff();

 private:
  void SetTitle(const std::string& title);
  void RegisterSessionCommands();
  void Exit(int command);

  store::Shop& shop_;
  FrontEndHooks hooks_;
  StartFigures start_;
  bool opened_ = false;
  bool startFailed_ = false;
  bool exitRequested_ = false;
  bool shutDown_ = false;
  int exitCommand_ = 0;
  commands::CommandTable commands_;
  ClientServiceFactory serviceFactory_;
  std::unique_ptr<ClientService> service_;
};

}  // namespace kv::shell
