/*
 * Guards the data directory with a lock file and carries the program from opening the shop's data
 * through logon and commands to the final writes. Flags pass the outcome between the steps:
 * startFailed_ makes AfterSplash, StartClientService and Shutdown return at once, exitRequested_
 * stops further commands, and opened_ and shutDown_ let Shutdown work once and only after a
 * successful opening. An exit closes nothing itself; it sets its flag and calls requestExit, and
 * the front end then calls Shutdown. The data lock is given up around failure messages, so other
 * threads need not wait for the clerk.
 */
#include "shell/session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <clocale>
#include <utility>

#include "commands/command_numbers.h"
#include "counter/counter_commands.h"
#include "shell/command_wiring.h"
#include "shell/conveniences.h"
#include "shell/message_panel.h"
#include "shell/new_shop_offer.h"
#include "shell/operators.h"
#include "shell/start_panel.h"
#include "store/config.h"
#include "store/data_file.h"
#include "store/opendata.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/reservation_book.h"
#include "store/settings_entry.h"
#include "store/slot_reader.h"
#include "ui/captions.h"

namespace kv::shell {

// --- the data directory lock -------------------------------------------------------------

std::optional<DirectoryLock> DirectoryLock::Acquire(const std::filesystem::path& dir,
                                                    Refusal* why) {
  const std::string path = (dir / kFileName).string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
  // Only a lock held elsewhere means a second copy; a directory that cannot take the lock file
  // cannot take the data files' writes either.
  if (fd < 0 || ::access(dir.c_str(), W_OK) != 0) {
    // An existing lock file can open even though its directory refuses writes, so there may be a
    // descriptor to close here.
    if (fd >= 0) ::close(fd);
    if (why) *why = Refusal::NotWritable;
    return std::nullopt;
  }
  // LOCK_NB makes the call fail at once instead of waiting for the other copy to end.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    if (why) *why = Refusal::InUse;
    return std::nullopt;
  }
  return DirectoryLock(fd);
}

std::string DirectoryLock::RefusalText(Refusal why, const std::filesystem::path& dir) {
  return why == Refusal::InUse ? "Another copy of the program is using " + dir.string()
                               : "The data directory " + dir.string() + " cannot be written to";
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(other.fd_) {
  // The moved-from object must forget the descriptor, or its destructor would close it and drop
  // the lock.
  other.fd_ = -1;
}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  // After the swap the other object holds the old descriptor and closes it when it is destroyed.
  std::swap(fd_, other.fd_);
  return *this;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
}

// --- the session ----------------------------------------------------------------------------

Session::Session(store::Shop& shop, FrontEndHooks hooks)
    : shop_(shop), hooks_(std::move(hooks)), commands_(ProgramCommands()) {
  RegisterSessionCommands();
}

void Session::RegisterSessionCommands() {
  // The handlers outlive this loop, so each one copies its exit number. They also keep a pointer
  // to this session, which is why a session cannot be copied.
  for (int exit :
       {cmd::kExit, cmd::kExitPrintStatus, cmd::kExitPrintLog, cmd::kExitPrintStatusAndLog})
    commands_.Register(exit, [this, exit](store::Shop&) { Exit(exit); });
  commands_.Register(cmd::kLogOff, [this](store::Shop&) { LogOff(); });
  for (int help : {cmd::kHelpContents, cmd::kUsingHelp})
    commands_.Register(help, [this](store::Shop&) {
      if (hooks_.openHelp) hooks_.openHelp();
    });
  counter::RentalHooks rental;
  rental.openHelp = [this] {
    if (hooks_.openHelp) hooks_.openHelp();
  };
  counter::RegisterRentalCommands(commands_, rental);
  // Changed access flags alter which menu entries are enabled, so the menus are refreshed after
  // the dialog, even after Cancel.
  commands_.Register(cmd::kPasswordControl, [this](store::Shop& shop) {
    PasswordControl(shop, hooks_.openHelp);
    if (hooks_.refreshMenus) hooks_.refreshMenus();
  });
  commands_.Register(cmd::kClockDisplay, [this](store::Shop& shop) {
    ClockDisplay(shop);
    if (hooks_.repaintPanel) hooks_.repaintPanel();
  });
}

Session::~Session() {
  // Reached with a service only when Shutdown did not stop it; Shutdown clears the pointer, so it
  // is not stopped twice.
  if (service_) service_->Stop();
}

void Session::SetTitle(const std::string& title) {
  if (hooks_.setTitle) hooks_.setTitle(title);
}

// Only a failing Opendata makes this return false. A failed configuration save, log entry or
// reservation file is reported to the clerk and the start goes on.
bool Session::OpenMainWindow(const DisplayInfo& display) {
  const ui::LocalTime now = shop_.clock.Now();
  start_ = StartFigures{now.hour, now.minute, now.weekday, now.day, now.month, now.year};
  shop_.started = now;
  opened_ = false;

  OfferNewShop(shop_);  // declined: Opendata says which file is missing
  if (!store::Opendata(shop_)) {
    startFailed_ = true;
    return false;
  }
  opened_ = true;

  {
    store::DataLock lock(shop_.dataMutex);
    if (!store::SaveConfig(lock, shop_)) {
      lock.Release();
      shop_.ui.Message("KV.CFG", ui::kProblem);
      // The log entry below needs the lock again.
      lock.Retake();
    }
    if (!store::AppendLog(lock, shop_, store::LogHead(shop_.clock.Now()) + "  Switched on.\r\n")) {
      lock.Release();
      shop_.ui.Message("Unable to open bun4.dat in WM_CREATE.", ui::kProblem);
    }
  }

  // This test comes before FillStartPanel, which reads today's reservations from the same file.
  if (!store::FileExists(shop_.files, shop_.dataDir, store::kReservationFile)) {
    shop_.ui.Message("New", "Reservation file");
    bool made;
    {
      store::DataLock lock(shop_.dataMutex);
      made = store::RecreateReservationFile(lock, shop_);
    }
    if (!made) shop_.ui.Message("Unable to create reservation file.", ui::kProblem);
  }

  {
    std::string symbol = display.currencySymbol;
    if (symbol.empty()) {
      const std::lconv* lc = std::localeconv();
      if (lc && lc->currency_symbol) symbol = lc->currency_symbol;
    }
    // Without a symbol from the system the setting stays open for a later start.
    if (!symbol.empty()) {
      store::DataLock lock(shop_.dataMutex);
      store::ApplyCurrencyDefault(shop_.config, symbol);
    }
  }

  FillStartPanel(shop_, now, display.bitsPerPixel);
  return true;
}

void Session::AfterSplash() {
  if (startFailed_) return;
  // A counter of 0 means that tips are shown at the start.
  if (store::SettingsSnapshot(shop_).Counter(store::counters::kTipsAtStart) == 0)
    TipOfTheDay(shop_);
  if (hooks_.openHelp) hooks_.openHelp();
  LogonLoop();
}

// True means that the program may go on, not that a service runs: a failed opening, a service
// switched off, no factory and a factory that returns nothing all give true. Only a failing Start
// gives false.
bool Session::StartClientService() {
  if (startFailed_) return true;
  if (!store::SettingsSnapshot(shop_).ServerServiceOn()) return true;
  if (!serviceFactory_) return true;
  service_ = serviceFactory_();
  if (!service_) return true;
  if (!service_->Start(shop_)) {
    // Dropped here so that the destructor does not call Stop on a service that never started.
    service_.reset();
    return false;
  }
  PanelAddLine(shop_, "Server service initialized.");
  PanelAddLine(shop_, "    ");
  return true;
}

void Session::LogonLoop() {
  for (;;) {
    switch (TryLogon(shop_)) {
      case LogonResult::LoggedOn:
        SetTitle(WindowTitle(shop_));
        if (hooks_.refreshMenus) hooks_.refreshMenus();
        return;
      case LogonResult::Refused:
        // Continues the outer loop: a refused logon opens a fresh dialog, again on operator 1,
        // with no message.
        continue;
      case LogonResult::Closed:
        // Only the system closes the dialog (the program is ending): leave without an operator.
        exitRequested_ = true;
        if (hooks_.requestExit) hooks_.requestExit();
        return;
    }
  }
}

void Session::LogOff() {
  // The title changes before the dialog opens, so the former operator's name is not shown while it
  // waits.
  SetTitle("Kavendo SC");
  LogonLoop();
}

void Session::Run(int command) {
  if (exitRequested_) return;
  commands_.Run(shop_, command);
  // A command can ask for the program to end through this flag. It leaves with exit command 0, so
  // nothing is printed.
  if (shop_.closeDownRequested) Exit(0);
}

// The reports run straight through the command table, because Run would come back here if a
// close-down were requested. kExitPrintStatusAndLog meets both conditions and prints the status
// report first, then the log.
void Session::Exit(int command) {
  // The printing exits print before the shutdown, so the printed log never shows the
  // "Switched off." of the same exit.
  if (command == cmd::kExitPrintStatus || command == cmd::kExitPrintStatusAndLog)
    commands_.Run(shop_, cmd::kPrintStatusReport);
  if (command == cmd::kExitPrintLog || command == cmd::kExitPrintStatusAndLog)
    commands_.Run(shop_, cmd::kPrintLogForToday);
  exitCommand_ = command;
  exitRequested_ = true;
  if (hooks_.requestExit) hooks_.requestExit();
}

bool Session::Shutdown() {
  if (startFailed_ || !opened_ || shutDown_) return true;
  // Set before the work starts, so a second call returns true at once, even when the first one
  // reported a failure.
  shutDown_ = true;
  // Clients stop first, so no client commit lands after the configuration is written.
  if (service_) {
    service_->Stop();
    service_.reset();
  }
  const ui::LocalTime now = shop_.clock.Now();
  bool saved = true;
  {
    store::DataLock lock(shop_.dataMutex);
    store::ConfigRecord& c = shop_.config;
    // The shutdown time must be set before SaveConfig, or the file would keep the previous one.
    c.SetClockCounters(store::counters::kShutdownMinute, now);
    if (!store::SaveConfig(lock, shop_)) {
      // A failure is remembered but does not stop the later steps: the heading and the log entry
      // are still tried.
      saved = false;
      lock.Release();
      shop_.ui.Message("Unable to create KV.CFG at end of WinMaim", ui::kProblem);
      lock.Retake();
    }
    // No message for the heading: the log keeps the failure.
    if (!store::SaveStoreHeading(lock, shop_)) {
      saved = false;
      store::LogFailure(lock, shop_, now, "Unable to write ADDRESS.VT.");
    }
    const std::string entry =
        store::LogHead(now) + "  Switched off.\r\n" + store::OperatorLine(lock, shop_);
    if (!store::AppendLog(lock, shop_, entry)) {
      saved = false;
      lock.Release();
      shop_.ui.Message("Unable to open bun4.dat at end of WinMain.", ui::kProblem);
    }
  }
  return saved;
}

}  // namespace kv::shell
