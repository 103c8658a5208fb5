// Opens a shop headless and prints what it loaded: the index counts and the day's figures.
#include <cstdio>
#include <iostream>
#include <string>

#include "store/opendata.h"
#include "store/shop.h"
#include "ui/printing.h"
#include "ui/ui.h"

namespace {

// Answers on the terminal: messages are printed, questions take the default.
class ConsoleUi : public kv::ui::Ui {
 public:
  void Message(std::string_view text, std::string_view caption) override {
    std::cerr << caption << ": " << text << "\n";
  }
  kv::ui::Answer Ask(std::string_view text, std::string_view caption,
                     kv::ui::Buttons) override {
    std::cerr << caption << ": " << text << " -> OK\n";
    return kv::ui::Answer::Ok;
  }
  std::optional<std::string> Prompt(std::string_view, std::string_view,
                                    kv::ui::PromptKind) override {
    return std::nullopt;
  }
  std::optional<kv::ui::NameAnswer> NamePrompt(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  std::optional<int> Select(std::string_view, const std::vector<std::string>&, int) override {
    return std::nullopt;
  }
  std::string Run(kv::ui::Form&) override { return {}; }
  void Beep() override {}
  void Panel(std::string_view line) override { std::cout << line << "\n"; }
  void Busy(bool) override {}
};

class NoPrinting : public kv::ui::Printing {
 public:
  std::optional<kv::ui::PrintSetup> PrintDialog() override { return std::nullopt; }
  std::vector<std::string> Printers() override { return {}; }
  std::string DefaultPrinter() override { return {}; }
  std::unique_ptr<kv::ui::PrintDocument> Open(const kv::ui::PrintSetup&, const std::string&,
                                              bool) override {
    return nullptr;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kavendo-open DATA-DIRECTORY\n";
    return 2;
  }
  ConsoleUi ui;
  kv::ui::SystemClock clock;
  NoPrinting printing;
  kv::store::Shop shop(argv[1], ui, clock, printing);
  if (!kv::store::Opendata(shop)) return 1;
  const auto& c = shop.config;
  std::printf("Shop: %s\n", std::string(shop.heading.SiteName()).c_str());
  std::printf("Film records: %lld (%lld deleted)  Films on the system: %lld\n",
              static_cast<long long>(shop.films.slotCount),
              static_cast<long long>(shop.films.deletedCount),
              static_cast<long long>(shop.films.liveCount));
  std::printf("Member records: %lld (%lld deleted)  Members on the system: %lld\n",
              static_cast<long long>(shop.members.slotCount),
              static_cast<long long>(shop.members.deletedCount),
              static_cast<long long>(shop.members.liveCount));
  std::printf("Stock records: %lld (%lld deleted)\n", static_cast<long long>(shop.stock.slotCount),
              static_cast<long long>(shop.stock.deletedCount));
  std::printf("Takings today: %.2f  Last day: %.2f\n", static_cast<double>(c.takingsToday.Get()),
              static_cast<double>(c.takingsLastDay.Get()));
  std::printf("Rentals today: %lld  Returns today: %lld\n",
              static_cast<long long>(c.rentalsLog[0].Get()),
              static_cast<long long>(c.returnsLog[0].Get()));
  std::printf("Yesterday: rentals %lld  returns %lld\n",
              static_cast<long long>(c.Setting(kv::store::setting::kRentalsLastDay)),
              static_cast<long long>(c.Setting(kv::store::setting::kReturnsLastDay)));
  return 0;
}
