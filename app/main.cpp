// kavendo [--data DIR]: the counter program on a data directory (the current one by default).
#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "front_end.h"
#include "net/rpc/client.h"
#include "net/service_registration.h"
#include "qt_text.h"
#include "startup_probe.h"

namespace {

struct CommandLine {
  CommandLine() {
    parser.setApplicationDescription("Kavendo SC: the counter and back office of a rental shop.");
    parser.addHelpOption();
    parser.addOption(data);
    parser.addOption(port);
    parser.addOption(listen);
    parser.addOption(allow);
  }

  // The data directory named (the current one by default), made absolute.
  std::filesystem::path DataPath() const {
    std::filesystem::path dir = parser.isSet(data) ? kv::app::PathFromQt(parser.value(data)) : ".";
    std::error_code ec;
    return std::filesystem::absolute(dir, ec);
  }

  QCommandLineParser parser;
  const QCommandLineOption data{"data", "The shop's data directory (default: the current one).",
                                "DIR"};
  const QCommandLineOption port{"tcp-port", "TCP port of the client-terminal service (loopback).",
                                "N"};
  const QCommandLineOption listen{
      "listen",
      "Address and port the client-terminal service listens on, in place of the loopback "
      "address (repeatable; another machine's terminals need it, with --allow).",
      "ADDR:PORT"};
  const QCommandLineOption allow{
      "allow", "Client address or network allowed to call the service (repeatable).", "ADDR"};
};

}  // namespace

int main(int argc, char** argv) {
  // The data directory is held, and its indexes read, while Qt starts. Help and bad arguments
  // are left to the full parse below.
  kv::app::StartupMark("main");
  std::optional<kv::app::EarlyStart> early;
  {
    CommandLine line;
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    std::error_code ec;
    if (line.parser.parse(arguments) && !line.parser.isSet("help") &&
        std::filesystem::is_directory(line.DataPath(), ec))
      early.emplace(line.DataPath());
  }

  kv::app::StartupMark("preload started");
  QApplication app(argc, argv);
  kv::app::StartupMark("QApplication made");
  // Money is written and read with a decimal point whatever the desktop's language; dates keep
  // the system locale's names.
  std::setlocale(LC_NUMERIC, "C");
  kv::app::SetApplicationIdentity();
  CommandLine line;
  line.parser.process(app);
  kv::net::ServiceSettings service;
  if (line.parser.isSet(line.port)) {
    bool ok = false;
    const uint p = line.parser.value(line.port).toUInt(&ok);
    if (!ok || p == 0 || p > 65535) {
      std::fprintf(stderr, "kavendo: --tcp-port takes 1..65535\n");
      return 1;
    }
    service.tcp.front().port = static_cast<std::uint16_t>(p);
  }
  if (line.parser.isSet(line.listen)) {
    service.tcp.clear();
    for (const QString& l : line.parser.values(line.listen)) {
      auto hp = kv::net::rpc::ParseHostPort(kv::app::FromQt(l));
      if (!hp) {
        std::fprintf(stderr, "kavendo: --listen takes ADDR:PORT\n");
        return 1;
      }
      service.tcp.push_back({hp->first, hp->second});
    }
  }
  for (const QString& a : line.parser.values(line.allow))
    service.allow.push_back(kv::app::FromQt(a));
  const std::filesystem::path dir = line.DataPath();
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "kavendo: %s is not a directory\n", dir.string().c_str());
    return 1;
  }
  return kv::app::RunKavendo(dir, service, early ? &*early : nullptr);
}
