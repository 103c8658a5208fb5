// kv.cfg: every setting and running figure of the shop in one 9326-byte record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/fixed_text.h"
#include "store/packed.h"
#include "ui/clock.h"

namespace kv::store {

inline constexpr std::size_t kConfigBytes = 9326;
inline constexpr int kOperators = 30;
inline constexpr int kTakingsDays = 401;

// Indexes into `counters`.
namespace counters {
// Clock values, five counters each: minute, hour, day, month and year.
inline constexpr int kShutdownMinute = 0;  // 0-4: the last orderly shutdown
inline constexpr int kBackupMinute = 10;   // 10-14: the last backup or logon
inline constexpr int kNextTip = 15;
inline constexpr int kTipsAtStart = 16;
// Rental counters. Each counts today at its index and this month ten further on.
inline constexpr int kMonthOffset = 10;
inline constexpr int kRentalsToday = 60;           // all items; + band 1..8
inline constexpr int kOtherBandRentalsToday = 69;  // day returns and bands 10-18
inline constexpr int kRentalsMonth = kRentalsToday + kMonthOffset;
inline constexpr int kCategoryRentalsToday = 79;  // + category 1..9
inline constexpr int kCategoryRentalsMonth = kCategoryRentalsToday + kMonthOffset;
inline constexpr int kUpperCategoryRentalsToday = 39;  // + k for category 9 + k (k = 1..9)
inline constexpr int kUpperCategoryRentalsMonth = kUpperCategoryRentalsToday + kMonthOffset;
// The blocks of ten counters a new day and a new month set to 0.
inline constexpr int kBlockLength = 10;
inline constexpr int kDayBlocks[] = {40, 60, 80};
inline constexpr int kMonthBlocks[] = {kDayBlocks[0] + kMonthOffset, kDayBlocks[1] + kMonthOffset,
                                       kDayBlocks[2] + kMonthOffset};
}  // namespace counters

// Indexes into `options`.
namespace option {
inline constexpr int kAutoReceipt = 0;
inline constexpr int kNoTaxOnStockSale = 1;
inline constexpr int kServerOff = 2;
inline constexpr int kPrintConfirm = 3;
inline constexpr int kPinRental = 4;
inline constexpr int kLogCapacity = 8;
inline constexpr int kPrinterIndex = 16;
inline constexpr int kPhotoCardX = 20;
inline constexpr int kPhotoCardY = 21;
inline constexpr int kPhotoCardPicture = 22;
inline constexpr int kPhotoCardMode = 23;
inline constexpr int kAllowSpecialOffers = 24;
inline constexpr int kAllowAmendCredit = 25;
inline constexpr int kAllowSellFilm = 26;
inline constexpr int kAllowSundriesDelete = 27;
inline constexpr int kClockDisplay = 30;
inline constexpr int kTwoCopies = 32;
inline constexpr int kBarcodeOriginX = 120;
inline constexpr int kBarcodeOriginY = 122;
}  // namespace option

// Indexes into `settings64`.
namespace setting {
inline constexpr int kRentalsLastDay = 0;
inline constexpr int kReturnsLastDay = 1;
inline constexpr int kDefaultRentalDays = 2;
inline constexpr int kNewSearches = 3;
inline constexpr int kTillRepeat = 4;
inline constexpr int kDefaultDebtAllocation = 5;
inline constexpr int kTillOpenCharacter = 6;
inline constexpr int kInhibitFilmStart = 7;
inline constexpr int kTillPort = 8;
inline constexpr int kChargeTimesDays = 9;
inline constexpr int kNewMembersToday = 10;
inline constexpr int kInhibitMemberStart = 11;
inline constexpr int kCashTenderedDialog = 12;
inline constexpr int kListFontSize = 14;
inline constexpr int kFilmStart = 15;
inline constexpr int kMemberStart = 16;
inline constexpr int kTillInUse = 17;
inline constexpr int kMemberListBox = 18;
inline constexpr int kListIndent = 19;
inline constexpr int kAllowConfiguration = 20;
inline constexpr int kTax1Active = 29;
inline constexpr int kNotifyOnReturn = 30;
inline constexpr int kTax2Active = 31;
inline constexpr int kTax1Rate = 33;
inline constexpr int kAutoOfferItem = 34;
inline constexpr int kTax2Rate = 35;
inline constexpr int kDefaultOverdueAllocation = 36;
inline constexpr int kTax2OnTax1 = 37;
inline constexpr int kNoTaxOnOverdue = 38;
inline constexpr int kGameStart = 39;
// 48-58: access flags "Delete a film" .. "File reset".
inline constexpr int kAllowDeleteFilm = 48;
inline constexpr int kAllowDeleteMember = 49;
inline constexpr int kAllowPruneMembership = 50;
inline constexpr int kAllowSundriesAmend = 51;
inline constexpr int kAllowStatusDisplay = 52;
inline constexpr int kAllowTakings = 53;
inline constexpr int kAllowPrintTakings = 54;
inline constexpr int kAllowPurgeTakings = 55;
inline constexpr int kAllowPurgeLogFiles = 56;
inline constexpr int kAllowTakingsAmendment = 57;
inline constexpr int kAllowFileReset = 58;
inline constexpr int kHiResPicture = 59;
}  // namespace setting

// Elements of `dayFigures` (1-based as the figures are numbered).
namespace figure {
inline constexpr int kFormat1RentalsToday = 403;
inline constexpr int kFormat2RentalsToday = 404;
inline constexpr int kItemsSoldToday = 405;
inline constexpr int kItemsSoldValueToday = 406;
inline constexpr int kOfferRentalsToday = 406;  // + offer 1..4
inline constexpr int kStockSalesToday = 461;
inline constexpr int kStockLineSalesToday = 461;  // + line 1..10
// The day figures a new day sets to 0.
inline constexpr int kFirstDailyFigure = 403;
inline constexpr int kLastFigure = 480;
}  // namespace figure

struct ConfigRecord {
  FixedText<6> returnDeadline;  // "hh:mm"
  char categoryCodes1[30];      // code k (1..9) in bytes 3k..3k+2, no terminator
  I32 closedDay;                // 0 none, 1 Sunday .. 7 Saturday
  I32 rentalPrice[8];           // bands 1-8, pence
  I32 dayReturnPrice;
  I32 lastUseDay;
  F32 takingsToday;
  F32 takingsLastDay;
  I64 returnsLog[20];
  I64 rentalsLog[20];
  I32 counters[100];
  I64 settings64[60];
  I32 transactionNumber;
  I32 returnAllItems;
  FixedText<5> currencySymbol;
  std::uint8_t currencySet;
  I64 dailySpare;
  char categoryCodes2[27];  // codes 10..18, three bytes each
  FixedText<6> filmFormat;
  FixedText<7> gameFormat;
  F32 dayFigures[480];                 // element i (1..480) at index i-1
  FixedText<20> operatorNames2[20];    // operators 11-30
  FixedText<9> operatorPasswords[31];  // operator k at index k; index 0 not used
  std::uint8_t operatorPasswordsSpare[120];
  std::uint8_t operatorSetupVersion;
  I32 customReceipt[20];
  std::uint8_t bandDays[200];  // byte 0: active; byte b: days of band b less one
  I32 spare1[60];
  FixedText<200> printerName;
  FixedText<200> printerDriver;
  FixedText<32> tillPrinterOn;
  FixedText<32> tillPrinterOff;
  std::uint8_t spare2[136];
  I64 currentOperator;
  std::uint8_t spare3[40];
  FixedText<30> operatorNames1[10];  // operators 1-10
  I32 spare4[10];
  F32 spare5[10];
  FixedText<254> receiptFooter;
  FixedText<10> tax1Description;
  FixedText<12> tax2Description;
  FixedText<232> photoCardText;
  I32 spare6[200];
  I32 options[200];
  F32 spare7[200];
  F32 spare8[200];

  // --- named elements -------------------------------------------------------------------
  I64& Setting(int index) { return settings64[index]; }
  std::int64_t Setting(int index) const { return settings64[index]; }
  I32& Option(int index) { return options[index]; }
  std::int32_t Option(int index) const { return options[index]; }
  I32& Counter(int index) { return counters[index]; }
  std::int32_t Counter(int index) const { return counters[index]; }
  // Day figure i, 1..480.
  F32& DayFigure(int i) { return dayFigures[i - 1]; }
  float DayFigure(int i) const { return dayFigures[i - 1]; }
  // Takings of the day `daysAgo` (1..401) days before today.
  F32& TakingsHistory(int daysAgo) { return DayFigure(daysAgo); }
  float TakingsHistory(int daysAgo) const { return DayFigure(daysAgo); }

  I64& RentalsToday() { return rentalsLog[0]; }
  I64& ReturnsToday() { return returnsLog[0]; }
  I64& RentalsLastDay() { return settings64[setting::kRentalsLastDay]; }
  I64& ReturnsLastDay() { return settings64[setting::kReturnsLastDay]; }
  I64& NewMembersToday() { return settings64[setting::kNewMembersToday]; }
  I64& DefaultRentalDays() { return settings64[setting::kDefaultRentalDays]; }
  I64& FilmStart() { return settings64[setting::kFilmStart]; }
  I64& MemberStart() { return settings64[setting::kMemberStart]; }
  I64& GameStart() { return settings64[setting::kGameStart]; }
  std::int64_t FilmStart() const { return settings64[setting::kFilmStart]; }
  std::int64_t MemberStart() const { return settings64[setting::kMemberStart]; }
  std::int64_t GameStart() const { return settings64[setting::kGameStart]; }
  std::int32_t LogCapacity() const { return options[option::kLogCapacity]; }
  // "Server service": 0 runs the client-terminal service; any other value keeps it off.
  bool ServerServiceOn() const { return options[option::kServerOff] == 0; }
  // The options stored as 1 (on) or 0 (off), read as their menu ticks and forms read them: any
  // value but 0 is on. Every operation reads them through these.
  bool MemberListBox() const { return settings64[setting::kMemberListBox] != 0; }
  bool InhibitFilmStart() const { return settings64[setting::kInhibitFilmStart] != 0; }
  bool InhibitMemberStart() const { return settings64[setting::kInhibitMemberStart] != 0; }
  bool NewSearches() const { return settings64[setting::kNewSearches] != 0; }

  // Special offer k (1..4): total in pence and days.
  I64& OfferTotal(int k) { return settings64[38 + 2 * k]; }
  I64& OfferDays(int k) { return settings64[39 + 2 * k]; }
  std::int64_t OfferTotal(int k) const { return settings64[38 + 2 * k]; }
  std::int64_t OfferDays(int k) const { return settings64[39 + 2 * k]; }

  // Five clock counters from `first` (counters::kShutdownMinute, counters::kBackupMinute).
  void SetClockCounters(int first, const ui::LocalTime& t) {
    const int values[] = {t.minute, t.hour, t.day, t.month, t.year};
    for (int i = 0; i < 5; ++i) counters[first + i] = values[i];
  }
  // Last orderly shutdown.
  int ShutdownDay() const { return counters[counters::kShutdownMinute + 2]; }
  int ShutdownMonth() const { return counters[counters::kShutdownMinute + 3]; }
  int ShutdownYear() const { return counters[counters::kShutdownMinute + 4]; }

  // --- band lookups (band 9 is the day-return row) ----------------------------------------
  // Rental price of a band in pence; 0 for a band outside 1-18.
  std::int64_t BandPrice(int band) const;
  void SetBandPrice(int band, std::int64_t pence);
  // Overdue charge per day of a band in pence; 0 for band 9 and bands outside 1-18.
  std::int64_t BandOverdue(int band) const;
  void SetBandOverdue(int band, std::int64_t pence);
  // Rental days of a band less one; 0 for band 9 and bands outside 1-18.
  std::int64_t BandDays(int band) const;
  void SetBandDays(int band, std::int64_t daysLessOne);
  // "Charge band days" "Active": any non-zero byte 0.
  bool BandDaysActive() const { return bandDays[0] != 0; }

  // --- category codes 1..18 (three characters, no terminator) ------------------------------
  std::string CategoryCode(int code) const;
  void SetCategoryCode(int code, std::string_view text);

  // --- operators 1..30 -----------------------------------------------------------------
  std::string OperatorName(int op) const;
  void SetOperatorName(int op, std::string_view name);
  std::string OperatorPassword(int op) const;
  void SetOperatorPassword(int op, std::string_view digits);
};

static_assert(sizeof(ConfigRecord) == kConfigBytes && alignof(ConfigRecord) == 1);
static_assert(offsetof(ConfigRecord, categoryCodes1) == 6);
static_assert(offsetof(ConfigRecord, closedDay) == 36);
static_assert(offsetof(ConfigRecord, rentalPrice) == 40);
static_assert(offsetof(ConfigRecord, dayReturnPrice) == 72);
static_assert(offsetof(ConfigRecord, lastUseDay) == 76);
static_assert(offsetof(ConfigRecord, takingsToday) == 80);
static_assert(offsetof(ConfigRecord, takingsLastDay) == 84);
static_assert(offsetof(ConfigRecord, returnsLog) == 88);
static_assert(offsetof(ConfigRecord, rentalsLog) == 248);
static_assert(offsetof(ConfigRecord, counters) == 408);
static_assert(offsetof(ConfigRecord, settings64) == 808);
static_assert(offsetof(ConfigRecord, transactionNumber) == 1288);
static_assert(offsetof(ConfigRecord, returnAllItems) == 1292);
static_assert(offsetof(ConfigRecord, currencySymbol) == 1296);
static_assert(offsetof(ConfigRecord, currencySet) == 1301);
static_assert(offsetof(ConfigRecord, dailySpare) == 1302);
static_assert(offsetof(ConfigRecord, categoryCodes2) == 1310);
static_assert(offsetof(ConfigRecord, filmFormat) == 1337);
static_assert(offsetof(ConfigRecord, gameFormat) == 1343);
static_assert(offsetof(ConfigRecord, dayFigures) == 1350);
static_assert(offsetof(ConfigRecord, operatorNames2) == 3270);
static_assert(offsetof(ConfigRecord, operatorPasswords) == 3670);
static_assert(offsetof(ConfigRecord, operatorSetupVersion) == 4069);
static_assert(offsetof(ConfigRecord, customReceipt) == 4070);
static_assert(offsetof(ConfigRecord, bandDays) == 4150);
static_assert(offsetof(ConfigRecord, spare1) == 4350);
static_assert(offsetof(ConfigRecord, printerName) == 4590);
static_assert(offsetof(ConfigRecord, printerDriver) == 4790);
static_assert(offsetof(ConfigRecord, tillPrinterOn) == 4990);
static_assert(offsetof(ConfigRecord, tillPrinterOff) == 5022);
static_assert(offsetof(ConfigRecord, spare2) == 5054);
static_assert(offsetof(ConfigRecord, currentOperator) == 5190);
static_assert(offsetof(ConfigRecord, spare3) == 5198);
static_assert(offsetof(ConfigRecord, operatorNames1) == 5238);
static_assert(offsetof(ConfigRecord, spare4) == 5538);
static_assert(offsetof(ConfigRecord, spare5) == 5578);
static_assert(offsetof(ConfigRecord, receiptFooter) == 5618);
static_assert(offsetof(ConfigRecord, tax1Description) == 5872);
static_assert(offsetof(ConfigRecord, tax2Description) == 5882);
static_assert(offsetof(ConfigRecord, photoCardText) == 5894);
static_assert(offsetof(ConfigRecord, spare6) == 6126);
static_assert(offsetof(ConfigRecord, options) == 6926);
static_assert(offsetof(ConfigRecord, spare7) == 7726);
static_assert(offsetof(ConfigRecord, spare8) == 8526);

// The printed store name and address: ADDRESS.VT, seven lines of 42 bytes.
struct StoreHeading {
  FixedText<42> lines[7];
  std::string_view SiteName() const { return lines[0].View(); }
};
static_assert(sizeof(StoreHeading) == std::size_t{7} * 42 && alignof(StoreHeading) == 1);

}  // namespace kv::store
