#include "shell/session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <vector>

#include "commands/command_numbers.h"
#include "counter/counter_commands.h"
#include "reports/status_figures.h"
#include "shell/command_wiring.h"
#include "shell/conveniences.h"
#include "shell/message_panel.h"
#include "shell/operators.h"
#include "store/config.h"
#include "store/data_file.h"
#include "store/dates.h"
#include "store/new_shop.h"
#include "store/opendata.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "store/reservation_book.h"
#include "store/slot_reader.h"

namespace kv::shell {

namespace {

constexpr std::string_view kProblem = "Problem";

std::string Format(const char* pattern, long long value) {
  char buf[128];
  std::snprintf(buf, sizeof buf, pattern, value);
  return buf;
}

std::string RecordsLine(const char* what, const store::RecordIndex& index) {
  char buf[128];
  if (index.deletedCount > 0)
    std::snprintf(buf, sizeof buf, "%s records: %lld (%lld deleted)", what,
                  static_cast<long long>(index.slotCount),
                  static_cast<long long>(index.deletedCount));
  else
    std::snprintf(buf, sizeof buf, "%s records: %lld", what,
                  static_cast<long long>(index.slotCount));
  return buf;
}

std::string DisplayModeLine(int bitsPerPixel) {
  if (bitsPerPixel > 8) return "Display mode: True color";
  if (bitsPerPixel == 8) return "Display mode: 256 colors";
  if (bitsPerPixel >= 4) return "Display mode: 16 colors";
  return "Display mode: 2 colors";
}

// "ddd MMM d yyyy"
std::string PanelDate(const ui::LocalTime& t) {
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const std::string month(store::MonthName(t.month).substr(0, 3));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %s %d %d", days[(t.weekday % 7 + 7) % 7], month.c_str(), t.day,
                t.year);
  return buf;
}

}  // namespace

// --- the data directory lock -------------------------------------------------------------

std::optional<DirectoryLock> DirectoryLock::Acquire(const std::filesystem::path& dir) {
  const std::string path = (dir / kFileName).string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::nullopt;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return DirectoryLock(fd);
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  std::swap(fd_, other.fd_);
  return *this;
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
}

// --- checks before the window -------------------------------------------------------------

bool CheckDesktopWidth(ui::Ui& ui, int desktopWidth) {
  if (desktopWidth >= 800) return true;
  ui.Message("Program requires desktop of at least 800 by 600", kProblem);
  return false;
}

WindowPlace MainWindowPosition(int desktopWidth, int desktopHeight) {
  WindowPlace p;
  if (desktopWidth >= 810) {
    p.x = (desktopWidth - p.width) / 2;
    p.y = std::max(0, (desktopHeight - p.height) / 2);
  }
  return p;
}

bool OfferNewShop(store::Shop& shop) {
  using namespace store;
  const std::string_view names[] = {kFilmFile, kMemberFile, kStockFile, kConfigFile};
  for (auto name : names)
    if (FileExists(shop.dataDir, name)) return true;
  const std::string text =
      "There is no shop in " + shop.dataDir.string() + ". Create a new shop in this directory?";
  if (shop.ui.Ask(text, "New shop", ui::Buttons::YesNo) != ui::Answer::Yes) return false;
  if (!CreateNewShop(shop.dataDir)) {
    shop.ui.Message("Unable to create the files of a new shop in " + shop.dataDir.string(),
                    kProblem);
    return false;
  }
  return true;
}

// --- the session ----------------------------------------------------------------------------

Session::Session(store::Shop& shop, FrontEndHooks hooks)
    : shop_(shop), hooks_(std::move(hooks)), commands_(ProgramCommands()) {
  RegisterSessionCommands();
}

void Session::RegisterSessionCommands() {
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
  if (service_) service_->Stop();
}

void Session::SetTitle(const std::string& title) {
  if (hooks_.setTitle) hooks_.setTitle(title);
}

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
      shop_.ui.Message("KV.CFG", kProblem);
      lock.Retake();
    }
    if (!store::AppendLog(lock, shop_, store::LogHead(shop_.clock.Now()) + "  Switched on.\r\n")) {
      lock.Release();
      shop_.ui.Message("Unable to open bun4.dat in WM_CREATE.", kProblem);
    }
  }

  if (!store::FileExists(shop_.dataDir, store::kReservationFile)) {
    shop_.ui.Message("New", "Reservation file");
    bool made;
    {
      store::DataLock lock(shop_.dataMutex);
      made = store::RecreateReservationFile(lock, shop_);
    }
    if (!made) shop_.ui.Message("Unable to create reservation file.", kProblem);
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

  const reports::StatusFigures figures = reports::ComputeStatusFigures(shop_);

  auto line = [&](const std::string& text) {
    PanelAddLine(shop_, text);
    PanelAddLine(shop_, "  ");
  };
  PanelAddLine(shop_, "Session start:");
  char time[16];
  std::snprintf(time, sizeof time, "%d:%02d ", now.hour, now.minute);
  line(time + PanelDate(now));
  line(DisplayModeLine(display.bitsPerPixel));
  std::string deadline;
  {
    store::DataLock lock(shop_.dataMutex);
    line(RecordsLine("Film", shop_.films));
    line(RecordsLine("Member", shop_.members));
    line(RecordsLine("Stock", shop_.stock));
    deadline = shop_.config.returnDeadline.Str();
  }
  line("Return deadline: " + deadline);
  line(Format("Active members: %lld", figures.activeMembers));
  line(Format("Active films: %lld", figures.activeFilms));
  line(Format("Overdue: %lld", figures.overdue));

  store::ReservationBook today;
  bool read = false;
  {
    store::DataLock lock(shop_.dataMutex);
    auto file =
        store::DataFile::Open(shop_.dataDir, store::kReservationFile, store::DataFile::Mode::Read);
    read = file && file->ReadAt(0, &today, sizeof today);
  }
  if (read && today.count > 0) line(Format("Reservations for today: %lld", today.count));
  return true;
}

void Session::AfterSplash() {
  if (startFailed_) return;
  if (shop_.config.Counter(store::counter::kTipsAtStart) == 0) TipOfTheDay(shop_);
  if (hooks_.openHelp) hooks_.openHelp();
  LogonLoop();
}

bool Session::StartClientService() {
  if (startFailed_) return true;
  if (!shop_.config.ServerServiceOn()) return true;
  if (!serviceFactory_) return true;
  service_ = serviceFactory_();
  if (!service_) return true;
  if (!service_->Start(shop_)) {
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
  SetTitle("Kavendo SC");
  LogonLoop();
}

void Session::Run(int command) {
  if (exitRequested_) return;
  commands_.Run(shop_, command);
  if (shop_.closeDownRequested) Exit(0);
}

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

void Session::Shutdown() {
  if (startFailed_ || !opened_ || shutDown_) return;
  shutDown_ = true;
  // Clients stop first, so no client commit lands after the configuration is written.
  if (service_) {
    service_->Stop();
    service_.reset();
  }
  const ui::LocalTime now = shop_.clock.Now();
  {
    store::DataLock lock(shop_.dataMutex);
    store::ConfigRecord& c = shop_.config;
    c.counters[store::counter::kShutdownMinute] = now.minute;
    c.counters[store::counter::kShutdownMinute + 1] = now.hour;
    c.counters[store::counter::kShutdownMinute + 2] = now.day;
    c.counters[store::counter::kShutdownMinute + 3] = now.month;
    c.counters[store::counter::kShutdownMinute + 4] = now.year;
    if (!store::SaveConfig(lock, shop_)) {
      lock.Release();
      shop_.ui.Message("Unable to create KV.CFG at end of WinMaim", kProblem);
      lock.Retake();
    }
    store::SaveStoreHeading(shop_);
    const std::string entry =
        store::LogHead(now) + "  Switched off.\r\n" + store::OperatorLine(shop_);
    if (!store::AppendLog(lock, shop_, entry)) {
      lock.Release();
      shop_.ui.Message("Unable to open bun4.dat at end of WinMain.", kProblem);
    }
  }
}

}  // namespace kv::shell
