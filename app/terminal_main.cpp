// kavendo-terminal [--server HOST[:PORT] | --local DIR]: a counter terminal of the shop's main PC.
#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>
#include <clocale>
#include <cstdio>

#include "front_end.h"
#include "qt_ui.h"
#include "terminal_front_end.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Money is written and read with a decimal point whatever the desktop's language.
  std::setlocale(LC_NUMERIC, "C");
  kv::app::SetApplicationIdentity();

  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Kavendo SC terminal: the counter at another PC of the shop, over the main PC's records. "
      "The main PC chosen is remembered for the next start.");
  parser.addHelpOption();
  const QCommandLineOption server{
      "server", "The main PC's address (the port is 4270 when none is given).", "HOST[:PORT]"};
  const QCommandLineOption local{
      "local", "The shop's data directory on this machine (its local socket).", "DIR"};
  parser.addOption(server);
  parser.addOption(local);
  parser.process(app);

  QSettings settings("kavendo", "terminal");
  const kv::app::ServerChoice choice =
      kv::app::ChooseServer(parser.value(server), parser.value(local), settings);
  if (!choice.address) {
    std::fprintf(stderr, "%s\n", choice.problem.c_str());
    // Started from a menu there is no terminal to read it on.
    kv::app::QtUi ui;
    ui.Message(choice.problem, "Kavendo SC terminal");
    return 2;
  }
  return kv::app::RunTerminal(*choice.address, settings);
}
