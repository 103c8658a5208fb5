// A shop in a temporary data directory, built from small record builders and opened with a
// FixedClock, a ScriptedUi and a RecordingPrinting.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "store/config_record.h"
#include "store/film_record.h"
#include "store/member_record.h"
#include "store/shop.h"
#include "store/stock_record.h"
#include "support/fixed_clock.h"
#include "support/recording_printing.h"
#include "support/scripted_ui.h"

namespace kv::test {

store::FilmRecord Film(store::ItemNumber number, std::string_view title, int band = 1);
store::MemberRecord Member(store::MemberNumber number, std::string_view lastName,
                           std::string_view firstName = "");
store::StockRecord Stock(std::int64_t number, std::string_view description, float price = 1.0f);
// `m` with `item` on loan in loan slot `slot`, rented and due back at the stamps given, and its
// transaction open.
store::MemberRecord WithLoan(store::MemberRecord m, int slot, std::int64_t item,
                             std::string_view rented, std::string_view due);
// A deleted slot of each kind.
store::FilmRecord DeletedFilm();
store::MemberRecord DeletedMember();
store::StockRecord DeletedStock();

class TempShop {
 public:
  TempShop();
  ~TempShop();

  // What the files will hold. Empty lists are written as one deleted slot, as a new shop has.
  std::vector<store::FilmRecord> films;
  std::vector<store::MemberRecord> members;
  std::vector<store::StockRecord> stock;
  // Starts as a configuration already used today (no rollover at open).
  store::ConfigRecord config{};

  FixedClock clock;
  ScriptedUi ui;
  RecordingPrinting printing;
  // The file system the shop is opened on; the real one when null.
  store::FileSystem* files = nullptr;
  // The index preload Opendata may take its indexes from; none when null.
  store::IndexPreload* preload = nullptr;

  const std::filesystem::path& dir() const { return dir_; }
  // Writes the data files (film.dat, member.dat, mans.dat, kv.cfg, resn.dat).
  void Write();
  // Write() then Opendata; the shop stays open for the test.
  bool Open();
  // Opendata on the files as they are now (no Write).
  bool OpenAsIs();
  store::Shop& shop() { return *shop_; }

  // Reading back from disk.
  store::FilmRecord ReadFilm(std::int64_t slot) const;
  store::MemberRecord ReadMember(std::int64_t slot) const;
  store::ConfigRecord ReadConfig() const;
  // The configuration a restart now would find: kv.cfg with the journal replayed over it, in
  // memory, so nothing on disk changes.
  store::ConfigRecord ConfigAfterRestart();
  std::string ReadFile(const std::string& name) const;
  void WriteFile(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path dir_;
  std::unique_ptr<store::Shop> shop_;
};

}  // namespace kv::test
