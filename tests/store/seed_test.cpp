// Shops made by kavendo-seed open cleanly and hold what they promise.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "seed_shop.h"
#include "store/dates.h"
#include "store/opendata.h"
#include "store/record_files.h"
#include "support/temp_shop.h"

namespace kv::store {
namespace {

using test::TempShop;

TEST(Seed, NewShopOpensAsAFirstRun) {
  TempShop t;
  ASSERT_EQ(seed::MakeNewShop(t.dir()), "");
  ASSERT_TRUE(t.OpenAsIs());
  Shop& shop = t.shop();
  // The new file is not empty: it holds one slot, already marked deleted, so no item is live.
  EXPECT_EQ(std::tuple(shop.films.slotCount, shop.films.deletedCount, shop.films.liveCount),
            std::tuple(1, 1, 0));
  EXPECT_EQ(std::tuple(shop.members.slotCount, shop.members.deletedCount), std::tuple(1, 1));
  EXPECT_EQ(std::tuple(shop.stock.slotCount, shop.stock.deletedCount), std::tuple(1, 1));
  const ConfigRecord& c = shop.config;
  // MakeNewShop is given no date, so this day has to come from opening the shop on the test clock.
  EXPECT_EQ(c.lastUseDay, t.clock.Now().day);
  EXPECT_EQ(c.returnDeadline, "20:00");
  for (int code = 1; code <= 18; ++code) EXPECT_EQ(c.CategoryCode(code).size(), 3u) << code;
  for (int band = 1; band <= 18; ++band) EXPECT_GT(c.BandPrice(band), 0) << band;
  EXPECT_GT(c.BandOverdue(1), 0);
  EXPECT_FALSE(c.receiptFooter.Empty());
  EXPECT_EQ(shop.heading.SiteName(), "KAVENDO VIDEO");
  // The record calls below take the lock as an argument, so it is held to the end of the test.
  DataLock lock(shop.dataMutex);
  EXPECT_EQ(NextFreeMemberNumber(lock, shop), seed::DemoFigures::kFirstMember);
  // The first item added takes the deleted slot.
  EXPECT_EQ(AddFilmRecord(lock, shop, test::Film(1, "FIRST")), 0);
}

TEST(Seed, DemoShopRollsItsFirstDayOverCleanly) {
  // Day, month, year. The day before is an ordinary one, then 29 February of a leap year, then the
  // last day of the old year.
  for (auto date : {std::tuple(15, 12, 2026), std::tuple(1, 3, 2028), std::tuple(1, 1, 2027)}) {
    TempShop t;
    t.clock.Set(std::get<2>(date), std::get<1>(date), std::get<0>(date));
    SCOPED_TRACE(std::get<0>(date));
    ASSERT_EQ(seed::MakeDemoShop(t.dir(), t.clock.Now()), "");
    // Diary and configuration are read before the shop opens, because opening rolls the day over
    // and changes both. The diary holds books of equal size end to end; the comparison below
    // leaves out the first four bytes of each.
    const std::string diaryBefore = t.ReadFile("resn.dat");
    const ConfigRecord before = t.ReadConfig();
    ASSERT_TRUE(t.OpenAsIs());  // no usage-gap question
    Shop& shop = t.shop();
    using F = seed::DemoFigures;
    EXPECT_EQ(shop.films.slotCount, F::kFilms + F::kGames);
    EXPECT_EQ(shop.films.deletedCount, F::kDeletedItems);
    EXPECT_EQ(shop.members.liveCount, F::kMembers);
    EXPECT_EQ(shop.members.deletedCount, F::kDeletedMembers);
    EXPECT_EQ(shop.stock.liveCount, F::kStockLines);
    EXPECT_EQ(shop.config.takingsLastDay, before.takingsToday);
    // The history moves down one place: the takings of the last day of use become entry 1, and the
    // old entry 1 becomes entry 2.
    EXPECT_EQ(shop.config.TakingsHistory(1), before.takingsToday);
    EXPECT_EQ(shop.config.TakingsHistory(2), before.TakingsHistory(1));
    // Tomorrow's book of the last day of use is today's now.
    EXPECT_EQ(t.ReadFile("resn.dat").substr(4, sizeof(ReservationBook) - 4),
              diaryBefore.substr(sizeof(ReservationBook) + 4, sizeof(ReservationBook) - 4));
  }
}

TEST(Seed, DemoLoansAgreeBetweenItemsAndMembers) {
  TempShop t;
  ASSERT_EQ(seed::MakeDemoShop(t.dir(), t.clock.Now()), "");
  ASSERT_TRUE(t.OpenAsIs());
  Shop& shop = t.shop();
  DataLock lock(shop.dataMutex);
  // Both maps go from item to member, one filled from the item records and the other from the
  // member records. Comparing them whole catches a loan that only one side knows of, as well as
  // one where the two name different members.
  std::map<ItemNumber, MemberNumber> byItem, byMember;
  int overdue = 0, owing = 0, inCredit = 0;
  for (std::int64_t slot = 0; slot < shop.films.slotCount; ++slot) {
    FilmRecord f;
    ASSERT_TRUE(ReadFilmSlot(lock, shop, slot, f));
    if (f.number > 0 && f.onLoanTo != 0) {
      byItem[f.number] = f.onLoanTo;
      const int late = DaysSinceStamp(f.dueBack.View(), t.clock.Now());  // 40: not yet due
      // Without the upper limit the 40 that stands for a loan not yet due would count as overdue.
      if (late >= 1 && late <= 30) ++overdue;
    }
  }
  for (std::int64_t slot = 0; slot < shop.members.slotCount; ++slot) {
    MemberRecord m;
    ASSERT_TRUE(ReadMemberSlot(lock, shop, slot, m));
    // Deleted slots are still within slotCount and have a negative number, so they are passed over
    // here.
    if (m.number < 0) continue;
    for (int k = 0; k < 10; ++k)
      if (m.onLoan[k] != 0) {
        byMember[m.onLoan[k]] = m.number;
        // Checked for each loan found, so members with nothing on loan are not held to it.
        EXPECT_NE(m.transactionOpen, 0);
      }
    owing += m.balance > 0;
    inCredit += m.balance < 0;
  }
  EXPECT_EQ(byItem, byMember);
  // Two empty maps would be equal too, so a fair number of loans is required.
  EXPECT_GE(byItem.size(), 20u);
  EXPECT_GT(overdue, 0);
  EXPECT_LT(overdue, static_cast<int>(byItem.size()));
  EXPECT_GT(owing, 0);
  EXPECT_GT(inCredit, 0);
}

// Whole files are compared byte for byte, so a random choice or an unset byte in a record would
// show up as a difference.
TEST(Seed, DemoIsTheSameEveryTime) {
  TempShop a, b;
  ASSERT_EQ(seed::MakeDemoShop(a.dir(), a.clock.Now()), "");
  ASSERT_EQ(seed::MakeDemoShop(b.dir(), b.clock.Now()), "");
  for (const char* name : {"film.dat", "member.dat", "mans.dat", "kv.cfg", "resn.dat"})
    EXPECT_EQ(a.ReadFile(name), b.ReadFile(name)) << name;
}

TEST(Seed, LargeShopOpens) {
  TempShop t;
  ASSERT_EQ(seed::MakeLargeShop(t.dir(), {5000, 700, 30}, t.clock.Now()), "");
  ASSERT_TRUE(t.OpenAsIs());
  Shop& shop = t.shop();
  EXPECT_EQ(shop.films.slotCount, 5000);
  // In whole numbers 5046 / 97 is 52, so roughly one slot in 97 is deleted. slotCount above still
  // includes them.
  EXPECT_EQ(shop.films.deletedCount, (5000 + 46) / 97);
  EXPECT_EQ(shop.members.slotCount, 700);
  EXPECT_EQ(shop.stock.liveCount, 30);
  DataLock lock(shop.dataMutex);
  // Slots count from 0 and items from 1, so item 4000 is expected in slot 3999.
  EXPECT_EQ(FindFilmSlot(lock, shop, 4000), 3999);
}

}  // namespace
}  // namespace kv::store
