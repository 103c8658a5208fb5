// The main PC's records behind a rental: the commit takes what the first look read only when
// nothing was written in between, and reads again (and sees the change) otherwise.
#include "counter/store_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "counter/client_transactions.h"
#include "members/member_test_support.h"
#include "store/record_files.h"
#include "store/time_stamp.h"
#include "support/film_file_probe.h"

namespace kv::test {
namespace {

using counter::Records;

// Each case runs the same three steps in a new shop: CheckRental looks first, the case's own step
// may write, then CommitRental decides. The film file's read count shows whether the commit
// trusted the first look.
TEST(StoreRecords, TheCommitReadsAgainOnlyWhenSomethingWasWrittenSinceTheFirstLook) {
  struct Case {
    std::string name;
    std::function<void(TempShop&)> meanwhile;
    Records result;
    bool readsAgain;
  } cases[] = {
      {"nothing", [](TempShop&) {}, Records::Done, false},
      {"another film amended",
       [](TempShop& t) {
         store::DataLock lock(t.shop().dataMutex);
         // Slot 2 holds film 3, which the rental doesn't touch. The write still forces a second
         // read, but the result stays Done.
         ASSERT_TRUE(store::WriteFilmSlot(lock, t.shop(), 2, Film(3, "CASABLANCA 2")));
       },
       Records::Done, true},
      {"a terminal rents one of the items",
       [](TempShop& t) {
         counter::ClientRentalRequest r{};
         r.member = 101;
         // Item 2 is also the second item of the waiting rental, so the commit has to answer
         // Moved.
         r.items[0] = 2;
         r.days[0] = 2;
         ASSERT_EQ(counter::ClientRental(t.shop(), r), 0);
       },
       Records::Moved, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the shop so that it is destroyed after it: t keeps a pointer to it.
    FilmFileProbe files;
    TempShop t;
    t.files = &files;
    t.films = {Film(1, "ALIEN"), Film(2, "BRAZIL"), Film(3, "CASABLANCA")};
    t.members = {Member(100, "SMITH"), Member(101, "JONES")};
    ASSERT_TRUE(t.Open());

    counter::RentalTransaction rental;
    store::MemberRecord m = StoredMember(t, 100);
    const std::string stamp = store::MakeTimeStamp(t.clock.Now());
    for (int s = 0; s < 2; ++s) {
      m.onLoan[s] = s + 1;
      m.onLoanRented[s] = stamp;
      m.onLoanDue[s] = stamp;
      rental.newSlot[static_cast<std::size_t>(s)] = true;
    }
    rental.added = 2;
    counter::StoreRecords records(t.shop());
    ASSERT_EQ(records.CheckRental(counter::RentalCommit{rental, m, {}}), Records::Done);
    c.meanwhile(t);
    // Cleared here so that reads made by Open, CheckRental and the step in between don't count
    // against the commit.
    files.reads = 0;
    counter::RentalCommit commit{rental, m, t.clock.Now()};
    EXPECT_EQ(records.CommitRental(commit), c.result);
    EXPECT_EQ(files.reads > 0, c.readsAgain);
    // Slot 0 is film 1, which the other terminal left alone. Finding it still at 0 after Moved
    // shows that the refused commit did not write the free half of the rental.
    EXPECT_EQ(t.ReadFilm(0).onLoanTo, c.result == Records::Done ? 100 : 0);
  }
}

}  // namespace
}  // namespace kv::test
