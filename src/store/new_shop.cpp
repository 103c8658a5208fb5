#include "store/new_shop.h"

#include <cstring>
#include <vector>

#include "store/config.h"
#include "store/data_file.h"
#include "store/film_record.h"
#include "store/member_record.h"
#include "store/record_files.h"
#include "store/reservation_book.h"
#include "store/stock_record.h"

namespace kv::store {

namespace {

// The settings an installation supplies; everything else starts at zero and is completed at
// the first start.
ConfigRecord InstallationConfig() {
  ConfigRecord c;
  std::memset(&c, 0, sizeof c);
  c.returnDeadline = "20:00";
  static const char* codes[] = {"ACT", "COM", "DRA", "HOR", "SCI", "FAM", "THR", "MUS", "DOC",
                                "GAM", "KID", "ANI", "WAR", "WES", "ROM", "CRI", "FOR", "OTH"};
  for (int k = 1; k <= 18; ++k) c.SetCategoryCode(k, codes[k - 1]);
  static const int prices[] = {350, 300, 250, 200, 150, 100, 100, 100};
  for (int b = 1; b <= 8; ++b) {
    c.SetBandPrice(b, prices[b - 1]);
    c.SetBandOverdue(b, prices[b - 1]);
  }
  c.dayReturnPrice = 150;
  c.Setting(setting::kTillRepeat) = 1;
  c.receiptFooter = "Thank you for your custom";
  return c;
}

template <typename Record>
bool WriteOneDeletedSlot(const std::filesystem::path& dir, std::string_view name,
                         const Record& deleted) {
  if (FileExists(dir, name)) return true;
  return WriteWholeFile(dir, name, &deleted, sizeof deleted);
}

}  // namespace

bool CreateNewShop(const std::filesystem::path& dir) {
  FilmRecord film = NewFilmRecord();
  film.number = -1;
  MemberRecord member = NewMemberRecord();
  member.number = -1;
  member.lastName.Clear();
  StockRecord stock;
  std::memset(&stock, 0, sizeof stock);
  stock.number = -1;
  bool ok = WriteOneDeletedSlot(dir, kFilmFile, film);
  ok = WriteOneDeletedSlot(dir, kMemberFile, member) && ok;
  ok = WriteOneDeletedSlot(dir, kStockFile, stock) && ok;
  if (!FileExists(dir, kConfigFile)) {
    const ConfigRecord config = InstallationConfig();
    ok = WriteWholeFile(dir, kConfigFile, &config, sizeof config) && ok;
  }
  if (!FileExists(dir, kHeadingFile)) {
    const StoreHeading heading = PlaceholderHeading();
    ok = WriteWholeFile(dir, kHeadingFile, &heading, sizeof heading) && ok;
  }
  if (!FileExists(dir, kReservationFile)) {
    std::vector<ReservationBook> books;
    for (int i = 0; i < kReservationBooks; ++i) books.push_back(EmptyReservationBook(i));
    ok = WriteWholeFile(dir, kReservationFile, books.data(), books.size() * sizeof books[0]) && ok;
  }
  return ok;
}

}  // namespace kv::store
