/*
 * Builds a shop in a temporary directory of its own, opens it and reads its files back. A test
 * fills the record lists and the config, then Open writes them to disk and starts a Shop on them,
 * while OpenAsIs starts one on whatever the directory holds. The Read methods go to the files
 * directly, past the running shop, so they show what is on disk and not what is in memory. The
 * directory goes when the TempShop does.
 */
#include "support/temp_shop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "store/opendata.h"
#include "store/overlay_file_system.h"
#include "store/reservation_book.h"

namespace kv::test {

using namespace kv::store;

FilmRecord Film(ItemNumber number, std::string_view title, int band) {
  // Fields not set here keep what NewFilmRecord gives them.
  FilmRecord f = NewFilmRecord();
  f.number = number;
  f.title = title;
  f.category = "ACT";
  f.format = "VHS";
  f.chargeBand = band;
  f.datePurchased = "01/01/2026";
  return f;
}

MemberRecord Member(MemberNumber number, std::string_view lastName, std::string_view firstName) {
  MemberRecord m = NewMemberRecord();
  m.number = number;
  m.lastName = lastName;
  m.firstName = firstName;
  m.joinDate = "01/01/2026";
  return m;
}

// Takes the member by value and returns the changed copy, so calls can be nested to put several
// loans in different slots. The slot must lie within the onLoan arrays.
MemberRecord WithLoan(MemberRecord m, int slot, std::int64_t item, std::string_view rented,
                      std::string_view due) {
  m.transactionOpen = 1;
  m.onLoan[slot] = item;
  m.onLoanRented[slot] = rented;
  m.onLoanDue[slot] = due;
  return m;
}

StockRecord Stock(std::int64_t number, std::string_view description, float price) {
  StockRecord s;
  // Fields not set below are zero.
  std::memset(&s, 0, sizeof s);
  s.number = number;
  s.description = description;
  s.quantity = 10;
  s.salePrice = price;
  s.costPrice = price / 2;
  return s;
}

FilmRecord DeletedFilm() {
  return DeletedFilmRecord();
}
MemberRecord DeletedMember() {
  return DeletedMemberRecord();
}
StockRecord DeletedStock() {
  return DeletedStockRecord();
}

TempShop::TempShop() {
  std::random_device rd;
  // The process id and a random number keep tests that run side by side out of each other's
  // directories.
  dir_ = std::filesystem::temp_directory_path() /
         ("kvshop-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
  std::memset(&config, 0, sizeof config);
  // The dates are taken from the clock once, here; a test that sets the clock later must change
  // the config itself if the two are to agree.
  const auto now = clock.Now();
  config.lastUseDay = now.day;
  config.counters[2] = now.day;
  config.counters[3] = now.month;
  config.counters[4] = now.year;
  config.returnDeadline = "20:00";
}

TempShop::~TempShop() {
  // The pointer leads into the shop, so it is cleared before the shop goes. The shop in turn goes
  // before its files are removed.
  ui.dataMutex = nullptr;
  shop_.reset();
  std::error_code ec;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

namespace {

template <typename Record>
void WriteRecords(const std::filesystem::path& path, const std::vector<Record>& records,
                  const Record& deleted) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // An empty list still gives a file of one record, a deleted one, rather than a file of no bytes.
  if (records.empty()) {
    out.write(reinterpret_cast<const char*>(&deleted), sizeof deleted);
  } else {
    for (const auto& r : records) out.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
}

}  // namespace

void TempShop::Write() {
  // Files written afresh are the shop: no journal of an earlier run is replayed over them.
  std::filesystem::remove(dir_ / "journal.dat");
  WriteRecords(dir_ / "film.dat", films, DeletedFilm());
  WriteRecords(dir_ / "member.dat", members, DeletedMember());
  WriteRecords(dir_ / "mans.dat", stock, DeletedStock());
  {
    std::ofstream out(dir_ / "kv.cfg", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&config), sizeof config);
  }
  // An existing reservation file is left alone, so reservations outlast a second Write, while
  // films, members, stock and config are replaced from the lists.
  if (!std::filesystem::exists(dir_ / "resn.dat")) {
    std::ofstream out(dir_ / "resn.dat", std::ios::binary);
    for (int i = 0; i < kReservationBooks; ++i) {
      ReservationBook b = EmptyReservationBook(i);
      out.write(reinterpret_cast<const char*>(&b), sizeof b);
    }
  }
}

// Starts from the lists again, undoing what an earlier shop wrote to those files. To keep its
// changes, use OpenAsIs.
bool TempShop::Open() {
  Write();
  return OpenAsIs();
}

bool TempShop::OpenAsIs() {
  // Cleared first, since it may point into the shop about to be replaced.
  ui.dataMutex = nullptr;
  shop_ = std::make_unique<Shop>(dir_, ui, clock, printing, nullptr,
                                 files ? *files : store::PosixFiles());
  // Set before Opendata, so that questions asked during the opening are checked against the lock
  // too.
  ui.dataMutex = &shop_->dataMutex;
  shop_->preload = preload;
  return Opendata(*shop_);
}

// Slots count from 0, and slot n starts at n times the record size. A slot past the end of the
// file fails the test.
FilmRecord TempShop::ReadFilm(std::int64_t slot) const {
  FilmRecord f{};
  std::ifstream in(dir_ / "film.dat", std::ios::binary);
  in.seekg(slot * static_cast<std::int64_t>(sizeof f));
  in.read(reinterpret_cast<char*>(&f), sizeof f);
  EXPECT_TRUE(in.good()) << "film slot " << slot;
  return f;
}

MemberRecord TempShop::ReadMember(std::int64_t slot) const {
  MemberRecord m{};
  std::ifstream in(dir_ / "member.dat", std::ios::binary);
  in.seekg(slot * static_cast<std::int64_t>(sizeof m));
  in.read(reinterpret_cast<char*>(&m), sizeof m);
  EXPECT_TRUE(in.good()) << "member slot " << slot;
  return m;
}

ConfigRecord TempShop::ReadConfig() const {
  ConfigRecord c{};
  std::ifstream in(dir_ / "kv.cfg", std::ios::binary);
  in.read(reinterpret_cast<char*>(&c), sizeof c);
  return c;
}

// Opens a second shop on the same directory, through an overlay file system, and returns the
// config it comes up with. Messages are accepted as they come, but a question fails the test, as
// none is scripted.
store::ConfigRecord TempShop::ConfigAfterRestart() {
  store::OverlayFileSystem overlay(files ? *files : store::PosixFiles());
  ScriptedUi quiet;
  quiet.TakeAnyMessage();
  RecordingPrinting paper;
  store::Shop restarted(dir_, quiet, clock, paper, nullptr, overlay);
  EXPECT_TRUE(store::Opendata(restarted));
  // Held while the config is copied for the return, and released before the shop is destroyed,
  // being declared after it.
  store::DataLock lock(restarted.dataMutex);
  return restarted.config;
}

// A file that does not exist reads as an empty string.
std::string TempShop::ReadFile(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole file. Follow it with OpenAsIs when the file is one that Write makes afresh,
// or Open will overwrite it.
void TempShop::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace kv::test
