// kavendo [--data DIR]: the counter program on a data directory (the current one by default).
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <filesystem>

#include "front_end.h"
#include "qt_text.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("kavendo");
  QApplication::setApplicationDisplayName("Kavendo SC");
  QCommandLineParser parser;
  parser.setApplicationDescription("Kavendo SC: the counter and back office of a rental shop.");
  parser.addHelpOption();
  const QCommandLineOption data("data", "The shop's data directory (default: the current one).",
                                "DIR");
  parser.addOption(data);
  parser.process(app);
  std::filesystem::path dir = parser.isSet(data) ? kv::app::FromQt(parser.value(data)) : ".";
  std::error_code ec;
  dir = std::filesystem::absolute(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) {
    std::fprintf(stderr, "kavendo: %s is not a directory\n", dir.string().c_str());
    return 1;
  }
  return kv::app::RunKavendo(dir);
}
