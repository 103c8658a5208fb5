// The counter return: the item entry, the RETURN form, the writes with their history and
// figures, the debt allocation, the refund, the reservation notice, "Return then rent", and a
// terminal's commit for the same member while the clerk's forms are open.
#include "counter/return_items.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "counter/client_transactions.h"
#include "members/member_test_support.h"
#include "reservations/reservation_diary.h"
#include "store/config.h"
#include "support/crash_runs.h"
#include "support/faulty_file_system.h"

namespace kv::test {
namespace {

constexpr const char* kRented = "10:3012/12/2026";
constexpr const char* kDueYesterday = "10:3014/12/2026";  // one day late at 10:30 today
constexpr const char* kDueTomorrow = "10:3016/12/2026";
constexpr const char* kNow = "10:3015/12/2026";

// Puts an item on loan in a member's slot, on both records.
void Lend(TempShop& t, std::size_t member, int slot, store::ItemNumber item, const char* due) {
  store::MemberRecord& m = t.members[member];
  m.onLoan[slot] = item;
  m.onLoanRented[slot] = kRented;
  m.onLoanDue[slot] = due;
  m.transactionOpen = 2;
  store::FilmRecord& f = t.films[static_cast<std::size_t>(item - 1)];
  f.onLoanTo = m.number;
  f.dueBack = due;
  f.lastRental = kRented;
}

void SetUpShop(TempShop& t) {
  t.films = {Film(1, "ALIEN", 1), Film(2, "BRAZIL", 2), Film(3, "CASABLANCA", 1),
             Film(4, "DUNE", 1), Film(5, "ERASERHEAD", 1)};
  t.members = {Member(100, "SMITH", "JOHN"), Member(101, "JONES", "ANN")};
  t.members[0].title = "MR";
  t.members[0].road = "1 HIGH ST";
  t.config.SetBandOverdue(1, 100);
  t.config.SetBandOverdue(2, 50);
  t.config.Setting(store::setting::kAutoOfferItem) = 2;
  t.config.Setting(store::setting::kCashTenderedDialog) = 1;
  // Member 100 holds three items, the first two a day late.
  Lend(t, 0, 0, 1, kDueYesterday);
  Lend(t, 0, 1, 2, kDueYesterday);
  Lend(t, 0, 2, 3, kDueTomorrow);
  t.members[0].transactionTotal = 7.5f;
}

bool OpenShop(TempShop& t) {
  if (!t.Open()) return false;
  t.shop().operatorNumber = 1;
  t.ui.dataMutex = &t.shop().dataMutex;
  return true;
}

class ReturnTest : public ::testing::Test {
 protected:
  void SetUp() override { SetUpShop(shop); }
  void Open() { ASSERT_TRUE(OpenShop(shop)); }
  store::Shop& s() { return shop.shop(); }
  std::string Log() { return shop.ReadFile("bun4.dat"); }
  store::FilmRecord FilmOnDisk(int number) { return shop.ReadFilm(number - 1); }
  TempShop shop;
};

std::function<std::string(ui::Form&)> Tick(std::vector<bool> ticks) {
  return [ticks = std::move(ticks)](ui::Form& f) {
    for (std::size_t i = 0; i < ticks.size(); ++i)
      f["return" + std::to_string(i + 1)].checked = ticks[i];
    return std::string("return");
  };
}

TEST_F(ReturnTest, TwoOfThreeOneDayLatePaidInCash) {
  Open();
  const std::string before = Log();
  shop.ui.ExpectPrompt("Return item number:").Reply("2");
  shop.ui.ExpectForm("RETURN").Answer([](ui::Form& f) {
    EXPECT_EQ(f["member"].text, "100");
    EXPECT_EQ(f["name"].text, "MR JOHN SMITH");
    EXPECT_EQ(f["charge"].text, "7.50");
    EXPECT_EQ(f["item1"].text, "1, ALIEN");
    EXPECT_EQ(f["item3"].text, "3, CASABLANCA");
    EXPECT_EQ(f["rented2"].text, "12/12/2026");
    EXPECT_EQ(f["item4"].text, "");
    // Only the entered item is ticked.
    EXPECT_FALSE(f["return1"].checked);
    EXPECT_TRUE(f["return2"].checked);
    EXPECT_FALSE(f["return3"].checked);
    f["return1"].checked = true;
    return std::string("return");
  });
  shop.ui.ExpectForm("Arrears / overdue").Answer([](ui::Form& f) {
    EXPECT_EQ(f["items"].choices,
              (std::vector<std::string>{"1, ALIEN    1.00", "2, BRAZIL    0.50"}));
    EXPECT_EQ(f["overdue"].text, "1.50");
    return std::string("paid");
  });
  shop.ui.ExpectForm("Return complete").Answer(Press("ok"));
  counter::ReturnItems(s());
  shop.ui.Verify();

  for (int n : {1, 2}) {
    const store::FilmRecord f = FilmOnDisk(n);
    EXPECT_EQ(f.onLoanTo, 0);
    EXPECT_EQ(f.dueBack.View(), "");
  }
  EXPECT_FLOAT_EQ(FilmOnDisk(1).totalRevenue, 1.0f);
  EXPECT_FLOAT_EQ(FilmOnDisk(2).totalRevenue, 0.5f);
  EXPECT_EQ(FilmOnDisk(3).onLoanTo, 100);

  const store::MemberRecord m = StoredMember(shop, 100);
  EXPECT_EQ(m.onLoan[0], 0);
  EXPECT_EQ(m.onLoan[1], 0);
  EXPECT_EQ(m.onLoan[2], 3);
  EXPECT_EQ(m.transactionOpen, 2);
  EXPECT_FLOAT_EQ(m.balance, 0.0f);
  EXPECT_EQ(m.lastReturned.View(), kNow);
  // Returned in line order: item 1, then item 2 as the newest.
  EXPECT_EQ(m.lastItems[8], 1);
  EXPECT_EQ(m.lastItems[9], 2);
  EXPECT_EQ(m.lastItemsRented[9].View(), kRented);
  EXPECT_EQ(m.lastItemsReturned[9].View(), kNow);

  const store::ConfigRecord c = shop.ReadConfig();  // saved by the allocation
  EXPECT_EQ(c.returnsLog[0], 2);
  EXPECT_EQ(c.returnsLog[18], 1);
  EXPECT_EQ(c.returnsLog[19], 2);
  EXPECT_FLOAT_EQ(c.takingsToday, 1.5f);

  // The allocation writes the only entry.
  EXPECT_EQ(
      Log().substr(before.size()),
      "\r\n10:30 15/12/2026  Overdue return / arrears\r\nMember: 100 MR JOHN SMITH    1 HIGH ST"
      "\r\nArrears: 0.00, Fine: 1.50\r\nCash paid: 1.50 Owed: 0.00      Today's takings: 1.50"
      "\r\nOperator: 1, Administrator\r\n");
  EXPECT_EQ(shop.ui.PanelLines(),
            (std::vector<std::string>{"Film: 1, ALIEN", "Film: 2, BRAZIL", "returned at 10:30",
                                      "Member 100, SMITH", "  "}));
  EXPECT_EQ(shop.ui.beeps, 1);
}

// The shapes of a return that differ in their set-up and dialogue; each case runs on a shop of
// its own and checks what is on file afterwards.
TEST_F(ReturnTest, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void(TempShop&)> setUp;
    std::function<void(TempShop&)> dialogue;
    std::function<void(TempShop&, const std::string& newLog)> check;
    int returns = 1;  // ReturnItems runs this often
  };
  auto enter = [](TempShop& t, const char* entry) {
    t.ui.ExpectPrompt("Return item number:").Reply(entry);
  };
  const std::vector<Case> cases = {
      {"two days late one minute after the deadline",
       [](TempShop& t) {
         t.clock.Set(2026, 12, 15, 20, 1);
         t.films[0].dueBack = "10:3014/12/2026";
       },
       [&](TempShop& t) {
         enter(t, "1");
         t.ui.ExpectForm("RETURN").Answer(Tick({true}));
         t.ui.ExpectForm("Arrears / overdue").Answer([](ui::Form& f) {
           EXPECT_EQ(f["overdue"].text, "2.00");
           return std::string("owed");
         });
         t.ui.ExpectMessage("Amount left as owed", "Debt allocation");
         t.ui.ExpectForm("Return complete").Answer(Press("ok"));
       },
       [](TempShop& t, const std::string&) {
         EXPECT_FLOAT_EQ(t.ReadFilm(0).totalRevenue, 2.0f);
         EXPECT_FLOAT_EQ(StoredMember(t, 100).balance, 2.0f);  // the owed charge is stored
       }},
      {"an item on loan to a member who does not hold it is put back in stock",
       [](TempShop& t) { t.films[3].onLoanTo = 100; },
       [&](TempShop& t) {
         enter(t, "4");
         t.ui.ExpectMessage("Internal file mismatch. Corrected", "Problem");
       },
       [](TempShop& t, const std::string& log) {
         EXPECT_EQ(t.ReadFilm(3).onLoanTo, 0);
         EXPECT_EQ(StoredMember(t, 100).onLoan[0], 1);
         EXPECT_EQ(log, "");
       }},
      {"an item on loan to a member no longer on file is put back in stock",
       [](TempShop& t) { t.films[3].onLoanTo = 555; },
       [&](TempShop& t) {
         enter(t, "4");
         t.ui.ExpectMessage("Internal file mismatch. Corrected", "Problem");
       },
       [](TempShop& t, const std::string&) { EXPECT_EQ(t.ReadFilm(3).onLoanTo, 0); }},
      {"a ticked item whose record names another holder clears the member's slot only",
       [](TempShop& t) {
         t.films[2].onLoanTo = 101;
         t.films[2].dueBack = kDueTomorrow;
       },
       [&](TempShop& t) {
         enter(t, "1");
         t.ui.ExpectForm("RETURN").Answer(Tick({false, false, true}));
         t.ui.ExpectMessage("Internal file mismatch, corrected.", "Problem");
         t.ui.ExpectForm("Return complete").Answer(Press("ok"));
       },
       [](TempShop& t, const std::string& log) {
         EXPECT_EQ(t.ReadFilm(2).onLoanTo, 101);  // not written
         EXPECT_EQ(StoredMember(t, 100).onLoan[2], 0);
         EXPECT_NE(log.find("  Return\r\nMember 100, SMITH\r\nFilm: 3, CASABLANCA\r\n"),
                   std::string::npos);
       }},
      {"with every item ticked, unticking them all writes nothing",
       [](TempShop& t) { t.config.returnAllItems = 2; },
       [&](TempShop& t) {
         enter(t, "1");
         t.ui.ExpectForm("RETURN").Answer([](ui::Form& f) {
           for (const char* id : {"return1", "return2", "return3"}) EXPECT_TRUE(f[id].checked);
           return Tick({false, false, false})(f);
         });
       },
       [](TempShop& t, const std::string& log) {
         EXPECT_EQ(t.ReadFilm(0).onLoanTo, 100);
         EXPECT_EQ(StoredMember(t, 100).onLoan[0], 1);
         EXPECT_EQ(log, "");
         EXPECT_TRUE(t.ui.PanelLines().empty());
       }},
      {"arrears on an on-time return go through the debt allocation",
       [](TempShop& t) { t.members[0].balance = 3.0f; },
       [&](TempShop& t) {
         enter(t, "3");
         t.ui.ExpectForm("RETURN").Answer([](ui::Form& f) {
           EXPECT_TRUE(f["return3"].checked);
           return std::string("return");
         });
         t.ui.ExpectForm("Arrears / overdue").Answer([](ui::Form& f) {
           EXPECT_EQ(f["arrears"].text, "3.00");
           EXPECT_EQ(f["overdue"].text, "0.00");
           return std::string("paid");
         });
         t.ui.ExpectForm("Return complete").Answer(Press("ok"));
       },
       [](TempShop& t, const std::string& log) {
         EXPECT_FLOAT_EQ(StoredMember(t, 100).balance, 0.0f);
         EXPECT_FLOAT_EQ(t.shop().config.takingsToday, 3.0f);
         EXPECT_NE(log.find("Arrears: 3.00, Fine: 0.00"), std::string::npos);
         EXPECT_EQ(log.find("  Return\r\n"), std::string::npos);
       }},
      {"the last return clears the open transaction and logs the return",
       [](TempShop& t) {
         t.members[1].onLoan[3] = 5;  // after a gap left by an earlier return
         t.members[1].onLoanRented[3] = kRented;
         t.members[1].transactionOpen = 2;
         t.films[4].onLoanTo = 101;
         t.films[4].dueBack = kDueTomorrow;
       },
       [&](TempShop& t) {
         enter(t, "5");
         t.ui.ExpectForm("RETURN").Answer([](ui::Form& f) {
           EXPECT_EQ(f["item1"].text, "5, ERASERHEAD");
           return std::string("return");
         });
         t.ui.ExpectForm("Return complete").Answer(Press("ok"));
       },
       [](TempShop& t, const std::string& log) {
         const store::MemberRecord m = StoredMember(t, 101);
         EXPECT_EQ(m.transactionOpen, 0);
         EXPECT_EQ(m.onLoan[3], 0);
         EXPECT_EQ(log,
                   "\r\n10:30 15/12/2026  Return\r\nMember 101, JONES\r\nFilm: 5, ERASERHEAD"
                   "\r\nOperator: 1, Administrator\r\n");
       }},
      {"entries that end the return, silently or with a message", [](TempShop&) {},
       [&](TempShop& t) {
         for (const char* silent : {"0", "-3", "ABC", "20000000000001"}) enter(t, silent);
         t.ui.ExpectPrompt("Return item number:").Cancel();
         enter(t, "99");
         t.ui.ExpectMessage("Film does not exist", "Problem");
         enter(t, "5");
         t.ui.ExpectMessage("Film 5 is not on loan", "Problem");
       },
       [](TempShop& t, const std::string& log) {
         EXPECT_EQ(log, "");
         EXPECT_EQ(t.ReadFilm(0).onLoanTo, 100);
       },
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempShop t;
    SetUpShop(t);
    c.setUp(t);
    ASSERT_TRUE(OpenShop(t));
    const std::string before = t.ReadFile("bun4.dat");
    c.dialogue(t);
    for (int i = 0; i < c.returns; ++i) counter::ReturnItems(t.shop());
    t.ui.Verify();
    c.check(t, t.ReadFile("bun4.dat").substr(before.size()));
  }
}

// Refunds after a return: a refund that is not above 0 is refused and the form comes back; a
// cash refund comes out of the takings, a credit refund goes onto the member's account.
TEST_F(ReturnTest, CashAndCreditRefunds) {
  for (int s = 0; s < 2; ++s) shop.members[0].onLoanDue[s] = kDueTomorrow;
  shop.films[0].dueBack = shop.films[1].dueBack = kDueTomorrow;
  Open();
  const std::string before = Log();
  shop.ui.ExpectPrompt("Return item number:").Reply("1");
  shop.ui.ExpectForm("RETURN").Answer(Tick({true}));
  shop.ui.ExpectForm("Return complete").Answer(Press("cash"));
  shop.ui.ExpectPrompt("Amount to refund:").Reply("-2");
  shop.ui.ExpectMessage("Amount must be positive", "Problem");
  shop.ui.ExpectForm("Return complete").Answer(Press("cash"));
  shop.ui.ExpectPrompt("Amount to refund:").Reply("NAN");
  shop.ui.ExpectMessage("Amount must be positive", "Problem");
  shop.ui.ExpectForm("Return complete").Answer(Press("cash"));
  shop.ui.ExpectPrompt("Amount to refund:").Reply("2.00");
  counter::ReturnItems(s());
  EXPECT_FLOAT_EQ(s().config.takingsToday, -2.0f);

  shop.ui.ExpectPrompt("Return item number:").Reply("2");
  shop.ui.ExpectForm("RETURN").Answer(Tick({true}));  // item 2 is now the first line
  shop.ui.ExpectForm("Return complete").Answer(Press("credit"));
  shop.ui.ExpectPrompt("Amount to refund:").Reply("1.50");
  counter::ReturnItems(s());
  shop.ui.Verify();
  EXPECT_FLOAT_EQ(StoredMember(shop, 100).balance, -1.5f);
  EXPECT_FLOAT_EQ(s().config.takingsToday, -2.0f);

  const std::string log = Log().substr(before.size());
  const std::string returnOf1 =
      "\r\n10:30 15/12/2026  Return\r\nMember 100, SMITH\r\nFilm: 1, ALIEN"
      "\r\nOperator: 1, Administrator\r\n";
  const std::string refund =
      "\r\n10:30 15/12/2026  Refund on return\r\nMember: 100 MR JOHN SMITH    %s"
      "\r\nOperator: 1, Administrator\r\n";
  auto refundOf = [&](const char* amount) {
    std::string r = refund;
    return r.replace(r.find("%s"), 2, amount);
  };
  EXPECT_EQ(log.substr(0, returnOf1.size() + refundOf("2.00").size()),
            returnOf1 + refundOf("2.00"));
  EXPECT_TRUE(log.ends_with(refundOf("1.50")));
}

struct NotifyCase {
  const char* reserved;  // the item text as typed for today
  int notices;
};

class ReturnNotifyTest : public ::testing::TestWithParam<NotifyCase> {};

// A returned title that matches today's reservation (stored in capitals) is announced; one with
// an extra blank is not.
TEST_P(ReturnNotifyTest, ReturnedTitleAgainstTodaysReservations) {
  TempShop t;
  SetUpShop(t);
  t.config.Setting(store::setting::kNotifyOnReturn) = 2;
  for (int s = 0; s < 3; ++s) t.members[0].onLoanDue[s] = kDueTomorrow;
  t.films[0].dueBack = kDueTomorrow;
  ASSERT_TRUE(OpenShop(t));
  {
    store::DataLock lock(t.shop().dataMutex);
    auto today = reservations::ReadBook(lock, t.shop(), 0);
    ASSERT_TRUE(today);
    ASSERT_TRUE(reservations::StoreEntry(*today, "JONES", GetParam().reserved, 0));
    ASSERT_TRUE(reservations::WriteBook(lock, t.shop(), *today));
  }
  t.ui.ExpectPrompt("Return item number:").Reply("1");
  t.ui.ExpectForm("RETURN").Answer(Tick({true}));
  t.ui.ExpectForm("Return complete").Answer(Press("ok"));
  for (int i = 0; i < GetParam().notices; ++i) t.ui.ExpectMessage("ALIEN", "Film reserved");
  counter::ReturnItems(t.shop());
  t.ui.Verify();
  EXPECT_EQ(t.ui.PanelLines().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Table, ReturnNotifyTest,
                         ::testing::Values(NotifyCase{"ALIEN", 1}, NotifyCase{"alien", 1},
                                           NotifyCase{"ALIEN ", 0}));

TEST_F(ReturnTest, NoticeWithoutTheDiaryEndsTheReturn) {
  shop.config.Setting(store::setting::kNotifyOnReturn) = 2;
  Open();
  std::filesystem::remove(shop.dir() / "resn.dat");
  shop.ui.ExpectPrompt("Return item number:").Reply("3");
  shop.ui.ExpectForm("RETURN").Answer(Tick({false, false, true}));
  shop.ui.ExpectForm("Return complete").Answer(Press("ok"));
  shop.ui.ExpectMessage("Unable to open resn.dat in WM_CREATE.", "Fatal error");
  counter::ReturnItems(s());
  shop.ui.Verify();
  EXPECT_EQ(FilmOnDisk(3).onLoanTo, 0);  // the return itself stands
  EXPECT_TRUE(shop.ui.PanelLines().empty());
}

// F8: the member of the return rents straight away, into the slot the return freed.
TEST_F(ReturnTest, ReturnThenRentRentsToTheMemberOfTheReturn) {
  shop.members[0].onLoanDue[2] = kDueTomorrow;
  Open();
  shop.ui.ExpectPrompt("Return item number:").Reply("3");
  shop.ui.ExpectForm("RETURN").Answer(Tick({false, false, true}));
  shop.ui.ExpectForm("Return complete").Answer(Press("ok"));
  // No member prompt: the rental opens for member 100 with the two items still out.
  shop.ui.ExpectForm("RENTAL").Answer([](ui::Form& f) {
    EXPECT_EQ(f["member"].text, "100");
    EXPECT_EQ(f["onLoan"].text, "2 item(s) for 7.50");
    return std::string("item");
  });
  shop.ui.ExpectPrompt("Film number:").Reply("4");
  shop.ui.ExpectForm("RENTAL").Answer(Press("finish"));
  counter::ReturnThenRent(s());
  shop.ui.Verify();
  const store::MemberRecord m = StoredMember(shop, 100);
  EXPECT_EQ(m.onLoan[2], 4);
  EXPECT_EQ(FilmOnDisk(4).onLoanTo, 100);
  EXPECT_EQ(FilmOnDisk(3).onLoanTo, 0);
}

// F8 whose return takes nothing back rents to nobody, least of all the member current before.
TEST_F(ReturnTest, ReturnThenRentAfterNoReturnRentsNothing) {
  Open();
  s().currentMember = shop.members[1];  // from an earlier command
  const std::string before = Log();
  shop.ui.ExpectPrompt("Return item number:").Cancel();
  counter::ReturnThenRent(s());
  shop.ui.ExpectPrompt("Return item number:").Reply("3");
  shop.ui.ExpectForm("RETURN").Answer(Press("cancel"));
  counter::ReturnThenRent(s());
  shop.ui.Verify();
  EXPECT_EQ(Log(), before);
}

// A terminal returns one of the member's items while the clerk's RETURN form is open: the
// counter's return writes nothing. While the "Arrears / overdue" form is open: the terminal's
// return stands and the charge the clerk leaves owing is added to the member on file.
TEST_F(ReturnTest, ClientReturnForTheSameMemberMeanwhile) {
  for (const bool duringAllocation : {false, true}) {
    SCOPED_TRACE(duringAllocation);
    TempShop t;
    SetUpShop(t);
    ASSERT_TRUE(OpenShop(t));
    auto clientReturn = [&t] {
      counter::ClientReturnRequest r{};
      r.member = 100;
      r.items[0] = 3;
      std::int32_t code = -1;
      std::thread terminal([&] { code = counter::ClientReturn(t.shop(), r); });
      terminal.join();
      EXPECT_EQ(code, counter::client_code::kCommitted);
    };
    t.ui.ExpectPrompt("Return item number:").Reply("1");
    t.ui.ExpectForm("RETURN").Answer([&](ui::Form& f) {
      if (!duringAllocation) clientReturn();
      return Tick({true})(f);
    });
    if (duringAllocation) {
      t.ui.ExpectForm("Arrears / overdue").Answer([&](ui::Form&) {
        clientReturn();
        return std::string("owed");
      });
      t.ui.ExpectMessage("Amount left as owed", "Debt allocation");
      t.ui.ExpectForm("Return complete").Answer(Press("ok"));
    } else {
      t.ui.ExpectMessage("Update by client", "Problem");
    }
    counter::ReturnItems(t.shop());
    t.ui.Verify();

    const store::MemberRecord m = StoredMember(t, 100);
    EXPECT_EQ(m.onLoan[2], 0);  // the terminal's return
    EXPECT_EQ(t.ReadFilm(2).onLoanTo, 0);
    EXPECT_EQ(m.onLoan[0], duringAllocation ? 0 : 1);
    EXPECT_EQ(t.ReadFilm(0).onLoanTo, duringAllocation ? 0 : 100);
    EXPECT_FLOAT_EQ(m.balance, duringAllocation ? 1.0f : 0.0f);
    EXPECT_EQ(m.lastItems[9], 3);
    EXPECT_EQ(m.lastItems[8], duringAllocation ? 1 : 0);
  }
}

// A write that fails part way (the member's, past a file-size limit) puts back the items
// already written.
// The items and the member go to the disk as one commit: a failed write leaves both files, the
// log and the figures as they were.
TEST_F(ReturnTest, FailedCommitWritesNothing) {
  shop.members[0].onLoan[0] = 0;
  Lend(shop, 1, 0, 1, kDueTomorrow);
  FaultyFileSystem disk;
  shop.files = &disk;
  Open();
  const std::string filmsBefore = shop.ReadFile("film.dat");
  const std::string membersBefore = shop.ReadFile("member.dat");
  const std::string logBefore = Log();
  shop.ui.ExpectPrompt("Return item number:").Reply("1");
  shop.ui.ExpectForm("RETURN").Answer([&disk](ui::Form&) {
    disk.Reset();
    disk.FailWrite(1);
    return std::string("return");
  });
  shop.ui.ExpectMessage("Film.dat", "Problem");
  counter::ReturnItems(s());
  shop.ui.Verify();
  EXPECT_EQ(shop.ReadFile("film.dat"), filmsBefore);
  EXPECT_EQ(shop.ReadFile("member.dat"), membersBefore);
  EXPECT_EQ(Log(), logBefore);
  EXPECT_EQ(s().config.returnsLog[0], 0);
}

// --- a crash at any write or sync of a return's money ----------------------------------------

// Item 1 returned by member 100, and then its money: the debt allocation paid (2.00 owed before,
// 1.00 overdue), a cash refund of 2.00 or a credit refund of 1.50. Cut at any write or sync and
// opened again, the money is there with its log entry, once, or none of it is; and the return
// it follows is there whenever it is.
TEST(ReturnMoneyCrash, TheAllocationAndTheRefundsAtEveryCut) {
  struct Case {
    const char* name;
    bool late;
    std::function<void(ScriptedUi&)> money;
    std::string entry;
    float takings, balance;  // once applied; 0.00 and the balance before when not
  } cases[] = {
      {"allocation paid", true,
       [](ScriptedUi& ui) {
         ui.ExpectForm("Arrears / overdue").Answer(Press("paid"));
         ui.ExpectForm("Return complete").Answer(Press("ok"));
       },
       "  Overdue return / arrears", 3.0f, 0.0f},
      {"cash refund", false,
       [](ScriptedUi& ui) {
         ui.ExpectForm("Return complete").Answer(Press("cash"));
         ui.ExpectPrompt("Amount to refund:").Reply("2.00");
       },
       "  Refund on return", -2.0f, 0.0f},
      {"credit refund", false,
       [](ScriptedUi& ui) {
         ui.ExpectForm("Return complete").Answer(Press("credit"));
         ui.ExpectPrompt("Amount to refund:").Reply("1.50");
       },
       "  Refund on return", 0.0f, -1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float balanceBefore = c.late ? 2.0f : 0.0f;
    auto open = [&](TempShop& t) {
      SetUpShop(t);
      if (!c.late) {
        t.members[0].onLoanDue[0] = kDueTomorrow;
        t.films[0].dueBack = kDueTomorrow;
      }
      t.members[0].balance = balanceBefore;
      ASSERT_TRUE(OpenShop(t));
    };
    auto giveBack = [&](TempShop& t) {
      t.ui.TakeAnyMessage();
      t.ui.ExpectPrompt("Return item number:").Reply("1");
      t.ui.ExpectForm("RETURN").Answer(Tick({true}));
      c.money(t.ui);
      counter::ReturnItems(t.shop());
      t.ui.Forget();
      return t.ui.messages.empty();
    };
    auto expectWholeOrNothing = [&](TempShop& t, Cut cut, const CutRun& run) {
      const std::string log = t.ReadFile("bun4.dat");
      const auto at = log.find(c.entry);
      const bool applied = at != std::string::npos;
      if (applied) {
        EXPECT_EQ(log.find(c.entry, at + 1), std::string::npos) << log;
      }
      if (run.acknowledged && (cut == Cut::FailWrite || cut == Cut::FailSync)) {
        EXPECT_TRUE(applied) << "done without a message, then lost";
      }
      EXPECT_FLOAT_EQ(t.shop().config.takingsToday, applied ? c.takings : 0.0f);
      EXPECT_FLOAT_EQ(StoredMember(t, 100).balance, applied ? c.balance : balanceBefore);
      if (applied) {
        EXPECT_EQ(t.ReadFilm(0).onLoanTo, 0);
      }
      EXPECT_EQ(t.ReadFilm(0).onLoanTo == 0, StoredMember(t, 100).onLoan[0] == 0);
    };
    CutRun clean;
    {
      TempShop t;
      clean = RunWithCut(t, Cut::FailWrite, 0, open, giveBack);
      ASSERT_TRUE(clean.acknowledged);
      ASSERT_NE(t.ReadFile("bun4.dat").find(c.entry), std::string::npos);
      expectWholeOrNothing(t, Cut::FailWrite, clean);
    }
    ForEveryCut(clean, [&](Cut cut, int n) {
      TempShop t;
      expectWholeOrNothing(t, cut, RunWithCut(t, cut, n, open, giveBack));
    });
  }
}

}  // namespace
}  // namespace kv::test
