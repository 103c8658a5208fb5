/*
 * Builds the data files of a shop and writes them as raw records. The demo shop is drawn from one
 * seeded generator and put together in memory in a fixed order, because loans and reservations
 * pick from the films and members made before them; its files are written at the end. The large
 * shop works each record out from its position and writes in blocks, so the whole of it is never
 * held in memory. When a file cannot be written the maker stops there, and the files before it
 * stay on disk.
 */
#include "seed_shop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "store/config.h"
#include "store/data_file.h"
#include "store/dates.h"
#include "store/film_record.h"
#include "store/member_record.h"
#include "store/record_files.h"
#include "store/reservation_book.h"
#include "store/stock_record.h"
#include "store/time_stamp.h"
#include "ui/text.h"

namespace kv::seed {

using namespace kv::store;

namespace {

// A small deterministic generator (splitmix64), so a demo shop is the same on every machine.
class Random {
 public:
  // One generator serves the whole demo shop, so adding, dropping or moving a draw changes the
  // values drawn after it.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    // Only the state carries over between calls. The step is odd, so the state passes through all
    // 2^64 values before it repeats; the lines below mix a copy of it.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // A number from lo to hi inclusive.
  int Between(int lo, int hi) {
    // hi must not be below lo. Between(3, 5) takes the remainder by 3, which is 0 to 2, and adds
    // it to 3.
    return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  // Chance(30) holds for draws of 1 to 30, Chance(0) for none and Chance(100) for all.
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Next() % N];
  }

 private:
  std::uint64_t state_;
};

// MakeLargeShop indexes these tables with the literal sizes 24 and 30, so a change in the length
// of the adjectives, nouns, first names or last names has to be made there too. A std::array given
// fewer entries than its size is padded with empty views.
constexpr std::array<std::string_view, 24> kAdjectives = {
    "SILENT", "LAST",    "HIDDEN", "BROKEN",  "ENDLESS", "DARK",    "GOLDEN", "FROZEN",
    "SECRET", "WILD",    "LONG",   "BURNING", "CRIMSON", "DISTANT", "IRON",   "MIDNIGHT",
    "LOST",   "PERFECT", "SUMMER", "WINTER",  "HOLLOW",  "SILVER",  "QUIET",  "RESTLESS"};
constexpr std::array<std::string_view, 24> kNouns = {
    "HARBOUR", "RIVER",    "FRONTIER", "PROMISE", "EMPIRE",  "GARDEN",  "SIGNAL", "HORIZON",
    "KINGDOM", "STRANGER", "TIDE",     "CITY",    "NIGHT",   "STORM",   "MIRROR", "JOURNEY",
    "LEGACY",  "ROAD",     "ECHO",     "VALLEY",  "WITNESS", "COUNTRY", "ISLAND", "ORCHARD"};
constexpr std::array<std::string_view, 12> kGameWords = {"RALLY",  "QUEST",   "LEGENDS",  "STRIKER",
                                                         "GALAXY", "DUNGEON", "RACERS",   "TACTICS",
                                                         "ARENA",  "SKATE",   "FORTRESS", "PILOT"};
constexpr std::array<std::string_view, 24> kFirstNames = {
    "JOHN",   "MARY",   "DAVID", "SARAH", "JAMES", "EMMA",  "PETER",  "ANNE",
    "MARK",   "LUCY",   "PAUL",  "KAREN", "SIMON", "HELEN", "JANE",   "ROBERT",
    "CLAIRE", "STEVEN", "LINDA", "GARY",  "SUSAN", "TOM",   "RACHEL", "ALAN"};
constexpr std::array<std::string_view, 30> kLastNames = {
    "SMITH",    "JONES",  "TAYLOR",   "BROWN",  "WILLIAMS", "WILSON",  "JOHNSON", "DAVIES",
    "ROBINSON", "WRIGHT", "THOMPSON", "EVANS",  "WALKER",   "WHITE",   "ROBERTS", "GREEN",
    "HALL",     "WOOD",   "JACKSON",  "CLARKE", "HUGHES",   "EDWARDS", "HARRIS",  "MARTIN",
    "COOPER",   "KING",   "LEE",      "BAKER",  "MORRIS",   "WARD"};
constexpr std::array<std::string_view, 10> kStreets = {
    "HIGH STREET",   "STATION ROAD", "CHURCH LANE", "MILL ROAD",    "PARK AVENUE",
    "VICTORIA ROAD", "KINGS ROAD",   "ELM GROVE",   "MARKET PLACE", "QUEENS DRIVE"};
constexpr std::array<std::string_view, 5> kTowns = {"NORTHGATE", "EASTFIELD", "MILLBROOK", "WESTON",
                                                    "ASHBY"};
constexpr std::array<std::string_view, 5> kTitles = {"MR", "MRS", "MS", "MISS", "DR"};
constexpr std::array<std::string_view, 5> kRatings = {"U", "PG", "12", "15", "18"};
constexpr std::array<std::string_view, 5> kSuppliers = {"ENT", "WBV", "FOX", "UNI", "PAR"};

std::string PersonName(Random& random) {
  return std::string(random.Pick(kFirstNames)) + " " + std::string(random.Pick(kLastNames));
}

std::string FilmTitle(Random& random) {
  switch (random.Between(0, 3)) {
    case 0:
      return "THE " + std::string(random.Pick(kAdjectives)) + " " +
             std::string(random.Pick(kNouns));
    case 1:
      return std::string(random.Pick(kNouns)) + " OF THE " + std::string(random.Pick(kNouns)) + "S";
    case 2:
      return std::string(random.Pick(kAdjectives)) + " " + std::string(random.Pick(kNouns));
    default:
      return "A " + std::string(random.Pick(kNouns)) + " IN " + std::string(random.Pick(kTowns));
  }
}

ui::LocalTime At(ui::LocalTime day, int hour, int minute) {
  day.hour = hour;
  day.minute = minute;
  day.second = 0;
  return day;
}

StoreHeading Heading(std::string_view siteName) {
  StoreHeading h;
  std::memset(&h, 0, sizeof h);
  const std::string_view lines[] = {siteName,  "12 MARKET STREET", "NORTHGATE", "WESTSHIRE",
                                    "WS1 4QT", "01632 960123",     siteName};
  for (int i = 0; i < 7; ++i) h.lines[i] = lines[i];
  return h;
}

template <typename Record>
std::string WriteRecords(const std::filesystem::path& dir, std::string_view name,
                         const std::vector<Record>& records) {
  // The vector's memory goes to the file as it is, so the layout of Record is the format of the
  // file and record i starts at i * sizeof(Record).
  if (!WriteWholeFile(dir, name, records.data(), records.size() * sizeof(Record)))
    return "cannot write " + std::string(name);
  return {};
}

std::string PrepareDirectory(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "cannot create " + dir.string() + ": " + ec.message();
  return {};
}

// The rental maps of an item rented on the day of `lastRental` and on a few earlier days.
void MarkRentalDays(FilmRecord& film, Random& random) {
  // Bit k stands for the day k days before the last rental, and bit 0 for that day itself, so both
  // maps start at 1. Each earlier day is set with a chance of 8 in 100, and the first seven days
  // go into both maps. Hits at k = 3 and k = 10 give map30 = 1 + 8 + 1024 = 1033 and map7 = 1 + 8
  // = 9.
  std::uint32_t map30 = 1;
  std::uint8_t map7 = 1;
  for (int k = 1; k < 30; ++k)
    if (random.Chance(8)) {
      map30 |= 1u << k;
      if (k < 7) map7 = static_cast<std::uint8_t>(map7 | (1u << k));
    }
  film.SetRentalMap30(map30);
  film.rentalDays7 = map7;
}

// Minute, hour, day, month and year in five counters from `first` (shutdown, backup).
}  // namespace

// Walks one day at a time, forward or back, so month lengths and leap years are left to
// DaysInMonth. The time of day is kept. At most one of the two loops runs, and the weekday is
// worked out once, from the final date. today must be a real date.
ui::LocalTime AddDays(const ui::LocalTime& today, int days) {
  ui::LocalTime t = today;
  for (; days > 0; --days) {
    if (++t.day > DaysInMonth(t.month, t.year)) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
  for (; days < 0; ++days) {
    if (--t.day < 1) {
      if (--t.month < 1) {
        t.month = 12;
        --t.year;
      }
      // The month and year have to be stepped back first, since the last day is that of the new
      // month: one day before 1 March 2024 gives month 2 and day 29.
      t.day = DaysInMonth(t.month, t.year);
    }
  }
  t.weekday = ui::WeekdayOf(t.year, t.month, t.day);
  return t;
}

ui::LocalTime DayBefore(const ui::LocalTime& today) {
  return AddDays(today, -1);
}

std::string MakeNewShop(const std::filesystem::path& dir) {
  if (auto e = PrepareDirectory(dir); !e.empty()) return e;
  std::string failed;
  if (!CreateNewShop(dir, ExistingFiles::Replace, &failed)) return "cannot write " + failed;
  return {};
}

std::string MakeDemoShop(const std::filesystem::path& dir, const ui::LocalTime& today) {
  if (auto e = PrepareDirectory(dir); !e.empty()) return e;
  Random random(20071005);
  ConfigRecord c = InstallationConfig();
  // The shop was last used yesterday, so the first start rolls one day over.
  const ui::LocalTime yesterday = DayBefore(today);

  // --- films and games ---------------------------------------------------------------------
  std::vector<FilmRecord> films;
  // Appends one item; its category, format and charge band depend on whether it is a game. Entries
  // 0 to 14 of the installation's category codes go to films and 15 to 17 to games.
  auto addItem = [&](ItemNumber number, bool game) {
    FilmRecord f = NewFilmRecord();
    f.number = number;
    if (game) {
      f.title = std::string(random.Pick(kGameWords)) + " " + std::string(random.Pick(kNouns)) +
                (random.Chance(30) ? " 2" : "");
      f.category = kInstallationCategoryCodes[static_cast<std::size_t>(random.Between(15, 17))];
      f.format = random.Chance(80) ? "GAME" : "PC";
      f.chargeBand = random.Between(3, 5);
    } else {
      f.title = FilmTitle(random);
      f.category = kInstallationCategoryCodes[static_cast<std::size_t>(random.Between(0, 14))];
      f.format = random.Chance(75) ? "DVD" : "VHS";
      f.chargeBand = random.Chance(85) ? random.Between(1, 8) : random.Between(10, 12);
      f.actor1 = PersonName(random);
      f.director = PersonName(random);
      if (random.Chance(60)) f.actor2 = PersonName(random);
    }
    f.rating = random.Pick(kRatings);
    f.supplier = random.Pick(kSuppliers);
    f.datePurchased = MakeDate(AddDays(today, -random.Between(20, 900)));
    f.cost = static_cast<float>(random.Between(500, 2500)) / 100.0f;
    const int rentals = random.Between(0, 60);
    f.rentalCount = rentals;
    // Band prices are in hundredths: 7 rentals at 250 come to 17.50.
    f.totalRevenue = static_cast<float>(rentals * c.BandPrice(f.chargeBand)) / 100.0f;
    if (rentals > 0) {
      const ui::LocalTime last = AddDays(today, -random.Between(1, 45));
      f.lastRental = MakeTimeStamp(At(last, random.Between(10, 19), random.Between(0, 59)));
      // Due at 20:00, one day more than the band's days: with BandDays of 2, an item rented on the
      // 5th is due on the 8th.
      f.dueBack =
          MakeTimeStamp(At(AddDays(last, 1 + static_cast<int>(c.BandDays(f.chargeBand))), 20, 0));
      MarkRentalDays(f, random);
      // Filled from entry 2 down, as entry 2 is the newest renter; 2 rentals fill entries 2 and 1
      // and leave entry 0 alone.
      for (int k = 0; k < 3 && k < rentals; ++k)
        f.lastRenters[2 - k] =
            DemoFigures::kFirstMember + random.Between(0, DemoFigures::kMembers - 1);
    }
    films.push_back(f);
  };
  // Films go in before games, so the first kFilms entries are films; the reservations below pick
  // by that range.
  for (int i = 0; i < DemoFigures::kFilms; ++i) addItem(DemoFigures::kFirstFilm + i, false);
  for (int i = 0; i < DemoFigures::kGames; ++i) addItem(DemoFigures::kFirstGame + i, true);
  // A few withdrawn items leave deleted slots behind.
  for (int i = 0; i < DemoFigures::kDeletedItems; ++i) {
    // Takes places 37, 108, 179 and so on. Number -1 marks the slot as deleted, and the loans and
    // reservations below test for it.
    FilmRecord& f = films[static_cast<std::size_t>(37 + 71 * i)];
    f.number = -1;
    f.title.data[0] = f.title.data[1] = 0;
  }

  // --- members -----------------------------------------------------------------------------
  std::vector<MemberRecord> members;
  // Makes kDeletedMembers more than wanted, so that kMembers are left after the deletions below.
  for (int i = 0; i < DemoFigures::kMembers + DemoFigures::kDeletedMembers; ++i) {
    MemberRecord m = NewMemberRecord();
    m.number = DemoFigures::kFirstMember + i;
    const std::string_view first = random.Pick(kFirstNames), last = random.Pick(kLastNames);
    m.title = random.Pick(kTitles);
    m.firstName = first;
    m.lastName = last;
    m.road =
        ui::Format("%d %s", random.Between(1, 180), std::string(random.Pick(kStreets)).c_str());
    m.town = random.Pick(kTowns);
    m.state = "WESTSHIRE";
    m.postCode = ui::Format("WS%d %d%c%c", random.Between(1, 9), random.Between(1, 9),
                            'A' + random.Between(0, 25), 'A' + random.Between(0, 25));
    m.telephone1 = ui::Format("01632 96%04d", random.Between(0, 9999));
    if (random.Chance(40)) m.telephone2 = ui::Format("07700 9%05d", random.Between(0, 99999));
    m.pin = ui::Format("%04d", random.Between(0, 9999));
    m.email = ui::Format("%c%s%d@EXAMPLE.COM", first[0], std::string(last).c_str(), i);
    m.joinDate = MakeDate(AddDays(today, -random.Between(10, 1500)));
    m.dateOfBirth = ui::Format("%02d/%02d/%d", random.Between(1, 28), random.Between(1, 12),
                               random.Between(1950, 2005));
    if (random.Chance(70)) {
      m.lastUsed = MakeTimeStamp(At(AddDays(today, -random.Between(1, 200)), 18, 15));
      m.totalRented = random.Between(1, 150);
      // Returned items: the newest in entry 9.
      for (int k = 9; k >= 0 && random.Chance(80); --k) {
        // The loop ends at the first failed draw, so the used entries run without a gap from 9
        // down. Each item went out two days before it came back.
        const ui::LocalTime back = AddDays(today, -random.Between(2, 120));
        m.lastItems[k] = DemoFigures::kFirstFilm + random.Between(0, DemoFigures::kFilms - 1);
        m.lastItemsRented[k] = MakeTimeStamp(At(AddDays(back, -2), 17, 40));
        m.lastItemsReturned[k] = MakeTimeStamp(At(back, 11, 5));
      }
    }
    // The second draw is made only when the first fails, so no member gets both. Amounts are drawn
    // in hundredths, 150 being 1.50.
    if (random.Chance(8))
      m.balance = static_cast<float>(random.Between(150, 1200)) / 100.0f;  // owes
    else if (random.Chance(6))
      m.balance = -static_cast<float>(random.Between(500, 2000)) / 100.0f;  // in credit
    if (random.Chance(5)) m.rentalCredits = random.Between(1, 10);
    if (random.Chance(5)) m.comment = "PREFERS PHONE CALLS";
    members.push_back(m);
  }
  for (int i = 0; i < DemoFigures::kDeletedMembers; ++i) {
    MemberRecord& m = members[static_cast<std::size_t>(50 + 60 * i)];
    m.number = -1;
    m.lastName.data[0] = m.lastName.data[1] = 0;
  }

  // --- loans: film.onLoanTo and the member's onLoan slots agree ----------------------------
  int loans = 0;
  // Visits every seventh member from place 3. The limit is tested per member and not per item, so
  // a member begun at 44 loans may bring the count to 47.
  for (std::size_t mi = 3; mi < members.size() && loans < 45; mi += 7) {
    MemberRecord& m = members[mi];
    if (m.number < 0) continue;
    const int items = random.Between(1, 3);
    float total = 0;
    for (int k = 0; k < items; ++k) {
      FilmRecord* f = nullptr;
      // Tries up to 20 random places for an item that is neither deleted nor on loan. The pointer
      // into films stays valid since nothing is added to the vector here.
      for (int tries = 0; tries < 20 && !f; ++tries) {
        FilmRecord& candidate =
            films[static_cast<std::size_t>(random.Between(0, static_cast<int>(films.size()) - 1))];
        if (candidate.number > 0 && candidate.onLoanTo == 0) f = &candidate;
      }
      if (!f) break;
      const ui::LocalTime rented = AddDays(today, -random.Between(1, 9));
      const int days = 1 + static_cast<int>(c.BandDays(f->chargeBand));
      const std::string rentedStamp =
          MakeTimeStamp(At(rented, random.Between(10, 19), random.Between(0, 59)));
      const std::string dueStamp = MakeTimeStamp(At(AddDays(rented, days), 20, 0));
      f->onLoanTo = m.number.Get();
      f->lastRental = rentedStamp;
      f->dueBack = dueStamp;
      f->rentalCount += 1;
      f->totalRevenue += static_cast<float>(c.BandPrice(f->chargeBand)) / 100.0f;
      // Moves the renters down one entry, dropping the oldest in entry 0. The order of the three
      // lines matters, as each entry is read before it is overwritten.
      f->lastRenters[0] = f->lastRenters[1].Get();
      f->lastRenters[1] = f->lastRenters[2].Get();
      f->lastRenters[2] = m.number.Get();
      // Drawn afresh because bit 0 has to stand for the new last rental.
      MarkRentalDays(*f, random);
      m.onLoan[k] = f->number.Get();
      m.onLoanRented[k] = rentedStamp;
      m.onLoanDue[k] = dueStamp;
      m.lastUsed = rentedStamp;
      m.totalRented += 1;
      total += static_cast<float>(c.BandPrice(f->chargeBand)) / 100.0f;
      ++loans;
    }
    if (total > 0) {
      m.transactionOpen = 2;
      m.transactionTotal = total;
    }
  }

  // --- stock lines ---------------------------------------------------------------------------
  struct Line {
    const char* description;
    int quantity, reorder, cost, sale;
  };
  // Costs and prices are in hundredths, so 299 is stored as 2.99. kStockLines must not exceed the
  // number of lines here.
  const Line lines[] = {
      {"POPCORN SWEET 100G", 40, 10, 40, 100},   {"POPCORN SALTED 100G", 35, 10, 40, 100},
      {"COLA 330ML CAN", 48, 24, 25, 80},        {"LEMONADE 330ML CAN", 30, 24, 22, 75},
      {"MILK CHOCOLATE BAR", 60, 20, 30, 70},    {"FRUIT GUMS", 25, 10, 35, 85},
      {"CRISPS READY SALTED", 50, 20, 20, 60},   {"ICE CREAM TUB 500ML", 12, 6, 120, 299},
      {"BLANK DVD-R 5 PACK", 8, 4, 200, 499},    {"DISC CLEANING KIT", 5, 2, 250, 699},
      {"BATTERIES AA 4 PACK", 20, 10, 150, 350}, {"GIFT VOUCHER 10.00", 100, 20, 1000, 1000}};
  std::vector<StockRecord> stock;
  for (int i = 0; i < DemoFigures::kStockLines; ++i) {
    StockRecord s;
    std::memset(&s, 0, sizeof s);
    s.number = i + 1;
    s.description = lines[i].description;
    s.quantity = lines[i].quantity;
    s.reorderQuantity = lines[i].reorder;
    s.costPrice = static_cast<float>(lines[i].cost) / 100.0f;
    s.salePrice = static_cast<float>(lines[i].sale) / 100.0f;
    stock.push_back(s);
  }

  // --- reservations: book 0 is the day of the last use (yesterday) ---------------------------
  std::vector<ReservationBook> diary = EmptyReservationBooks();
  for (int r = 0; r < 14; ++r) {
    // Every third reservation, for r = 0, 3, 6, 9 and 12, goes to book 1, which is today's since
    // book 0 is yesterday's; the others fall on any of books 0 to 12.
    ReservationBook& book = diary[static_cast<std::size_t>(r % 3 == 0 ? 1 : random.Between(0, 12))];
    const MemberRecord& m =
        members[static_cast<std::size_t>(random.Between(0, DemoFigures::kMembers - 1))];
    const FilmRecord& f =
        films[static_cast<std::size_t>(random.Between(0, DemoFigures::kFilms - 1))];
    // A deleted member or item is skipped without a new draw, so fewer than 14 reservations may be
    // made.
    if (m.number < 0 || f.number < 0) continue;
    // count is also the next free place. The three arrays share that index, and count is raised
    // after they are filled.
    const int place = book.count;
    book.placeUsed[place] = 2;
    book.memberText[place] = ui::Format("%lld, %s %s", static_cast<long long>(m.number.Get()),
                                        m.firstName.Str().c_str(), m.lastName.Str().c_str());
    book.itemText[place] = f.title.View();
    book.count = place + 1;
  }

  // --- the figures of the last day of use and a year of takings ------------------------------
  c.lastUseDay = yesterday.day;
  c.SetClockCounters(counters::kShutdownMinute, At(yesterday, 20, 30));
  c.SetClockCounters(counters::kBackupMinute, At(yesterday, 9, 5));
  c.currentOperator = 1;
  c.transactionNumber = 4127;
  // Entry 1 is the day before yesterday, entry 2 the day before that, and so on for 365 days.
  // Weekend days draw from 150.00 to 420.00 and the others from 60.00 to 220.00.
  for (int i = 1; i <= 365; ++i) {
    const ui::LocalTime day = AddDays(yesterday, -i);
    const bool weekend = day.weekday == 0 || day.weekday == 5 || day.weekday == 6;
    c.TakingsHistory(i) =
        static_cast<float>(random.Between(weekend ? 15000 : 6000, weekend ? 42000 : 22000)) /
        100.0f;
  }
  c.takingsToday = 268.40f;
  // Reads history entry 1, so it has to come after the loop that fills it.
  c.takingsLastDay = c.TakingsHistory(1).Get();
  c.RentalsToday() = 74;
  c.ReturnsToday() = 69;
  c.RentalsLastDay() = 58;
  c.ReturnsLastDay() = 61;
  for (int k = 2; k < 20; ++k) {
    c.rentalsLog[k] = DemoFigures::kFirstFilm + random.Between(0, DemoFigures::kFilms - 1);
    c.returnsLog[k] = DemoFigures::kFirstFilm + random.Between(0, DemoFigures::kFilms - 1);
  }
  c.NewMembersToday() = 2;
  // Yesterday's and this month's counters by band and category.
  c.counters[counters::kRentalsToday] = 74;
  // Month figures are the day's figure times the day of the month, as if each day had been the
  // same: on the 12th, 74 * 12 = 888.
  c.counters[counters::kRentalsMonth] = 74 * yesterday.day;
  for (int b = 1; b <= 8; ++b) {
    c.counters[counters::kRentalsToday + b] = 9;
    c.counters[counters::kRentalsMonth + b] = 9 * yesterday.day;
  }
  c.counters[counters::kOtherBandRentalsToday] = 2;
  c.counters[counters::kOtherBandRentalsToday + counters::kMonthOffset] = 2 * yesterday.day;
  for (int k = 1; k <= 9; ++k) {
    c.counters[counters::kCategoryRentalsToday + k] = 5;
    c.counters[counters::kCategoryRentalsMonth + k] = 5 * yesterday.day;
    c.counters[counters::kUpperCategoryRentalsToday + k] = 3;
    c.counters[counters::kUpperCategoryRentalsMonth + k] = 3 * yesterday.day;
  }
  c.DayFigure(figure::kFormat1RentalsToday) = 61;
  c.DayFigure(figure::kFormat2RentalsToday) = 13;
  c.DayFigure(figure::kStockSalesToday) = 17;

  if (auto e = WriteRecords(dir, kFilmFile, films); !e.empty()) return e;
  if (auto e = WriteRecords(dir, kMemberFile, members); !e.empty()) return e;
  if (auto e = WriteRecords(dir, kStockFile, stock); !e.empty()) return e;
  if (!WriteWholeFile(dir, kConfigFile, &c, sizeof c)) return "cannot write kv.cfg";
  StoreHeading h = Heading("KAVENDO DEMO VIDEO");
  if (!WriteWholeFile(dir, kHeadingFile, &h, sizeof h)) return "cannot write ADDRESS.VT";
  return WriteRecords(dir, kReservationFile, diary);
}

namespace {

// Writes `count` records made by `make(i, record)` in large blocks.
template <typename Record, typename Make>
std::string WriteLargeFile(const std::filesystem::path& dir, std::string_view name,
                           std::int64_t count, Make make) {
  auto file = DataFile::Open(dir, name, DataFile::Mode::Truncate);
  if (!file) return "cannot create " + std::string(name);
  constexpr std::int64_t kBlock = 8192;
  // One block is reused for all records, so make is handed whatever an earlier round left there
  // and has to set the whole record. This is why the callers start from a blank record or a
  // memset.
  std::vector<Record> block(static_cast<std::size_t>(kBlock));
  for (std::int64_t done = 0; done < count;) {
    // The last block is cut to what is left: 10000 records go out as 8192 and 1808.
    const std::int64_t n = std::min(kBlock, count - done);
    for (std::int64_t i = 0; i < n; ++i) make(done + i, block[static_cast<std::size_t>(i)]);
    if (!file->WriteAt(done * static_cast<std::int64_t>(sizeof(Record)), block.data(),
                       static_cast<std::size_t>(n) * sizeof(Record)))
      return "cannot write " + std::string(name);
    done += n;
  }
  return {};
}

}  // namespace

std::string MakeLargeShop(const std::filesystem::path& dir, const LargeShopSize& size,
                          const ui::LocalTime& today, const LargeShopDetail& detail) {
  if (auto e = PrepareDirectory(dir); !e.empty()) return e;
  if (size.films < 1 || size.members < 1 || size.stock < 1) return "every file needs a record";
  const FilmRecord blankFilm = NewFilmRecord();
  const MemberRecord blankMember = NewMemberRecord();
  // About one slot in a hundred was freed by a deletion, so the index has work to sort.
  auto e =
      WriteLargeFile<FilmRecord>(dir, kFilmFile, size.films, [&](std::int64_t i, FilmRecord& f) {
        f = blankFilm;
        // Frees places 50, 147, 244 and so on. The early return keeps detail.film away from
        // deleted slots.
        if (detail.deletedSlots && i % 97 == 50) {
          f.number = -1;
          return;
        }
        f.number = i + 1;
        // The adjective changes with each record and the noun every 24, giving 576 titles before
        // they repeat: i = 25 is LAST RIVER.
        f.title = std::string(kAdjectives[static_cast<std::size_t>(i % 24)]) + " " +
                  std::string(kNouns[static_cast<std::size_t>(i / 24 % 24)]);
        f.category = kInstallationCategoryCodes[static_cast<std::size_t>(i % 15)];
        f.format = "DVD";
        f.chargeBand = static_cast<std::int32_t>(1 + i % 8);
        if (detail.film) detail.film(i, f);
      });
  if (!e.empty()) return e;
  e = WriteLargeFile<MemberRecord>(
      dir, kMemberFile, size.members, [&](std::int64_t i, MemberRecord& m) {
        m = blankMember;
        if (detail.deletedSlots && i % 101 == 60) {
          m.number = -1;
          m.lastName.Clear();
          return;
        }
        m.number = detail.firstMember + i;
        // Same scheme as the film titles, with 30 * 24 = 720 names before they repeat: i = 31 is
        // MARY JONES.
        m.lastName = kLastNames[static_cast<std::size_t>(i % 30)];
        m.firstName = kFirstNames[static_cast<std::size_t>(i / 30 % 24)];
        m.joinDate = "01/01/2020";
        if (detail.member) detail.member(i, m);
      });
  if (!e.empty()) return e;
  e = WriteLargeFile<StockRecord>(dir, kStockFile, size.stock, [&](std::int64_t i, StockRecord& s) {
    std::memset(&s, 0, sizeof s);
    s.number = i + 1;
    s.description = "STOCK LINE";
    s.quantity = 10;
    s.salePrice = 1.0f;
  });
  if (!e.empty()) return e;
  ConfigRecord c = InstallationConfig();
  // Marked as used today, unlike the demo shop, whose last use is yesterday.
  c.lastUseDay = today.day;
  c.SetClockCounters(counters::kShutdownMinute, At(today, 8, 0));
  if (!WriteWholeFile(dir, kConfigFile, &c, sizeof c)) return "cannot write kv.cfg";
  StoreHeading h = Heading("KAVENDO LARGE SHOP");
  if (!WriteWholeFile(dir, kHeadingFile, &h, sizeof h)) return "cannot write ADDRESS.VT";
  return WriteRecords(dir, kReservationFile, EmptyReservationBooks());
}

}  // namespace kv::seed
