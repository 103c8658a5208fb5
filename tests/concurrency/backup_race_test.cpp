// Scheduled backups taken while client terminals commit rentals and returns of two items at a
// time: each copy must be a shop as it stood between two commits.
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "counter/client_transactions.h"
#include "net/client_calls.h"
#include "net/service_fixture.h"
#include "store/backup_settings.h"
#include "store/scheduled_backup.h"

namespace kv::test {
namespace {

// Each terminal has one member and two films of its own, so no rental is refused because of
// another terminal and any failed call is a real failure.
constexpr int kTerminals = 3;
constexpr int kCopies = 6;
constexpr store::MemberNumber kFirstMember = 100;

// Reads a data file as an array of raw records, so Record has to be trivially copyable and laid
// out as on disk. Bytes after the last whole record are dropped, and a file that cannot be opened
// gives an empty vector.
template <typename Record>
std::vector<Record> ReadRecords(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Record> records(bytes.size() / sizeof(Record));
  std::memcpy(records.data(), bytes.data(), records.size() * sizeof(Record));
  return records;
}

class BackupRace : public ServedShop {
 protected:
  // Films and members are added before Serve, so that the shop has them when it starts to answer.
  void SetUp() override {
    for (int n = 1; n <= 2 * kTerminals; ++n)
      shop.films.push_back(Film(n, "FILM " + std::to_string(n)));
    for (int t = 0; t < kTerminals; ++t)
      shop.members.push_back(Member(kFirstMember + t, "MEMBER" + std::to_string(t)));
    Serve();
  }
};

TEST_F(BackupRace, EveryCopyHasEachLoanOnBothSides) {
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0}, commits{0};
  std::vector<std::thread> terminals;
  for (int t = 0; t < kTerminals; ++t) {
    terminals.emplace_back([&, t] {
      auto c = Connect();
      if (!c) {
        // Counting this as a failure also releases the main thread, which would otherwise wait for
        // commits that never come.
        ++failures;
        return;
      }
      counter::ClientRentalRequest rent{};
      std::strcpy(rent.clientText, "TERMINAL");
      rent.member = kFirstMember + t;
      counter::ClientReturnRequest back{};
      std::strcpy(back.clientText, "TERMINAL");
      back.member = kFirstMember + t;
      for (int k = 0; k < 2; ++k) {
        // Terminal 1, for example, rents items 3 and 4 for member 101.
        rent.items[k] = back.items[k] = 2 * t + 1 + k;
        rent.days[k] = 2;
      }
      // stop is tested between full rounds, so a terminal returns what it rented before it ends.
      while (!stop) {
        if (net::CallClientRental(*c, rent) != 0) ++failures;
        if (net::CallClientReturn(*c, back) != 0) ++failures;
        commits += 2;
      }
    });
  }
  std::vector<std::filesystem::path> copies;
  for (int k = 0; k < kCopies; ++k) {
    // Each into a directory of its own: the clock stands still, the terminals do not.
    const store::BackupSettings settings{"b" + std::to_string(k), 1, 1};
    // Four more calls must finish before the next copy, which keeps traffic running between
    // backups.
    const int before = commits;
    while (commits < before + 4 && failures == 0) std::this_thread::yield();
    const store::BackupReport report = store::TakeScheduledBackup(shop.shop(), settings);
    // Not an ASSERT: leaving the test here would destroy threads that are still joinable, and that
    // ends the whole program.
    EXPECT_EQ(report.outcome, store::BackupOutcome::Verified) << report.line;
    copies.push_back(report.copy);
  }
  stop = true;
  // The joins come before the first ASSERT and before the copies are read.
  for (std::thread& t : terminals) t.join();
  ASSERT_EQ(failures.load(), 0);

  for (const auto& copy : copies) {
    // The checkpoint before the copy left nothing for a replay to add.
    EXPECT_EQ(std::filesystem::file_size(copy / "journal.dat"), 0u) << copy;
    const auto films = ReadRecords<store::FilmRecord>(copy / "film.dat");
    const auto members = ReadRecords<store::MemberRecord>(copy / "member.dat");
    // Also false when the member is missing from the copy.
    auto holds = [&](store::MemberNumber number, std::int64_t item) {
      for (const store::MemberRecord& m : members)
        if (m.number.Get() == number)
          for (const auto& loan : m.onLoan)
            if (loan.Get() == item) return true;
      return false;
    };
    // A loan is written in the film and in the member's record. This loop finds films lent to a
    // member who does not list them; the next one finds the reverse, which this direction would
    // miss.
    for (const store::FilmRecord& f : films) {
      if (f.onLoanTo.Get() == 0) continue;
      EXPECT_TRUE(holds(f.onLoanTo.Get(), f.number.Get())) << copy << " film " << f.number.Get();
    }
    for (const store::MemberRecord& m : members) {
      for (const auto& loan : m.onLoan) {
        if (loan.Get() == 0) continue;
        // One record has to match both the item and the member; an item lent to someone else does
        // not count.
        bool lent = false;
        for (const store::FilmRecord& f : films)
          lent |= f.number.Get() == loan.Get() && f.onLoanTo.Get() == m.number.Get();
        EXPECT_TRUE(lent) << copy << " member " << m.number.Get() << " item " << loan.Get();
      }
    }
  }
}

}  // namespace
}  // namespace kv::test
