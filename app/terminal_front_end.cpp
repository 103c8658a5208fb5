/*
 * Settles which main PC a terminal works for, then builds and runs its front end. ChooseServer
 * turns the command line or the stored settings into an address or a message saying why there is
 * none. RunTerminal takes the address, puts the shop, the remote records, the session and the
 * window together on its own stack, and starts the logon from inside the event loop. The address
 * is stored only after a logon loop that succeeded, so a mistyped one does not replace the one
 * remembered. The objects refer to each other by reference, which makes their order of declaration
 * matter.
 */
#include "terminal_front_end.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "front_end.h"
#include "main_window.h"
#include "net/service_registration.h"
#include "panel_widget.h"
#include "printing/till.h"
#include "qt_printing.h"
#include "qt_text.h"
#include "qt_ui.h"
#include "shell/desktop.h"
#include "shell/message_panel.h"
#include "shell/terminal_session.h"
#include "ui/clock.h"

namespace kv::app {

namespace {

constexpr const char* kServerKey = "server";
constexpr const char* kLocalKey = "local";
constexpr const char* kPrinterGroup = "printer";

// The directory is made absolute before it is stored, so that a relative --local still finds the
// same shop when the next start has another working directory.
std::optional<net::ServerAddress> LocalAddress(const QString& dir, std::string& problem) {
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(PathFromQt(dir), ec);
  if (dir.isEmpty() || ec || !std::filesystem::is_directory(path, ec)) {
    problem = "kavendo-terminal: " + FromQt(dir) + " is not a directory";
    return std::nullopt;
  }
  net::ServerAddress a;
  a.localSocket = path / net::kLocalSocketName;
  return a;
}

std::optional<net::ServerAddress> TcpAddress(const QString& text, std::string& problem) {
  auto a = net::ParseServerAddress(FromQt(text));
  if (!a) problem = "kavendo-terminal: --server takes HOST[:PORT], not \"" + FromQt(text) + "\"";
  return a;
}

// The directory the fetched photographs go to: the member forms look for them in the shop's
// data directory, which at a terminal is this cache.
std::filesystem::path PictureCache() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (base.isEmpty()) base = QDir::tempPath();
  const std::filesystem::path dir = PathFromQt(base) / "kavendo-terminal";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

// How the terminal is named in the main PC's log ("Client: ...").
std::string ClientText() {
  const std::string host = FromQt(QSysInfo::machineHostName());
  return host.empty() ? std::string("Terminal") : "Terminal " + host;
}

}  // namespace

// An option on the command line wins over the settings, and the settings are read only when both
// options are empty. Whenever `address` is empty on return, `problem` holds a text to show.
ServerChoice ChooseServer(const QString& server, const QString& local, const QSettings& settings) {
  ServerChoice c;
  if (!server.isEmpty() && !local.isEmpty()) {
    c.problem = "kavendo-terminal: give --server or --local, not both";
  } else if (!server.isEmpty()) {
    c.address = TcpAddress(server, c.problem);
  } else if (!local.isEmpty()) {
    c.address = LocalAddress(local, c.problem);
  } else if (settings.contains(kServerKey)) {
    c.address = TcpAddress(settings.value(kServerKey).toString(), c.problem);
  } else if (settings.contains(kLocalKey)) {
    c.address = LocalAddress(settings.value(kLocalKey).toString(), c.problem);
  } else {
    c.problem =
        "kavendo-terminal: no main PC is set. Start it once with --server HOST[:PORT] (the main "
        "PC's address; port 4270 when none is given) or --local DIR (the shop's data directory "
        "on this machine); the choice is remembered for the next start.";
  }
  if (!c.address && c.problem.empty()) c.problem = "kavendo-terminal: no main PC";
  return c;
}

// The key of the other kind is removed because ChooseServer looks at the server key first: one
// left behind would hide a local directory stored later.
void RememberServer(const net::ServerAddress& address, QSettings& settings) {
  if (address.localSocket.empty()) {
    settings.remove(kLocalKey);
    settings.setValue(kServerKey, ToQt(address.Text()));
  } else {
    settings.remove(kServerKey);
    // Takes off the socket name that LocalAddress appended, so the setting holds the directory
    // that LocalAddress expects at the next start.
    settings.setValue(kLocalKey, PathToQt(address.localSocket.parent_path()));
  }
  settings.sync();
}

// Keys come back with their group in front, so the eight characters of "printer/" are cut off:
// "printer/x" is returned under the name "x".
shell::TerminalPrinter LoadTerminalPrinter(const QSettings& settings) {
  shell::TerminalPrinter p;
  const QString prefix = QString(kPrinterGroup) + "/";
  for (const QString& key : settings.allKeys())
    if (key.startsWith(prefix))
      p[FromQt(key.mid(prefix.size()))] = FromQt(settings.value(key).toString());
  return p;
}

// Writes only the names in `printer`; other names already stored in the group keep their values.
void SaveTerminalPrinter(const shell::TerminalPrinter& printer, QSettings& settings) {
  settings.beginGroup(kPrinterGroup);
  for (const auto& [name, value] : printer) settings.setValue(ToQt(name), ToQt(value));
  settings.endGroup();
  settings.sync();
}

int RunTerminal(const net::ServerAddress& address, QSettings& settings) {
  QtUi ui;
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  if (!shell::CheckDesktopWidth(ui, desktop.width())) return 0;

  ui::SystemClock clock;
  QtPrinting printing;
  printing::PosixTillPort till;
  // One directory serves both as the shop's data directory and as the place given to the remote
  // records, so both must get the same path.
  const std::filesystem::path cache = PictureCache();
  store::Shop shop(cache, ui, clock, printing, &till);
  ui.SetDataMutex(&shop.dataMutex);
  net::RemoteRecords records(shop, address, ClientText(), cache);

  shell::MessagePanel panel;
  ui.SetPanelSink([&panel](const std::string& line) { panel.Add(line); });
  // The session is made first, so that the window is built with its commands; its hooks reach
  // the window once the window is there.
  MainWindow* shown = nullptr;
  // The hooks hold `shown` by reference and test it at each call: before the window exists they do
  // nothing, and from its assignment on they act on it.
  shell::FrontEndHooks hooks;
  hooks.setTitle = [&shown](const std::string& title) {
    if (shown) shown->setWindowTitle(ToQt(title));
  };
  hooks.refreshMenus = [&shown] {
    if (shown) shown->RefreshMenus();
  };
  hooks.requestExit = [] {
    // Queued, so the command that asked for the exit returns to the event loop before the loop
    // ends.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  };
  hooks.openHelp = [] {
    const std::filesystem::path page = InstalledHelpPage();
    if (!page.empty()) QDesktopServices::openUrl(QUrl::fromLocalFile(PathToQt(page)));
  };
  hooks.repaintPanel = [&shown] {
    if (shown) shown->panel()->update();
  };
  shell::TerminalSession session(
      shop, records, hooks, LoadTerminalPrinter(settings),
      [&settings](const shell::TerminalPrinter& p) { SaveTerminalPrinter(p, settings); });

  // Declared after the session and so destroyed before it, which keeps the session alive for the
  // callbacks and the focus pointer the window is given.
  MainWindow window(shop, panel, [&session](int command) { return session.Offers(command); });
  shown = &window;
  ui.SetWindow(&window);
  // `ui` outlives the window, so the sink holds a guarded pointer that turns null when the window
  // is destroyed.
  ui.SetPictureSink([w = QPointer<MainWindow>(&window)](const QImage& picture) {
    if (w) w->ShowPicture(picture);
  });
  printing.SetWindow(&window);
  window.SetRun([&session](int command) { session.Run(command); });
  window.SetFocusCell(&session.bigButtonFocus);

  shell::PanelAddLine(shop, "Terminal of the main PC at " + address.Text());
  shell::PanelAddLine(shop, "    ");

  // Fires once the event loop below is running, so the logon's dialogs open over a window already
  // shown. Capturing locals by reference is sound because exec() returns before they go out of
  // scope.
  QTimer::singleShot(0, &window, [&] {
    const shell::WindowPlace place = shell::MainWindowPosition(desktop.width(), desktop.height());
    window.resize(place.width, place.height);
    // The place is worked out from the screen's size alone, so the screen's origin is added: on a
    // screen starting at x = 1920, a place of 10 becomes 1930.
    window.move(desktop.x() + place.x, desktop.y() + place.y);
    window.show();
    window.activateWindow();
    window.counterArea()->setFocus();
    if (session.LogonLoop()) RememberServer(address, settings);
  });
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(&window, &QObject::destroyed, qApp, &QCoreApplication::quit);
  window.setAttribute(Qt::WA_QuitOnClose, true);
  QObject::connect(qApp, &QApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
  QApplication::exec();
  // Takes the window off the screen before the session, the records and the shop are destroyed.
  window.hide();
  return 0;
}

}  // namespace kv::app
