/*
 * Fills a data directory with the six files a shop starts from. The configuration is built in
 * memory by one function; the other makes the deleted records, the heading and the empty books,
 * and passes each to a shared write step as raw bytes. That step applies the keep-or-replace
 * choice file by file and remembers failure, so one file that cannot be written does not stop the
 * rest from being tried.
 */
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

ConfigRecord InstallationConfig() {
  ConfigRecord c;
  // The whole record is later written out byte for byte, so whatever is not set below must be zero
  // rather than stray memory.
  std::memset(&c, 0, sizeof c);
  c.returnDeadline = "20:00";
  for (int code = 1; code <= 18; ++code)
    c.SetCategoryCode(code, kInstallationCategoryCodes[static_cast<std::size_t>(code - 1)]);
  // Bands 1-8: new releases cost most and go out for a night; older titles for a week.
  const int prices[] = {350, 300, 250, 200, 150, 100, 400, 500};
  const int overdue[] = {150, 150, 100, 100, 75, 50, 200, 250};
  // Held as one less than the days: band 4, a week, has 6.
  const int daysLessOne[] = {0, 1, 2, 6, 6, 6, 0, 2};
  for (int b = 1; b <= 8; ++b) {
    c.SetBandPrice(b, prices[b - 1]);
    c.SetBandOverdue(b, overdue[b - 1]);
    c.SetBandDays(b, daysLessOne[b - 1]);
  }
  c.bandDays[0] = 1;
  c.SetBandPrice(9, 299);  // the day-return price
  // One entry for each of bands 10 to 18, used as both price and overdue rate: band 18 gets 99 for
  // both.
  const int upperPrices[] = {150, 200, 125, 100, 150, 200, 150, 200, 99};
  for (int b = 10; b <= 18; ++b) {
    c.SetBandPrice(b, upperPrices[b - 10]);
    c.SetBandOverdue(b, upperPrices[b - 10]);
    c.SetBandDays(b, b <= 13 ? 1 : 6);
  }
  c.filmFormat = "DVD";
  c.gameFormat = "GAME";
  c.receiptFooter =
      "Thank you for your custom. Please return items by 8pm on the due date; late returns are "
      "charged per day.";
  // One below the first number: games begin at 50001, so 50000 is held.
  c.FilmStart() = kInstallationFirstFilm - 1;
  c.GameStart() = kInstallationFirstGame - 1;
  c.MemberStart() = kInstallationFirstMember - 1;
  c.DefaultRentalDays() = 1;
  c.Setting(setting::kTillRepeat) = 1;
  c.Setting(setting::kTillOpenCharacter) = 7;
  c.tax1Description = "VAT";
  c.tax2Description = "TAX 2";
  c.photoCardText = "MEMBER CARD - PLEASE PRESENT WHEN RENTING";
  c.Option(option::kBarcodeOriginX) = 3600;
  c.Option(option::kBarcodeOriginY) = 400;
  ApplyStartDefaults(c);
  return c;
}

bool CreateNewShop(const std::filesystem::path& dir, ExistingFiles existing,
                   std::string* failedFile) {
  bool ok = true;
  auto write = [&](std::string_view name, const void* data, std::size_t size) {
    if (existing == ExistingFiles::Keep && FileExists(dir, name)) return;
    if (WriteWholeFile(dir, name, data, size)) return;
    // Tested before `ok` is cleared, so a later failure cannot overwrite the first name.
    if (ok && failedFile) *failedFile = std::string(name);
    ok = false;
  };
  // An empty file is refused at start, so each record file holds one deleted slot.
  const FilmRecord film = DeletedFilmRecord();
  const MemberRecord member = DeletedMemberRecord();
  const StockRecord stock = DeletedStockRecord();
  write(kFilmFile, &film, sizeof film);
  write(kMemberFile, &member, sizeof member);
  write(kStockFile, &stock, sizeof stock);
  const ConfigRecord config = InstallationConfig();
  write(kConfigFile, &config, sizeof config);
  const StoreHeading heading = PlaceholderHeading();
  write(kHeadingFile, &heading, sizeof heading);
  const std::vector<ReservationBook> books = EmptyReservationBooks();
  write(kReservationFile, books.data(), books.size() * sizeof(ReservationBook));
  return ok;
}

}  // namespace kv::store
