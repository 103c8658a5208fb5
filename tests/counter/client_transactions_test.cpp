// Client rentals and returns (operations 7 and 8): checks before any write, the record updates,
// the figures, the balance rule and the log.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <type_traits>

#include "counter/pricing.h"
#include "net/client_calls.h"
#include "net/service_fixture.h"
#include "store/config.h"
#include "store/record_files.h"
#include "support/crash_runs.h"
#include "support/faulty_file_system.h"

namespace kv::test {
namespace {

using namespace kv::net;
using counter::ClientRentalRequest;
using counter::ClientReturnRequest;

// Builds a rental request in which whatever is not set here is zero, because `{}` clears the
// structure first. An item of 0 is an empty entry, so a caller can leave gaps, as in {0, 7, 0, 8}.
// The period goes into each entry passed, gaps included. The list must be no longer than the
// request's arrays.
ClientRentalRequest Rent(std::int64_t member, std::vector<std::int64_t> items, int days = 3) {
  ClientRentalRequest r{};
  std::strcpy(r.clientText, "TERMINAL 2");
  r.member = member;
  for (std::size_t i = 0; i < items.size(); ++i) {
    r.items[i] = items[i];
    r.days[i] = days;
  }
  return r;
}

// The same for a return, which carries no periods. The different terminal name tells its log
// entries from those of a rental.
ClientReturnRequest Return(std::int64_t member, std::vector<std::int64_t> items) {
  ClientReturnRequest r{};
  std::strcpy(r.clientText, "TERMINAL 3");
  r.member = member;
  for (std::size_t i = 0; i < items.size(); ++i) r.items[i] = items[i];
  return r;
}

// Tests send requests through the connected client and then read the stored records, figures and
// log back, so a right answer with a wrong update still fails.
class ClientTransactions : public ServedShop {
 protected:
  // Films go in by number, so film n sits in slot n - 1; FilmOnDisk and the direct slot writes
  // below rely on that. A loan is filled in on both sides, film and member, because a return is
  // refused with 12 when the film is out to somebody else.
  void SetUp() override {
    for (int n = 1; n <= 12; ++n) shop.films.push_back(Film(n, "FILM " + std::to_string(n), 2));
    shop.members = {Member(100, "SMITH", "JOHN"), Member(101, "JONES"), Member(102, "BROWN")};
    // Member 101 holds films 1-6 in slots 0-5.
    for (int s = 0; s < 6; ++s) {
      shop.members[1].onLoan[s] = s + 1;
      shop.films[static_cast<std::size_t>(s)].onLoanTo = 101;
    }
    // The open state stays at 2 while loans remain and drops to 0 with the last return. The total
    // of 6.00 is the previous value that the next rental adds to.
    shop.members[1].transactionOpen = 2;
    shop.members[1].transactionTotal = 6.0f;
    // Prices are held in hundredths: 250 shows up as 2.50 in a film's revenue, and the overdue
    // rate of 100 as 1.00.
    shop.config.SetBandPrice(2, 250);
    shop.config.SetBandOverdue(2, 100);
    shop.config.SetCategoryCode(3, "ACT");
    shop.config.filmFormat = "VHS";
    shop.config.gameFormat = "PLAY";
    Serve();
  }
  // A call that gets no answer becomes -1, which is not among the expected codes, so a broken
  // connection cannot pass for a refusal.
  std::int32_t Rental(const ClientRentalRequest& r) {
    return CallClientRental(*client, r).value_or(-1);
  }
  std::int32_t Returned(const ClientReturnRequest& r) {
    return CallClientReturn(*client, r).value_or(-1);
  }
  store::FilmRecord FilmOnDisk(int number) { return shop.ReadFilm(number - 1); }
};

// Each refusal must come before the first write. In the cases with several items the first one
// could be rented on its own, so a commit that checked and wrote item by item would leave film 7
// marked as out. Comparing the whole files catches that.
TEST_F(ClientTransactions, RentalChecksComeBeforeAnyWrite) {
  const std::string filmsBefore = shop.ReadFile("film.dat");
  const std::string membersBefore = shop.ReadFile("member.dat");
  // The codes seen here are 2 for a member number outside the accepted range, 3 for a member or
  // item not found, 12 for an item that is already out or named twice, and 8 for too many loans.
  struct Case {
    ClientRentalRequest request;
    std::int32_t code;
  } cases[] = {
      {Rent(0, {7}), 2},
      {Rent(20000000000001LL, {7}), 2},
      {Rent(555, {7}), 3},
      {Rent(100, {7, 99}), 3},            // the second item is not in the index
      {Rent(100, {7, 1}), 12},            // the second item is on loan: the first stays in stock
      {Rent(100, {7, 0, 7}), 12},         // the same item twice
      {Rent(101, {7, 8, 9, 10, 11}), 8},  // 6 held + 5 is more than 10
  };
  for (const Case& c : cases) EXPECT_EQ(Rental(c.request), c.code) << c.request.member.Get();
  EXPECT_EQ(shop.ReadFile("film.dat"), filmsBefore);
  EXPECT_EQ(shop.ReadFile("member.dat"), membersBefore);
  // A refused rental uses up no transaction number either.
  EXPECT_EQ(shop.shop().config.transactionNumber, 0);
}

// Follows one rental through the places it is recorded: film, member, day figures and log. Member
// 101 already fills loan slots 0 to 5, so the two new items must land in slots 6 and 7.
TEST_F(ClientTransactions, RentalFillsFreeSlotsMovesTheItemOnAndCounts) {
  // Film 7 was last rented two days ago on the days marked in its maps.
  {
    store::DataLock lock(shop.shop().dataMutex);
    store::FilmRecord f = FilmOnDisk(7);
    f.lastRental = "09:0013/12/2026";
    // Bit 0 of each map stands for the day of the last rental. Two days later the maps move up by
    // two and bit 0 is set again: 0b101 becomes 0b10101, and 0b11 becomes 0b1101.
    f.SetRentalMap30(0b101);
    f.rentalDays7 = 0b11;
    f.lastRenters[0] = 1;
    f.lastRenters[1] = 2;
    f.lastRenters[2] = 3;
    f.category = "ACT";
    ASSERT_TRUE(store::WriteFilmSlot(lock, shop.shop(), 6, f));
  }
  // The loan slots follow the order of the items, not their position in the request: entries 1 and
  // 3 go to slots 6 and 7. The period is read from the item's own entry, so film 8 takes days[3].
  ClientRentalRequest r = Rent(101, {0, 7, 0, 8});  // sparse entries
  r.days[3] = 0;                                    // film 8 is a day return
  r.offer = 2;
  r.balanceBefore = 0.0f;
  r.balanceAfter = 1.5f;  // the balance on file is as the terminal read it
  r.rentalValue = 5.0f;
  r.takings = 5.0f;
  r.rentalCredits = 4;
  ASSERT_EQ(Rental(r), 0);

  const std::string now = "10:3015/12/2026";
  store::FilmRecord f7 = FilmOnDisk(7), f8 = FilmOnDisk(8);
  EXPECT_EQ(f7.onLoanTo, 101);
  EXPECT_EQ(f7.rentalCount, 1);
  // Revenue comes from the band price, 250 / 100 = 2.50, and not from the 5.00 the terminal sent.
  // It does not grow with the period: film 8, a day return, earns the same.
  EXPECT_FLOAT_EQ(f7.totalRevenue, 2.5f);
  EXPECT_EQ(f7.lastRental.View(), now);
  EXPECT_EQ(f7.dueBack.View(), counter::DueStampAfter(3, shop.clock.Now()));
  EXPECT_EQ(f7.dueBack.View(), "10:3018/12/2026");
  // The masks keep the 30 and 7 days that the maps cover, so bits above them do not affect the
  // comparison.
  EXPECT_EQ(f7.RentalMap30() & 0x3fffffffu, 0b10101u);
  EXPECT_EQ(f7.rentalDays7 & 0x7f, 0b1101);
  // The oldest renter drops out at the front and the new one joins at the end: 1, 2, 3 becomes 2,
  // 3, 101.
  EXPECT_EQ(f7.lastRenters[0], 2);
  EXPECT_EQ(f7.lastRenters[2], 101);
  EXPECT_EQ(f8.dueBack.View(), now);  // day return: due at the rental time
  EXPECT_FLOAT_EQ(f8.totalRevenue, 2.5f);
  EXPECT_EQ(f8.RentalMap30(), 1u);  // never rented before

  store::MemberRecord m = shop.ReadMember(1);
  EXPECT_EQ(m.onLoan[6], 7);
  EXPECT_EQ(m.onLoan[7], 8);
  EXPECT_EQ(m.onLoanRented[6].View(), now);
  EXPECT_EQ(m.onLoanDue[6].View(), "10:3018/12/2026");
  EXPECT_EQ(m.lastUsed.View(), now);
  EXPECT_EQ(m.totalRented, 2);
  EXPECT_EQ(m.transactionOpen, 2);
  // The balance moves by after minus before: 0 + (1.50 - 0) = 1.50.
  EXPECT_FLOAT_EQ(m.balance, 1.5f);
  EXPECT_FLOAT_EQ(m.transactionTotal, 11.0f);  // rental value + the previous value
  EXPECT_EQ(m.rentalCredits, 4);

  const store::ConfigRecord& c = shop.shop().config;
  // One number is used per rental, however many items it holds.
  EXPECT_EQ(c.transactionNumber, 1);
  EXPECT_FLOAT_EQ(c.takingsToday, 5.0f);
  // Entry 0 counts the day's items, and the latest item numbers stand at the end of the array,
  // newest last.
  EXPECT_EQ(c.rentalsLog[0], 2);
  EXPECT_EQ(c.rentalsLog[18], 7);
  EXPECT_EQ(c.rentalsLog[19], 8);
  EXPECT_EQ(c.counters[60], 2);
  EXPECT_EQ(c.counters[70], 2);
  EXPECT_EQ(c.counters[62], 1);  // film 7, band 2
  // Film 8 is in band 2 as well, but a day return is counted here instead of under its band, which
  // is why the band's counter is 1 and not 2.
  EXPECT_EQ(c.counters[69], 1);  // film 8, a day return
  EXPECT_EQ(c.counters[82], 2);  // both in category 3, "ACT"
  EXPECT_EQ(c.counters[92], 2);
  EXPECT_FLOAT_EQ(c.DayFigure(403), 2.0f);  // format "VHS"
  EXPECT_FLOAT_EQ(c.DayFigure(408), 2.0f);  // offer 2

  // The search text starts with a line break, so the entry must begin on a line of its own.
  EXPECT_NE(shop.ReadFile("bun4.dat")
                .find("\r\n10:30 15/12/2026 Client rental: 2"
                      "\r\nClient: TERMINAL 2\r\n"
                      "Member 101 JONES, 2 items\r\nTakings: 5.00\r\n"),
            std::string::npos);
}

// Requests at the edge of what is accepted: no items at all, a member filled to exactly ten loans,
// and a balance that is out of date.
TEST_F(ClientTransactions, RentalEdgeCases) {
  // Nothing requested for a member with nothing on loan.
  ASSERT_EQ(Rental(Rent(100, {})), 0);
  store::MemberRecord m = shop.ReadMember(0);
  // An empty rental is committed and logged, but it does not open a transaction.
  EXPECT_EQ(m.transactionOpen, 0);
  EXPECT_NE(shop.ReadFile("bun4.dat").find("Member 100 SMITH, 0 items\r\n"), std::string::npos);

  // A member holding 6 can take 4.
  EXPECT_EQ(Rental(Rent(101, {7, 8, 9, 10})), 0);
  EXPECT_EQ(shop.ReadMember(1).onLoan[9], 10);

  // The balance changed meanwhile: it moves by the terminal's difference.
  {
    // The lock ends with this block, so the test thread does not hold the data mutex while it
    // waits for the service to answer the rental.
    store::DataLock lock(shop.shop().dataMutex);
    store::MemberRecord brown = shop.ReadMember(2);
    brown.balance = 7.0f;
    ASSERT_TRUE(store::WriteMemberSlot(lock, shop.shop(), 2, brown));
  }
  ClientRentalRequest r = Rent(102, {11});
  r.balanceBefore = 5.0f;
  r.balanceAfter = 0.0f;
  ASSERT_EQ(Rental(r), 0);
  // 7.00 on file + (0.00 - 5.00) = 2.00. Storing the terminal's own result of 0.00 would lose the
  // 2.00 added since it read the member.
  EXPECT_FLOAT_EQ(shop.ReadMember(2).balance, 2.0f);
}

// Control characters in logged text become one space each, so the length stays the same and the
// text stays on its line. A "\r\n" therefore shows as two spaces in the expected entries, and
// "\n\t" does too.
TEST_F(ClientTransactions, TerminalTextCannotWriteLinesOfItsOwnIntoTheLog) {
  {
    // A name stored with a line break (by an older terminal) is logged on its line too.
    store::DataLock lock(shop.shop().dataMutex);
    store::MemberRecord brown = shop.ReadMember(2);
    brown.lastName = "BROWN\r\n";
    ASSERT_TRUE(store::WriteMemberSlot(lock, shop.shop(), 2, brown));
  }
  ClientRentalRequest rent = Rent(102, {11});
  // This text imitates a complete log entry. Written as it stands, it would start a line with a
  // time and date like a real one.
  std::strcpy(rent.clientText, "TILL\r\n10:31 15/12/2026  Switched off.\r\n");
  ASSERT_EQ(Rental(rent), 0);
  ClientReturnRequest back = Return(102, {11});
  std::strcpy(back.clientText, "TILL\n\t2");
  ASSERT_EQ(Returned(back), 0);
  const std::string log = shop.ReadFile("bun4.dat");
  EXPECT_NE(log.find("\r\nClient: TILL  10:31 15/12/2026  Switched off.  \r\n"
                     "Member 102 BROWN  , 1 items\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("\r\nClient: TILL  2\r\nMember 102 BROWN  \r\n"), std::string::npos);
  // The words may appear within the client line, but not at the start of a line.
  EXPECT_EQ(log.find("\r\n10:31 15/12/2026  Switched off."), std::string::npos);
}

// As for rentals, the cases with two items begin with one that could be returned, so film 1 and
// its loan slot show whether something was written before the second item was checked.
TEST_F(ClientTransactions, ReturnChecksComeBeforeAnyWrite) {
  {
    store::DataLock lock(shop.shop().dataMutex);
    // Only the index entry goes. Member 101 still lists film 2 as a loan, which sets up the last
    // case: an item the member holds but the index no longer finds gives 3.
    store::RemoveFilmEntry(lock, shop.shop(), 2);  // film 2 deleted while on loan
  }
  // Puts film 7 out to member 102 for the 12 case. This rental writes both files, so it has to
  // come before they are read for comparison.
  ASSERT_EQ(Rental(Rent(102, {7})), 0);
  const std::string filmsBefore = shop.ReadFile("film.dat");
  const std::string membersBefore = shop.ReadFile("member.dat");
  struct Case {
    ClientReturnRequest request;
    std::int32_t code;
  } cases[] = {
      {Return(-1, {1}), 2},
      {Return(555, {1}), 3},
      {Return(100, {1}), 8},      // nothing on loan
      {Return(101, {1, 7}), 12},  // film 7 is on loan to someone else
      {Return(101, {1, 1}), 12},
      {Return(101, {1, 2}), 3},  // the second item is no longer in the index
  };
  for (const Case& c : cases) EXPECT_EQ(Returned(c.request), c.code) << c.request.member.Get();
  EXPECT_EQ(shop.ReadFile("film.dat"), filmsBefore);
  EXPECT_EQ(shop.ReadFile("member.dat"), membersBefore);
  EXPECT_EQ(FilmOnDisk(1).onLoanTo, 101);
  EXPECT_EQ(shop.ReadMember(1).onLoan[0], 1);
}

// Items go back in a different order from the loan slots, which shows that slots are found by item
// number while the history follows the order of the request.
TEST_F(ClientTransactions, ReturnClearsLoansHistoryAndFigures) {
  ClientReturnRequest r = Return(101, {3, 1});
  r.balanceBefore = 0.0f;
  r.balanceAfter = 1.5f;
  r.takings = 1.0f;
  ASSERT_EQ(Returned(r), 0);
  store::FilmRecord f3 = FilmOnDisk(3);
  EXPECT_EQ(f3.onLoanTo, 0);
  EXPECT_EQ(f3.dueBack.View(), std::string(15, ' '));
  EXPECT_FLOAT_EQ(f3.totalRevenue, 1.0f);  // one day of the band's overdue rate
  store::MemberRecord m = shop.ReadMember(1);
  EXPECT_EQ(m.onLoan[0], 0);
  EXPECT_EQ(m.onLoan[2], 0);
  // Slots are emptied in place and not closed up, so film 2 stays in slot 1 between two free ones.
  EXPECT_EQ(m.onLoan[1], 2);
  EXPECT_EQ(m.transactionOpen, 2);
  // The history is filled from the end, newest last: 3 and then 1, as the request named them.
  EXPECT_EQ(m.lastItems[8], 3);
  EXPECT_EQ(m.lastItems[9], 1);
  EXPECT_EQ(m.lastItemsReturned[9].View(), "10:3015/12/2026");
  EXPECT_EQ(m.lastReturned.View(), "10:3015/12/2026");
  // The same balance rule as for a rental: 0 + (1.50 - 0) = 1.50.
  EXPECT_FLOAT_EQ(m.balance, 1.5f);
  const store::ConfigRecord& c = shop.shop().config;
  EXPECT_EQ(c.returnsLog[0], 2);
  EXPECT_EQ(c.returnsLog[19], 1);
  EXPECT_FLOAT_EQ(c.takingsToday, 1.0f);
  EXPECT_NE(shop.ReadFile("bun4.dat")
                .find("\r\n10:30 15/12/2026 Client return\r\nClient: TERMINAL "
                      "3\r\nMember 101 JONES\r\nTakings: 1.00\r\n"),
            std::string::npos);

  // The last items back: nothing is open any more.
  ASSERT_EQ(Returned(Return(101, {2, 4, 5, 6})), 0);
  EXPECT_EQ(shop.ReadMember(1).transactionOpen, 0);
  // With the last loan gone, the member is answered like one who never had a loan.
  EXPECT_EQ(Returned(Return(101, {2})), 8);
}

// Terminals renting and returning for one member at once never lose an update.
TEST_F(ClientTransactions, ConcurrentRentalsAndReturnsForOneMember) {
  // Each terminal uses its own film, 7 to 10, so a 12 is not expected and at most four of the ten
  // slots are in use at once. What they share is the member record and the day's figures.
  constexpr int kTerminals = 4, kRounds = 15;
  std::vector<std::thread> terminals;
  std::atomic<int> failures{0};
  for (int t = 0; t < kTerminals; ++t) {
    terminals.emplace_back([&, t] {
      // Each thread opens its own connection. Failures are counted in an atomic and checked after
      // the join, not asserted inside the thread.
      auto c = Connect();
      if (!c) {
        ++failures;
        return;
      }
      const std::int64_t item = 7 + t;
      for (int round = 0; round < kRounds; ++round) {
        ClientRentalRequest rent = Rent(100, {item});
        rent.takings = 1.0f;
        ClientReturnRequest back = Return(100, {item});
        back.takings = 1.0f;
        // If the rental fails, the return is not sent, and the round counts as one failure.
        if (CallClientRental(*c, rent) != 0 || CallClientReturn(*c, back) != 0) ++failures;
      }
    });
  }
  for (auto& t : terminals) t.join();
  EXPECT_EQ(failures.load(), 0);
  store::MemberRecord m = shop.ReadMember(0);
  EXPECT_EQ(m.totalRented, kTerminals * kRounds);
  EXPECT_EQ(m.transactionOpen, 0);
  for (int s = 0; s < 10; ++s) EXPECT_EQ(m.onLoan[s], 0);
  for (int t = 0; t < kTerminals; ++t) {
    EXPECT_EQ(FilmOnDisk(7 + t).rentalCount, kRounds);
    EXPECT_EQ(FilmOnDisk(7 + t).onLoanTo, 0);
  }
  const store::ConfigRecord& c = shop.shop().config;
  EXPECT_EQ(c.rentalsLog[0], kTerminals * kRounds);
  EXPECT_EQ(c.returnsLog[0], kTerminals * kRounds);
  EXPECT_EQ(c.transactionNumber, kTerminals * kRounds);
  // Each round takes 1.00 twice, so 4 terminals with 15 rounds give 2 * 60 = 120.00.
  EXPECT_FLOAT_EQ(c.takingsToday, 2.0f * kTerminals * kRounds);
}

// Negative item numbers are answered 3, like items that are not on file, and amounts that are not
// finite are answered 2. NaN needs its own care: an ordered comparison with it is false, so a
// plain "above the limit" test would let it pass.
TEST_F(ClientTransactions, RefusedValuesWriteNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Starts from a request that would be accepted and lets `change` spoil one value, so the refusal
  // can only come from that value or from the items given.
  auto rent = [&](std::vector<std::int64_t> items, auto change) {
    ClientRentalRequest r = Rent(100, std::move(items));
    change(r);
    return Rental(r);
  };
  auto back = [&](std::vector<std::int64_t> items, auto change) {
    ClientReturnRequest r = Return(101, std::move(items));
    change(r);
    return Returned(r);
  };
  // Works on a copy of member 100. An add needs a number not yet in use, hence 300; an amend keeps
  // 100, so both calls differ from a good one only in the changed amount.
  auto member = [&](bool add, auto change) {
    store::MemberRecord m = shop.ReadMember(0);
    if (add) m.number = 300;
    change(m);
    return add ? CallAddMember(*client, ClientImageOf(m)).value_or(-1)
               : CallAmendMember(*client, ClientImageOf(m)).value_or(-1);
  };
  auto none = [](auto&) {};
  const std::string filmsBefore = shop.ReadFile("film.dat");
  const std::string membersBefore = shop.ReadFile("member.dat");
  const std::string logBefore = shop.ReadFile("bun4.dat");
  // The calls are held as functions and run in the loop below, where `what` names the one that
  // failed.
  struct Case {
    const char* what;
    std::function<std::int32_t()> call;
    std::int32_t code;
  } cases[] = {
      {"rent item -1", [&] { return rent({-1}, none); }, 3},
      {"rent item -1 after a good one",
       [&] {
         return rent({7, -1}, none);
       },
       3},
      {"rent a huge negative item", [&] { return rent({INT64_MIN}, none); }, 3},
      {"return item -1", [&] { return back({-1}, none); }, 3},
      {"return a held item and -1",
       [&] {
         return back({1, -1}, none);
       },
       3},
      {"rent NaN takings", [&] { return rent({7}, [&](auto& r) { r.takings = nan; }); }, 2},
      {"rent INF balance after", [&] { return rent({7}, [&](auto& r) { r.balanceAfter = inf; }); },
       2},
      {"rent -INF balance before",
       [&] { return rent({7}, [&](auto& r) { r.balanceBefore = -inf; }); }, 2},
      {"rent NaN rental value", [&] { return rent({7}, [&](auto& r) { r.rentalValue = nan; }); },
       2},
      {"return NaN takings", [&] { return back({1}, [&](auto& r) { r.takings = nan; }); }, 2},
      {"return INF balance after",
       [&] { return back({1}, [&](auto& r) { r.balanceAfter = inf; }); }, 2},
      {"add with NaN discount", [&] { return member(true, [&](auto& m) { m.discount = nan; }); },
       2},
      {"amend with INF discount", [&] { return member(false, [&](auto& m) { m.discount = inf; }); },
       2},
      {"amend with NaN balance", [&] { return member(false, [&](auto& m) { m.balance = nan; }); },
       2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.code) << c.what;
  EXPECT_EQ(shop.ReadFile("film.dat"), filmsBefore);
  EXPECT_EQ(shop.ReadFile("member.dat"), membersBefore);
  EXPECT_EQ(shop.ReadFile("bun4.dat"), logBefore);
  EXPECT_FLOAT_EQ(shop.shop().config.takingsToday, 0.0f);
  // The refused add must not be counted as a new member.
  EXPECT_EQ(shop.shop().config.NewMembersToday(), 0);
}

// Amounts within 1,000,000 either way and periods of 0 to 365 days are taken; anything else is
// refused with 2 before a byte is written, so no terminal can push a figure to infinity or a due
// date centuries ahead.
TEST_F(ClientTransactions, WireValuesOutsideTheLimitsAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A float cannot hold 1,000,000.01: it rounds to 1,000,000. This is the next amount above.
  const float aboveLimit = std::nextafter(1e6f, inf);
  enum Field { Before, After, Value, Takings };
  // Sets one amount on either type of request. The rental value is compiled only for rentals: in a
  // generic lambda `if constexpr` drops the branch for the other type, and decay strips the
  // reference so that the types compare equal.
  auto money = [](auto& r, Field f, float v) {
    if (f == Before) r.balanceBefore = v;
    if (f == After) r.balanceAfter = v;
    if (f == Takings) r.takings = v;
    if constexpr (std::is_same_v<std::decay_t<decltype(r)>, ClientRentalRequest>)
      if (f == Value) r.rentalValue = v;
  };
  const std::string filmsBefore = shop.ReadFile("film.dat");
  const std::string membersBefore = shop.ReadFile("member.dat");
  const std::string logBefore = shop.ReadFile("bun4.dat");
  // Seven bad amounts, each in four rental fields and three return fields, make 49 refusals.
  for (float bad : {nan, inf, -inf, 3.4e38f, -3.4e38f, aboveLimit, -aboveLimit}) {
    for (Field f : {Before, After, Value, Takings}) {
      ClientRentalRequest rent = Rent(100, {7});
      money(rent, f, bad);
      EXPECT_EQ(Rental(rent), 2) << "rental, field " << f << ", " << bad;
      // For a return, `money` would set nothing here. The request would stay good and be
      // committed, and the file comparisons below would fail.
      if (f == Value) continue;
      ClientReturnRequest back = Return(101, {1});
      money(back, f, bad);
      EXPECT_EQ(Returned(back), 2) << "return, field " << f << ", " << bad;
    }
  }
  // The bad period sits on the second item, after a good one, so periods too must be checked
  // before the first item is written.
  for (int days : {-1, 366, INT32_MAX, INT32_MIN}) {
    ClientRentalRequest rent = Rent(100, {7, 8});
    rent.days[1] = days;
    EXPECT_EQ(Rental(rent), 2) << days << " days";
  }
  // Each amount within the limit, moved by a difference beyond it (the balance on file is 0).
  ClientRentalRequest moved = Rent(100, {7});
  // The balance would become 0 + (1,000,000 - -1,000,000) = 2,000,000, although neither amount is
  // over the limit by itself.
  moved.balanceBefore = -1e6f;
  moved.balanceAfter = 1e6f;
  EXPECT_EQ(Rental(moved), 2);
  EXPECT_EQ(shop.ReadFile("film.dat"), filmsBefore);
  EXPECT_EQ(shop.ReadFile("member.dat"), membersBefore);
  EXPECT_EQ(shop.ReadFile("bun4.dat"), logBefore);
  EXPECT_FLOAT_EQ(shop.shop().config.takingsToday, 0.0f);
  EXPECT_EQ(shop.shop().config.transactionNumber, 0);

  // The edges themselves are taken; a period in an empty entry is not read.
  ClientRentalRequest edge = Rent(100, {7, 8}, 0);
  edge.days[1] = 365;
  edge.days[5] = -1;
  edge.balanceAfter = 1e6f;
  // Rounds to exactly 1,000,000 as a float, so it is within the limit.
  edge.rentalValue = 1000000.01f;
  edge.takings = -1e6f;
  ASSERT_EQ(Rental(edge), 0);
  EXPECT_EQ(FilmOnDisk(7).dueBack.View(), FilmOnDisk(7).lastRental.View());
  // The first five characters are the time, so this compares the date alone: 365 days on from
  // 15/12/2026.
  EXPECT_EQ(FilmOnDisk(8).dueBack.View().substr(5), "15/12/2027");
  EXPECT_FLOAT_EQ(shop.ReadMember(0).balance, 1e6f);
  ClientReturnRequest back = Return(101, {1});
  back.balanceAfter = -1e6f;
  back.takings = 1e6f;
  ASSERT_EQ(Returned(back), 0);
  EXPECT_FLOAT_EQ(shop.ReadMember(1).balance, -1e6f);
  // The rental's -1,000,000 and the return's +1,000,000 cancel out.
  EXPECT_FLOAT_EQ(shop.shop().config.takingsToday, 0.0f);
}

// --- a crash at any write or sync of a commit ---------------------------------------------------

// Member 101 holds film 1; films 2 and 3 are in. Takings so far: 10.00.
void CrashShop(TempShop& t) {
  // Small enough to state each expected value before and after a commit. The return gives back the
  // member's only loan, so it also closes the open transaction.
  t.films = {Film(1, "ONE", 2), Film(2, "TWO", 2), Film(3, "THREE", 2)};
  t.films[0].onLoanTo = 101;
  t.members = {Member(100, "SMITH"), Member(101, "JONES")};
  t.members[1].onLoan[0] = 1;
  t.members[1].transactionOpen = 2;
  t.members[1].totalRented = 5;
  t.config.takingsToday = 10.0f;
  t.config.SetBandPrice(2, 250);
}

// Two items, so a cut between their writes would show one film out and the other still in.
ClientRentalRequest CrashRental() {
  ClientRentalRequest r = Rent(101, {2, 3});
  r.takings = 5.0f;
  return r;
}

ClientReturnRequest CrashReturn() {
  ClientReturnRequest r = Return(101, {1});
  r.takings = 2.0f;
  return r;
}

// Commits on a fresh shop with the cut at write or sync n (0: none) and saves as the next
// SaveConfig would; acknowledged when the terminal was answered 0.
CutRun RunCommitWithCut(TempShop& t, const std::function<std::int32_t(store::Shop&)>& commit,
                        Cut cut, int n) {
  // The commit is called directly on the shop, with no service between, so the answer is the
  // commit's own return value.
  return RunWithCut(
      t, cut, n,
      [](TempShop& s) {
        CrashShop(s);
        EXPECT_TRUE(s.Open());
      },
      [&](TempShop& s) {
        // The answer is noted before the save, so a cut that strikes during the save does not turn
        // a commit already confirmed into a refused one.
        const bool acknowledged = commit(s.shop()) == 0;
        store::DataLock lock(s.shop().dataMutex);
        (void)store::SaveConfig(lock, s.shop());
        return acknowledged;
      });
}

// The shop after a run holds the commit wholly or not at all, and wholly when it was answered 0.
void ExpectWholeOrNothing(TempShop& t, const CutRun& run, bool rental) {
  // The slots follow the order in which CrashShop adds the records; member 101 is in slot 1.
  const store::FilmRecord f1 = t.ReadFilm(0), f2 = t.ReadFilm(1), f3 = t.ReadFilm(2);
  const store::MemberRecord m = t.ReadMember(1);
  const store::ConfigRecord& c = t.shop().config;
  auto holds = [&](std::int64_t item) {
    for (int s = 0; s < 10; ++s)
      if (m.onLoan[s] == item) return true;
    return false;
  };
  // Every film and the member's loans agree, whatever happened.
  for (const auto& [film, number] : {std::pair{f1, 1}, {f2, 2}, {f3, 3}})
    EXPECT_EQ(film.onLoanTo == 101, holds(number)) << "film " << number;
  // One film decides whether the commit counts as applied, and the remaining values must then
  // agree with it. Without an acknowledgement both outcomes are accepted, because a cut can come
  // after the commit is stored but before it is answered.
  const bool applied = rental ? f2.onLoanTo == 101 : f1.onLoanTo == 0;
  if (run.acknowledged) {
    EXPECT_TRUE(applied) << "acknowledged, then lost";
  }
  if (rental) {
    // Applied, the rental gives 5 + 2 = 7 items rented and takings of 10.00 + 5.00 = 15.00.
    EXPECT_EQ(f3.onLoanTo, applied ? 101 : 0);
    EXPECT_EQ(m.totalRented, applied ? 7 : 5);
    EXPECT_FLOAT_EQ(c.takingsToday, applied ? 15.0f : 10.0f);
    EXPECT_EQ(c.rentalsLog[0], applied ? 2 : 0);
    EXPECT_EQ(c.transactionNumber, applied ? 1 : 0);
  } else {
    // Applied, the return gives takings of 10.00 + 2.00 = 12.00.
    EXPECT_EQ(m.transactionOpen, applied ? 0 : 2);
    EXPECT_FLOAT_EQ(c.takingsToday, applied ? 12.0f : 10.0f);
    EXPECT_EQ(c.returnsLog[0], applied ? 1 : 0);
  }
}

// First runs each commit without a cut to count its writes and syncs, then repeats it with a cut
// at those points.
TEST(ClientCommitCrash, EveryWriteAndSyncOfARentalAndAReturn) {
  struct Commit {
    const char* name;
    bool rental;
    std::function<std::int32_t(store::Shop&)> run;
  } commits[] = {
      {"rental", true, [](store::Shop& s) { return counter::ClientRental(s, CrashRental()); }},
      {"return", false, [](store::Shop& s) { return counter::ClientReturn(s, CrashReturn()); }},
  };
  for (const Commit& commit : commits) {
    SCOPED_TRACE(commit.name);
    CutRun clean;
    {
      TempShop t;
      // With n at 0 nothing is cut, so the kind of cut named here has no effect.
      clean = RunCommitWithCut(t, commit.run, Cut::FailWrite, 0);
      ASSERT_TRUE(clean.acknowledged);
      SCOPED_TRACE("uncut");
      ExpectWholeOrNothing(t, clean, commit.rental);
    }
    // The journal entry, the log entry, the slots, and the checkpoint's files.
    ASSERT_GE(clean.writes, 5);
    // These counts set how far the cuts below go. If they were too low, the loop would test little
    // and still pass.
    ASSERT_GE(clean.syncs, 3);
    ForEveryCut(clean, [&](Cut cut, int n) {
      // A new shop for each cut, so what one run leaves behind cannot affect the next.
      TempShop t;
      const CutRun run = RunCommitWithCut(t, commit.run, cut, n);
      ExpectWholeOrNothing(t, run, commit.rental);
    });
  }
}

}  // namespace
}  // namespace kv::test
