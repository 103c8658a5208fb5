// The main PC's records behind a rental: the commit takes what the first look read only when
// nothing was written in between, and reads again (and sees the change) otherwise.
#include "counter/store_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "counter/client_transactions.h"
#include "members/member_test_support.h"
#include "store/record_files.h"
#include "store/time_stamp.h"

namespace kv::test {
namespace {

using counter::Records;

// The real file system, counting the reads of film.dat.
class FilmReadCounter : public store::PosixFileSystem {
 public:
  int Open(const std::filesystem::path& path, store::OpenMode mode) override {
    const int handle = PosixFileSystem::Open(path, mode);
    if (handle >= 0 && path.filename() == "film.dat") films_.insert(handle);
    return handle;
  }
  void Close(int handle) override {
    films_.erase(handle);
    PosixFileSystem::Close(handle);
  }
  std::int64_t Read(int handle, std::int64_t offset, void* data, std::size_t size) override {
    if (films_.count(handle)) ++filmReads;
    return PosixFileSystem::Read(handle, offset, data, size);
  }
  int filmReads = 0;

 private:
  std::set<int> films_;
};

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
         ASSERT_TRUE(store::WriteFilmSlot(lock, t.shop(), 2, Film(3, "CASABLANCA 2")));
       },
       Records::Done, true},
      {"a terminal rents one of the items",
       [](TempShop& t) {
         counter::ClientRentalRequest r{};
         r.member = 101;
         r.items[0] = 2;
         r.days[0] = 2;
         ASSERT_EQ(counter::ClientRental(t.shop(), r), 0);
       },
       Records::Moved, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilmReadCounter files;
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
    files.filmReads = 0;
    counter::RentalCommit commit{rental, m, t.clock.Now()};
    EXPECT_EQ(records.CommitRental(commit), c.result);
    EXPECT_EQ(files.filmReads > 0, c.readsAgain);
    EXPECT_EQ(t.ReadFilm(0).onLoanTo, c.result == Records::Done ? 100 : 0);
  }
}

}  // namespace
}  // namespace kv::test
