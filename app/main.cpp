// kavendo [--data DIR]: the counter program on a data directory (the current one by default).
#include <QApplication>
#include <QCommandLineParser>
#include <clocale>
#include <cstdio>
#include <filesystem>

#include "front_end.h"
#include "net/service_registration.h"
#include "qt_text.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Money is written and read with a decimal point whatever the desktop's language; dates keep
  // the system locale's names.
  std::setlocale(LC_NUMERIC, "C");
  kv::app::SetApplicationIdentity();
  QCommandLineParser parser;
  parser.setApplicationDescription("Kavendo SC: the counter and back office of a rental shop.");
  parser.addHelpOption();
  const QCommandLineOption data("data", "The shop's data directory (default: the current one).",
                                "DIR");
  parser.addOption(data);
  const QCommandLineOption port("tcp-port", "TCP port of the client-terminal service (loopback).",
                                "N");
  parser.addOption(port);
  const QCommandLineOption allow(
      "allow", "Client address or network allowed to call the service (repeatable).", "ADDR");
  parser.addOption(allow);
  parser.process(app);
  kv::net::ServiceSettings service;
  if (parser.isSet(port)) {
    bool ok = false;
    const uint p = parser.value(port).toUInt(&ok);
    if (!ok || p == 0 || p > 65535) {
      std::fprintf(stderr, "kavendo: --tcp-port takes 1..65535\n");
      return 1;
    }
    service.tcp.front().port = static_cast<std::uint16_t>(p);
  }
  for (const QString& a : parser.values(allow)) service.allow.push_back(kv::app::FromQt(a));
  std::filesystem::path dir = parser.isSet(data) ? kv::app::FromQt(parser.value(data)) : ".";
  std::error_code ec;
  dir = std::filesystem::absolute(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "kavendo: %s is not a directory\n", dir.string().c_str());
    return 1;
  }
  return kv::app::RunKavendo(dir, service);
}
