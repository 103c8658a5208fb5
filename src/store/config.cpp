/*
 * Finds settings by band, category code or operator number where ConfigRecord splits them over
 * several arrays, and moves that record and the store heading between disk and the Shop. Numbers
 * out of range read as 0 or empty text, and writes to them do nothing. Loading kv.cfg also sets
 * the journal's base and saving it goes through the journal's checkpoint, while ADDRESS.VT is read
 * and written directly. The two default functions change just the record passed in, so their
 * values reach kv.cfg with a later save.
 */
#include "store/config.h"

#include <cstdio>
#include <cstring>

#include "store/data_file.h"
#include "store/record_files.h"

namespace kv::store {

// --- band lookups -------------------------------------------------------------------------

std::int64_t ConfigRecord::BandPrice(int band) const {
  if (band >= 1 && band <= 8) return rentalPrice[band - 1];
  if (band == 9) return dayReturnPrice;
  // Bands 10 to 18 lie in options[40] to options[48].
  if (band >= 10 && band <= 18) return options[30 + band];
  return 0;
}
void ConfigRecord::SetBandPrice(int band, std::int64_t pence) {
  auto v = static_cast<std::int32_t>(pence);
  if (band >= 1 && band <= 8) rentalPrice[band - 1] = v;
  if (band == 9) dayReturnPrice = v;
  if (band >= 10 && band <= 18) options[30 + band] = v;
}
std::int64_t ConfigRecord::BandOverdue(int band) const {
  // Bands 1 to 8 use settings64[21] to [28], and bands 10 to 18 use options[49] to [57]. Band 9
  // has no overdue charge and falls through to 0.
  if (band >= 1 && band <= 8) return settings64[20 + band];
  if (band >= 10 && band <= 18) return options[39 + band];
  return 0;
}
void ConfigRecord::SetBandOverdue(int band, std::int64_t pence) {
  if (band >= 1 && band <= 8) settings64[20 + band] = pence;
  if (band >= 10 && band <= 18) options[39 + band] = static_cast<std::int32_t>(pence);
}
std::int64_t ConfigRecord::BandDays(int band) const {
  // Indexed by the band itself, unlike rentalPrice, because byte 0 is the active flag. Bands 10 to
  // 18 use options[58] to [66].
  if (band >= 1 && band <= 8) return bandDays[band];
  if (band >= 10 && band <= 18) return options[48 + band];
  return 0;
}
void ConfigRecord::SetBandDays(int band, std::int64_t daysLessOne) {
  if (band >= 1 && band <= 8) bandDays[band] = static_cast<std::uint8_t>(daysLessOne);
  if (band >= 10 && band <= 18) options[48 + band] = static_cast<std::int32_t>(daysLessOne);
}

// --- category codes -----------------------------------------------------------------------

namespace {

// Gives the first of a code's three bytes, or null outside 1 to 18. Code 9 takes bytes 27 to 29,
// the end of the first array; code 10 starts the second at byte 0.
char* CodeBytes(ConfigRecord& c, int code) {
  if (code >= 1 && code <= 9) return c.categoryCodes1 + std::ptrdiff_t{3} * code;
  if (code >= 10 && code <= 18) return c.categoryCodes2 + std::ptrdiff_t{3} * (code - 10);
  return nullptr;
}

}  // namespace

std::string ConfigRecord::CategoryCode(int code) const {
  // The cast lets the reader share CodeBytes with the setter; the bytes are only read here.
  const char* p = CodeBytes(const_cast<ConfigRecord&>(*this), code);
  if (!p) return {};
  std::size_t n = 0;
  while (n < 3 && p[n] != 0) ++n;
  return std::string(p, n);
}

void ConfigRecord::SetCategoryCode(int code, std::string_view text) {
  char* p = CodeBytes(*this, code);
  if (!p) return;
  // Pads with zeros, so "AB" leaves nothing of a longer old code; text past three characters is
  // dropped.
  for (std::size_t i = 0; i < 3; ++i) p[i] = i < text.size() ? text[i] : 0;
}

// --- operators ------------------------------------------------------------------------------

std::string ConfigRecord::OperatorName(int op) const {
  if (op >= 1 && op <= 10) return operatorNames1[op - 1].Str();
  if (op >= 11 && op <= kOperators) return operatorNames2[op - 11].Str();
  return {};
}
void ConfigRecord::SetOperatorName(int op, std::string_view name) {
  if (op >= 1 && op <= 10) operatorNames1[op - 1] = name;
  if (op >= 11 && op <= kOperators) operatorNames2[op - 11] = name;
}
std::string ConfigRecord::OperatorPassword(int op) const {
  // Passwords are indexed by the operator number itself, while the names start at index 0 of their
  // two arrays.
  return op >= 1 && op <= kOperators ? operatorPasswords[op].Str() : std::string();
}
void ConfigRecord::SetOperatorPassword(int op, std::string_view digits) {
  if (op >= 1 && op <= kOperators) operatorPasswords[op] = digits;
}

// --- kv.cfg ---------------------------------------------------------------------------------

bool LoadConfig(const DataLock&, Shop& shop) {
  auto file = DataFile::Open(shop.files, shop.dataDir, kConfigFile, DataFile::Mode::Read);
  if (!file) return false;
  // Cleared first so that a short file leaves zeros, which ApplyStartDefaults can then fill in.
  std::memset(&shop.config, 0, sizeof shop.config);
  if (file->ReadSome(0, &shop.config, sizeof shop.config) < 0) return false;
  // The base must be the record just read, before start defaults or running figures alter it.
  shop.journal->SetBase(shop.config);
  return true;
}

bool SaveConfig(const DataLock& lock, const Shop& shop) {
  // kv.cfg is where the journal's figures start from, so it is only ever written with the
  // journal emptied: a checkpoint.
  return shop.journal->Checkpoint(lock, shop);
}

void ApplyStartDefaults(ConfigRecord& c) {
  if (c.filmFormat.Empty()) {
    c.filmFormat = "VHS";
    c.gameFormat = "PLAY";
  }
  // Runs while the version is 0, and setting it to 2 below keeps later starts from wiping names
  // and passwords.
  if (c.operatorSetupVersion == 0) {
    c.SetOperatorName(1, "Administrator");
    c.SetOperatorName(2, "Manager");
    for (int k = 3; k <= kOperators; ++k) c.SetOperatorName(k, "Associate " + std::to_string(k));
    std::memset(c.operatorPasswords, 0, sizeof c.operatorPasswords);
    std::memset(c.operatorPasswordsSpare, 0, sizeof c.operatorPasswordsSpare);
    c.operatorSetupVersion = 2;
  }
  // Offer 1 stands for all four: when its total is 0 or less, each offer becomes 200 pence for 2
  // days.
  if (c.OfferTotal(1) <= 0) {
    for (int k = 1; k <= 4; ++k) {
      c.OfferTotal(k) = 200;
      c.OfferDays(k) = 2;
    }
  }
  // Band 10 likewise decides for bands 10 to 18. A price of 0 there resets all nine prices and
  // overdue charges, with band 10 getting 150 for both and band 18 getting 99.
  if (c.BandPrice(10) == 0) {
    static const int prices[] = {150, 200, 125, 100, 150, 200, 150, 200, 99};
    for (int b = 10; b <= 18; ++b) {
      c.SetBandPrice(b, prices[b - 10]);
      c.SetBandOverdue(b, prices[b - 10]);
    }
  }
  if (c.transactionNumber > 200000000) c.transactionNumber = 1;
  if (c.DefaultRentalDays() == 0) c.DefaultRentalDays() = 1;
  // Set at every call, whatever kv.cfg held.
  c.Setting(setting::kNewSearches) = 1;
}

void ApplyCurrencyDefault(ConfigRecord& c, std::string_view systemSymbol) {
  // The mark 2 means the symbol has been chosen, so a later system symbol does not replace it.
  if (c.currencySet == 2) return;
  c.currencySymbol = systemSymbol.substr(0, 4);
  c.currencySet = 2;
}

// --- ADDRESS.VT -----------------------------------------------------------------------------

StoreHeading PlaceholderHeading() {
  StoreHeading h;
  // Zeroed whole because SaveStoreHeading writes every byte of the struct.
  std::memset(&h, 0, sizeof h);
  static const char* lines[] = {"KAVENDO VIDEO", "1 HIGH STREET", "TOWN CENTRE",  "COUNTY",
                                "AB1 2CD",       "01234 567890",  "KAVENDO VIDEO"};
  for (int i = 0; i < 7; ++i) h.lines[i] = lines[i];
  return h;
}

void LoadStoreHeading(const DataLock&, Shop& shop) {
  auto file = DataFile::Open(shop.files, shop.dataDir, kHeadingFile, DataFile::Mode::Read);
  if (!file) {
    shop.heading = PlaceholderHeading();
    return;
  }
  std::memset(&shop.heading, 0, sizeof shop.heading);
  // Only a failed read brings the placeholder; a short or empty file keeps what was read and
  // leaves the other lines blank.
  if (file->ReadSome(0, &shop.heading, sizeof shop.heading) < 0)
    shop.heading = PlaceholderHeading();
}

bool SaveStoreHeading(const DataLock&, const Shop& shop) {
  return WriteWholeFile(shop.files, shop.dataDir, kHeadingFile, &shop.heading, sizeof shop.heading);
}

}  // namespace kv::store
