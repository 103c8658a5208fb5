/*
 * Runs the counter program from taking the data-directory lock to the session's shutdown. The
 * shop, window and session are built on the stack in that order, and the hooks tie them together.
 * The data is opened before the splash shows; the splash timer then shows the main window, runs
 * the session's next steps, starts the client service and last the backup timer. The objects hold
 * pointers and references to one another, so the order of declaration is also a matter of
 * lifetime: later ones are destroyed first.
 */
#include "front_end.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <memory>
#include <optional>

#include "commands/command_table.h"
#include "main_window.h"
#include "panel_widget.h"
#include "pictures.h"
#include "printing/till.h"
#include "qt_printing.h"
#include "qt_text.h"
#include "qt_ui.h"
#include "shell/desktop.h"
#include "shell/message_panel.h"
#include "shell/session.h"
#include "shell/terminal_service.h"
#include "startup_probe.h"
#include "store/backup_schedule.h"
#include "ui/clock.h"
#include "ui/form.h"

namespace kv::app {

namespace {

constexpr int kSplashMilliseconds = 2000;

// The fixed size matches the 116 by 180 picture from SplashPicture, and the place is worked out
// from it: on a 1920 by 1080 screen at the origin the corner lands at 902, 450. Without a screen
// the position is left alone.
QLabel* MakeSplash() {
  auto* splash = new QLabel(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::Tool);
  splash->setObjectName("Splash");
  splash->setWindowTitle("Kavendo SC");
  splash->setPixmap(SplashPicture());
  splash->setFixedSize(116, 180);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->geometry();
    splash->move(desk.x() + (desk.width() - 116) / 2, desk.y() + (desk.height() - 180) / 2);
  }
  return splash;
}

}  // namespace

std::filesystem::path InstalledHelpPage() {
  const std::filesystem::path dir = PathFromQt(QCoreApplication::applicationDirPath());
  for (const auto& candidate :
       {dir / "help" / "index.html", dir / ".." / "share" / "kavendo" / "help" / "index.html"}) {
    // With the error_code overload a missing or unreadable path counts as no file instead of
    // throwing, so the next candidate is tried.
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

void SetApplicationIdentity() {
  QApplication::setApplicationName("kavendo");
}

EarlyStart::EarlyStart(std::filesystem::path dataDir) : dir(std::move(dataDir)) {
  lock = shell::DirectoryLock::Acquire(dir, &refused);
  if (lock) preload = std::make_unique<store::IndexPreload>(store::PosixFiles(), dir);
}

int RunKavendo(const std::filesystem::path& dataDir, const net::ServiceSettings& service,
               EarlyStart* early) {
  // A second copy on the same data directory does nothing and shows nothing; a directory that
  // cannot be written is said so.
  shell::DirectoryLock::Refusal refused{};
  std::optional<shell::DirectoryLock> lock;
  std::unique_ptr<store::IndexPreload> preload;
  // The directories are compared by spelling. On a match the lock leaves `early` and lives in this
  // function; the refusal reason comes along, since an empty lock still has to be explained.
  if (early && early->dir == dataDir) {
    refused = early->refused;
    lock = std::move(early->lock);
    preload = std::move(early->preload);
  } else {
    lock = shell::DirectoryLock::Acquire(dataDir, &refused);
  }
  if (!lock && refused == shell::DirectoryLock::Refusal::InUse) return 0;

  QtUi ui;
  if (!lock) {
    ui.Message(shell::DirectoryLock::RefusalText(refused, dataDir), "Fatal error");
    return 1;
  }
  const bool probe = StartupProbeEnabled();
  if (probe)
    ui.SetFormHook([](const ui::Form& form) {
      if (form.id == "KAVENDO LOGON") EndStartupProbe();
      return true;  // nobody answers the tip of the day while timing
    });
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  if (!shell::CheckDesktopWidth(ui, desktop.width())) return 0;

  ui::SystemClock clock;
  QtPrinting printing;
  printing::PosixTillPort till;
  store::Shop shop(dataDir, ui, clock, printing, &till);
  // The shop gets a bare pointer; `preload` is declared earlier and so outlives the shop.
  shop.preload = preload.get();
  ui.SetDataMutex(&shop.dataMutex);

  shell::MessagePanel panel;
  ui.SetPanelSink([&panel](const std::string& line) { panel.Add(line); });
  MainWindow window(shop, panel);
  StartupMark("main window made");
  ui.SetWindow(&window);
  // The ui outlives the window, so the sink holds a QPointer, which turns null when the window is
  // destroyed.
  ui.SetPictureSink([w = QPointer<MainWindow>(&window)](const QImage& picture) {
    if (w) w->ShowPicture(picture);
  });
  printing.SetWindow(&window);

  bool ended = false;
  shell::FrontEndHooks hooks;
  hooks.setTitle = [&window](const std::string& title) { window.setWindowTitle(ToQt(title)); };
  hooks.refreshMenus = [&window] { window.RefreshMenus(); };
  hooks.requestExit = [&ended] {
    ended = true;
    // Queued, so that quit runs from the event loop and not inside the caller; called directly
    // before exec() it would have no effect.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  };
  hooks.openHelp = [] {
    const std::filesystem::path page = InstalledHelpPage();
    if (!page.empty()) QDesktopServices::openUrl(QUrl::fromLocalFile(PathToQt(page)));
  };
  hooks.repaintPanel = [&window] { window.panel()->update(); };
  shell::Session session(shop, hooks);
  session.SetClientServiceFactory(shell::TerminalServiceFactory(service));
  window.SetRun([&session](int command) { session.Run(command); });
  window.SetFocusCell(&session.bigButtonFocus);

  shell::DisplayInfo display;
  display.bitsPerPixel = screen ? screen->depth() : 24;
  display.currencySymbol = FromQt(QLocale::system().currencySymbol());
  // The splash is made while the indexes may still be loading, and shown once the data is open.
  // A start that failed here ends at once, without saving: no splash, no logon on no data.
  std::unique_ptr<QLabel> madeSplash(MakeSplash());
  StartupMark("splash made");
  if (!session.OpenMainWindow(display)) return 0;
  StartupMark("data open");

  bool skipShutdown = false;
  // The scheduled backups are looked at once a minute from the logon on; a due one runs here,
  // between the clerk's commands (the lock is never held while a form waits).
  store::BackupSchedule backups;
  QTimer backupTimer;
  backupTimer.setInterval(60 * 1000);
  QObject::connect(&backupTimer, &QTimer::timeout, [&] { (void)backups.Tick(shop); });
  QLabel* splash = madeSplash.release();
  splash->show();
  StartupMark("splash shown");
  // The splash is the context object, so the callback is dropped if the splash goes first. With
  // the probe the delay is 0, but the steps still wait for exec().
  QTimer::singleShot(probe ? 0 : kSplashMilliseconds, splash, [&] {
    splash->close();
    splash->deleteLater();
    const shell::WindowPlace place = shell::MainWindowPosition(desktop.width(), desktop.height());
    window.resize(place.width, place.height);
    // The place is relative to the screen's corner: with the screen at x 1920 and a place at x
    // 100, the window goes to 2020.
    window.move(desktop.x() + place.x, desktop.y() + place.y);
    window.show();
    StartupMark("main window shown");
    window.activateWindow();
    window.counterArea()->setFocus();
    StartupMark("after the splash");
    session.AfterSplash();
    // The steps just run may have asked to exit; the service and the backup timer are then left
    // unstarted.
    if (ended || session.exitRequested()) return;
    if (!session.StartClientService()) {
      skipShutdown = true;  // the service said why; the program ends at once
      hooks.requestExit();
      return;
    }
    backupTimer.start();
  });
  // Closing the main window exits like "E&xit".
  QObject::connect(qApp, &QApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(&window, &QObject::destroyed, qApp, &QCoreApplication::quit);
  window.setAttribute(Qt::WA_QuitOnClose, true);
  QApplication::exec();

  window.hide();
  // Both a normal exit and a failed service start arrive here; the flag tells them apart, and a
  // failed start skips the session's shutdown.
  if (!skipShutdown) session.Shutdown();
  return 0;
}

}  // namespace kv::app
