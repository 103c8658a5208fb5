// Client terminals committing rentals and returns over the service, all at once, while the
// interface thread amends the same member and runs a settings form on the same shop. Run under
// ThreadSanitizer by scripts/test; here it checks that nothing one side did is lost by the other.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "counter/client_transactions.h"
#include "members/member_maintenance.h"
#include "net/client_calls.h"
#include "net/service_fixture.h"
#include "printing/printer_settings.h"
#include "store/record_files.h"
#include "store/settings_entry.h"

namespace kv::test {
namespace {

constexpr int kTerminals = 4;
constexpr int kRounds = 12;
constexpr store::MemberNumber kMember = 100;

counter::ClientRentalRequest Rent(std::int64_t item) {
  counter::ClientRentalRequest r{};
  std::strcpy(r.clientText, "TERMINAL");
  r.member = kMember;
  r.items[0] = item;
  r.days[0] = 2;
  r.takings = 1.0f;
  return r;
}

counter::ClientReturnRequest Return(std::int64_t item) {
  counter::ClientReturnRequest r{};
  std::strcpy(r.clientText, "TERMINAL");
  r.member = kMember;
  r.items[0] = item;
  r.takings = 0.5f;
  return r;
}

class CounterRace : public ServedShop {
 protected:
  void SetUp() override {
    for (int n = 1; n <= kTerminals; ++n)
      shop.films.push_back(Film(n, "FILM " + std::to_string(n)));
    shop.members = {Member(kMember, "SMITH", "JOHN")};
    Serve();
    // Every question the interface thread is asked is checked for a held lock.
    shop.ui.dataMutex = &shop.shop().dataMutex;
  }

  store::MemberRecord StoredMember() {
    store::Shop& s = shop.shop();
    store::DataLock lock(s.dataMutex);
    store::MemberRecord m{};
    const auto slot = store::FindMemberSlot(lock, s, kMember);
    EXPECT_TRUE(slot && store::ReadMemberSlot(lock, s, *slot, m));
    return m;
  }
};

TEST_F(CounterRace, ClientCommitsSurviveAmendsAndSettingsForms) {
  std::atomic<int> failures{0};
  std::atomic<int> terminalsDone{0};
  std::atomic<bool> clientsDone{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kTerminals; ++t) {
    threads.emplace_back([&, t] {
      auto c = Connect();
      if (!c) {
        ++failures;
        return;
      }
      const std::int64_t item = t + 1;
      for (int round = 0; round < kRounds; ++round) {
        if (net::CallClientRental(*c, Rent(item)) != 0) ++failures;
        if (net::CallClientReturn(*c, Return(item)) != 0) ++failures;
      }
      ++terminalsDone;
    });
  }
  // A terminal reading the settings while the interface thread changes them.
  threads.emplace_back([&] {
    auto c = Connect();
    while (c && !clientsDone) {
      if (!net::CallSettings(*c)) ++failures;
    }
  });

  store::Shop& s = shop.shop();
  s.currentMember = StoredMember();
  // The clerk works on until every terminal has finished, so the two sides overlap.
  int k = 0;
  std::string road;
  for (; k < kRounds || terminalsDone < kTerminals; ++k) {
    road = "ROAD " + std::to_string(k);
    shop.ui.ExpectForm("MEMBERFORM").Answer([road](ui::Form& f) {
      f.Type("road", road);
      return std::string("ok");
    });
    members::AmendCurrentMember(s);
    shop.ui.ExpectForm("Till configuration").Answer([k](ui::Form& f) {
      f.Type("repeat", std::to_string(k % 10 + 1));
      return std::string("ok");
    });
    printing::TillConfiguration(s);
  }
  for (int t = 0; t < kTerminals; ++t) threads[static_cast<std::size_t>(t)].join();
  clientsDone = true;
  threads.back().join();
  shop.ui.Verify();

  EXPECT_EQ(failures.load(), 0);
  // The clerk's last amend and every client commit are both on file: the amends took the loans
  // afresh, so none is left behind.
  const store::MemberRecord m = StoredMember();
  EXPECT_EQ(m.road.View(), road);
  EXPECT_EQ(m.transactionOpen.Get(), 0);
  for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(m.onLoan[slot].Get(), 0) << slot;
  for (int n = 1; n <= kTerminals; ++n) {
    const store::FilmRecord f = shop.ReadFilm(n - 1);
    EXPECT_EQ(f.rentalCount.Get(), kRounds) << n;
    EXPECT_EQ(f.onLoanTo.Get(), 0) << n;
  }
  // The settings forms wrote their own fields only: the clients' figures all count.
  const store::ConfigRecord c = store::SettingsSnapshot(s);
  EXPECT_EQ(c.Setting(store::setting::kTillRepeat), (k - 1) % 10 + 1);
  EXPECT_EQ(c.transactionNumber.Get(), kTerminals * kRounds);
  EXPECT_EQ(c.rentalsLog[0].Get(), kTerminals * kRounds);
  EXPECT_EQ(c.returnsLog[0].Get(), kTerminals * kRounds);
  EXPECT_FLOAT_EQ(c.takingsToday.Get(), 1.5f * kTerminals * kRounds);
}

}  // namespace
}  // namespace kv::test
