// Opens a shop headless and prints what it loaded: the index counts and the day's figures. It
// takes the data directory's lock as the counter and the server do. With --check it only verifies a
// directory (a backup copy) the way start-up opens it, writing nothing there.
#include <cstdio>
#include <iostream>
#include <string>

#include "shell/console_ui.h"
#include "shell/session.h"
#include "store/opendata.h"
#include "store/shop.h"
#include "store/shop_check.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--check") {
    kv::ui::SystemClock clock;
    if (auto problem = kv::store::CheckShopCopy(argv[2], clock)) {
      std::printf("%s failed verification: %s\n", argv[2], problem->c_str());
      return 1;
    }
    std::printf("%s verified\n", argv[2]);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << "usage: kavendo-open DATA-DIRECTORY\n"
                 "       kavendo-open --check DIRECTORY\n";
    return 2;
  }
  // Opening replays the journal and may roll the day over: never beside the counter or the
  // server writing the same files.
  kv::shell::DirectoryLock::Refusal refused{};
  const auto directoryLock = kv::shell::DirectoryLock::Acquire(argv[1], &refused);
  if (!directoryLock) {
    std::cerr << kv::shell::DirectoryLock::RefusalText(refused, argv[1]) << "\n";
    return 1;
  }
  kv::shell::ConsoleUi ui;
  kv::ui::SystemClock clock;
  kv::shell::NoPrinting printing;
  kv::store::Shop shop(argv[1], ui, clock, printing);
  if (!kv::store::Opendata(shop)) return 1;
  kv::store::DataLock lock(shop.dataMutex);
  const kv::store::ConfigRecord c = shop.config;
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
