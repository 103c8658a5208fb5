#include "startup_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "store/opendata.h"
#include "store/shop.h"
#include "ui/printing.h"
#include "ui/ui.h"

namespace kv::app {

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point programStart = Clock::now();
double spentOnProbe = 0;  // the probe's own Opendata runs, not part of the start-up

// Answers nothing and shows nothing: the probe's own shop must not touch the screen.
class SilentUi final : public ui::Ui {
 public:
  void Message(std::string_view, std::string_view) override {}
  ui::Answer Ask(std::string_view, std::string_view, ui::Buttons) override {
    return ui::Answer::Ok;
  }
  std::optional<std::string> Prompt(std::string_view, std::string_view, ui::PromptKind) override {
    return std::nullopt;
  }
  std::optional<ui::NameAnswer> NamePrompt(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<int> Select(std::string_view, const std::vector<std::string>&, int) override {
    return std::nullopt;
  }
  std::string Run(ui::Form&) override { return {}; }
  void Beep() override {}
  void Panel(std::string_view) override {}
  void Busy(bool) override {}
};

class NoPrinting final : public ui::Printing {
 public:
  std::optional<ui::PrintSetup> PrintDialog() override { return std::nullopt; }
  std::vector<std::string> Printers() override { return {}; }
  std::string DefaultPrinter() override { return {}; }
  std::unique_ptr<ui::PrintDocument> Open(const ui::PrintSetup&, const std::string&,
                                          bool) override {
    return nullptr;
  }
};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

void MarkProgramStart() { programStart = Clock::now(); }

bool StartupProbeEnabled() {
  const char* v = std::getenv("KAVENDO_STARTUP_PROBE");
  return v && *v && *v != '0';
}

double TimeOpendataAlone(const std::filesystem::path& dataDir) {
  const auto begin = Clock::now();
  double last = 0;
  for (int run = 0; run < 2; ++run) {
    SilentUi ui;
    ui::SystemClock clock;
    NoPrinting printing;
    store::Shop shop(dataDir, ui, clock, printing);
    const auto t0 = Clock::now();
    store::Opendata(shop);
    last = Milliseconds(Clock::now() - t0);
  }
  spentOnProbe += Milliseconds(Clock::now() - begin);
  return last;
}

void EndStartupProbe(double opendataMs) {
  const double startup = Milliseconds(Clock::now() - programStart) - spentOnProbe;
  std::printf("start to logon dialog: %.1f ms (splash wait excluded)\n", startup);
  std::printf("Opendata alone:        %.1f ms\n", opendataMs);
  std::printf("ratio:                 %.2f (target at most 1.5)\n",
              opendataMs > 0 ? startup / opendataMs : 0.0);
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace kv::app
