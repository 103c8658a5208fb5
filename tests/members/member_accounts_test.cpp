#include "members/member_accounts.h"

#include <cstring>

#include "member_test_support.h"
#include "store/commit.h"
#include "store/record_files.h"
#include "support/crash_runs.h"

namespace kv::test {
namespace {

// Member 1000 (balance 4.50, two prepaid rentals, a rental history) and the items that name it.
void AccountsShop(TempShop& t) {
  store::MemberRecord m = Member(1000, "SMITH", "JOHN");
  m.title = "MR";
  m.road = "1 HIGH ST";
  m.balance = 4.5f;
  m.rentalCredits = 2;
  m.lastUsed = "09:1501/12/2026";
  m.lastItems[9] = 7;
  m.ccExpiry = "12/27";
  store::MemberRecord other = Member(1001, "JONES");
  other.ccExpiry = "01/28";
  store::MemberRecord gone = DeletedMember();
  gone.ccExpiry = "02/29";
  t.members = {m, other, gone};
  store::FilmRecord rentedBy = Film(7, "HEAT");
  rentedBy.lastRenters[0] = 1000;
  rentedBy.lastRenters[2] = 1001;
  t.films = {rentedBy, Film(8, "ALIEN")};
  t.config.MemberStart() = 999;  // numbers from 1000
}

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AccountsShop(t);
    ASSERT_TRUE(t.Open());
  }
  std::string Log() { return t.ReadFile("bun4.dat"); }
  void ChooseMember1000() {
    t.ui.ExpectPrompt("Enter the member number (Enter to find):").WithProposed("1").Reply("1000");
  }
  TempShop t;
};

TEST_F(AccountsTest, LostCardNoOnlyStopsTheCard) {
  const store::MemberRecord before = StoredMember(t, 1000);
  ChooseMember1000();
  t.ui.ExpectAsk("Press Yes to copy to a new number.",
                 "Card stopped. The record may still be listed.")
      .Reply(ui::Answer::No);
  members::LostCard(t.shop());
  t.ui.Verify();
  store::MemberRecord after = StoredMember(t, 1000);
  EXPECT_EQ(after.category, 1000);
  after.category = before.category;
  EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0);
  EXPECT_EQ(t.shop().members.liveCount, 2);
}

TEST_F(AccountsTest, LostCardYesMovesTheAccountAndTheItemsFollow) {
  ChooseMember1000();
  t.ui.ExpectAsk("Press Yes to copy to a new number.").Reply(ui::Answer::Yes);
  t.ui.ExpectMessage("New number: 1002\r\nName: MR JOHN SMITH",
                     "Card stopped. Record may still be listed.");
  members::LostCard(t.shop());
  t.ui.Verify();

  const store::MemberRecord copy = StoredMember(t, 1002);
  ASSERT_EQ(copy.number, 1002);
  EXPECT_EQ(copy.category, 1);
  EXPECT_EQ(copy.lastName.View(), "SMITH");
  EXPECT_EQ(copy.road.View(), "1 HIGH ST");
  EXPECT_FLOAT_EQ(copy.balance, 4.5f);
  EXPECT_EQ(copy.rentalCredits, 2);
  EXPECT_EQ(copy.lastItems[9], 7);
  EXPECT_EQ(copy.lastUsed.View(), "09:1501/12/2026");
  // The stopped card stays listed under its number, without money to count twice.
  const store::MemberRecord old = StoredMember(t, 1000);
  EXPECT_EQ(old.category, 1000);
  EXPECT_EQ(old.lastName.View(), "SMITH");
  EXPECT_FLOAT_EQ(old.balance, 0.0f);
  EXPECT_EQ(old.rentalCredits, 0);
  // The item's renters now name the new card; another member's entry stays.
  const store::FilmRecord heat = t.ReadFilm(0);
  EXPECT_EQ(heat.lastRenters[0], 1002);
  EXPECT_EQ(heat.lastRenters[2], 1001);
  EXPECT_EQ(t.shop().currentMember.number, 1002);
  // The new record took the deleted slot.
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{"New member: 1002 MR SMITH", "  ",
                                                         "Member records: 3 (0 deleted)", "  "}));
}

TEST_F(AccountsTest, LostCardOfAnActiveMemberStopsButDoesNotCopy) {
  {
    store::DataLock lock(t.shop().dataMutex);
    store::MemberRecord m = StoredMember(t, 1000);
    m.transactionOpen = 2;
    m.onLoan[0] = 8;
    ASSERT_TRUE(
        store::WriteMemberSlot(lock, t.shop(), *store::FindMemberSlot(lock, t.shop(), 1000), m));
  }
  ChooseMember1000();
  t.ui.ExpectAsk("Press Yes to copy to a new number.").Reply(ui::Answer::Yes);
  t.ui.ExpectMessage("File cannot be copied", "Member is active");
  members::LostCard(t.shop());
  t.ui.Verify();
  EXPECT_EQ(StoredMember(t, 1000).category, 1000);
  EXPECT_FLOAT_EQ(StoredMember(t, 1000).balance, 4.5f);
  EXPECT_EQ(t.shop().members.liveCount, 2);
}

TEST_F(AccountsTest, AmendCreditSetsTheBalanceAndLogsIt) {
  const std::string logBefore = Log();
  t.shop().operatorNumber = 1;
  t.ui.ExpectNamePrompt("Amend credit").Reply("1000", "");
  t.ui.ExpectPrompt("1000 SMITH, owed:").WithProposed("4.50").Reply("-5.00");
  members::AmendCredit(t.shop());
  t.ui.Verify();
  EXPECT_FLOAT_EQ(StoredMember(t, 1000).balance, -5.0f);  // 5.00 of credit
  EXPECT_EQ(StoredMember(t, 1000).rentalCredits, 2);
  EXPECT_EQ(Log(), logBefore +
                       "\r\n10:30 15/12/2026  Credit amendment\r\nMember: 1000 SMITH\r\n"
                       "Before: 4.50, After: -5.00\r\n");
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{"Credit amended, member: 1000",
                                                         "Before: 4.50, after: -5.00", "  "}));
}

TEST_F(AccountsTest, AmendCreditKeepsTheBalanceForBadEntriesAndClientUpdates) {
  const std::string logBefore = Log();
  for (const char* entry : {"ABC", "nan", "1e9", "123456789", ""}) {
    t.ui.ExpectNamePrompt("Amend credit").Reply("1000", "");
    t.ui.ExpectPrompt("1000 SMITH, owed:").Reply(entry);
    t.ui.ExpectMessage("Invalid amount", "Problem");
    members::AmendCredit(t.shop());
    t.ui.Verify();
  }
  // A return at a client terminal settles part of the debt while the clerk types.
  t.ui.ExpectNamePrompt("Amend credit").Reply("1000", "");
  t.ui.ExpectPrompt("1000 SMITH, owed:").Reply("0").Then([this] {
    store::DataLock lock(t.shop().dataMutex);
    store::MemberRecord m = StoredMember(t, 1000);
    m.balance = 1.5f;
    ASSERT_TRUE(
        store::WriteMemberSlot(lock, t.shop(), *store::FindMemberSlot(lock, t.shop(), 1000), m));
  });
  t.ui.ExpectMessage("Updated by client.", "Problem");
  members::AmendCredit(t.shop());
  t.ui.Verify();
  EXPECT_FLOAT_EQ(StoredMember(t, 1000).balance, 1.5f);
  EXPECT_EQ(Log(), logBefore);
}

TEST_F(AccountsTest, ExpiryPurgeBlanksLiveMembersOnly) {
  const std::string logBefore = Log();
  t.shop().operatorNumber = 1;
  t.ui.ExpectAsk("Confirm", "Purge all customer expiry detail?").Reply(ui::Answer::Ok);
  t.ui.ExpectMessage("Complete", "Purge");
  members::PurgeCardExpiry(t.shop());
  t.ui.Verify();
  EXPECT_TRUE(StoredMember(t, 1000).ccExpiry.Empty());
  EXPECT_TRUE(StoredMember(t, 1001).ccExpiry.Empty());
  EXPECT_EQ(StoredMember(t, 1000).lastName.View(), "SMITH");
  store::MemberRecord deleted;
  std::memcpy(&deleted, t.ReadFile("member.dat").data() + 2 * sizeof deleted, sizeof deleted);
  EXPECT_EQ(deleted.ccExpiry.View(), "02/29");
  EXPECT_EQ(Log().substr(logBefore.size()),
            "\r\n10:30 15/12/2026  Purge credit card expiry\r\nOperator: 1, Administrator\r\n");

  t.ui.ExpectAsk("Confirm").Cancel();
  members::PurgeCardExpiry(t.shop());
}

// A commit since the journal's last checkpoint holds the member with the expiry: the purge is
// not undone by the replay after a crash.
TEST_F(AccountsTest, ExpiryPurgeIsNotUndoneByTheJournal) {
  {
    store::DataLock lock(t.shop().dataMutex);
    store::MemberRecord m = StoredMember(t, 1000);
    ASSERT_FALSE(m.ccExpiry.Empty());
    m.balance = 2.0f;
    store::Commit commit(t.shop());
    commit.Member(*store::FindMemberSlot(lock, t.shop(), 1000), m);
    commit.Figures(t.shop().config);
    ASSERT_EQ(commit.Apply(lock), store::CommitResult::Committed);
  }
  t.ui.ExpectAsk("Confirm", "Purge all customer expiry detail?").Reply(ui::Answer::Ok);
  t.ui.ExpectMessage("Complete", "Purge");
  members::PurgeCardExpiry(t.shop());
  t.ui.Verify();
  ASSERT_TRUE(t.OpenAsIs());  // as after a crash: the journal is replayed
  EXPECT_TRUE(StoredMember(t, 1000).ccExpiry.Empty());
  EXPECT_FLOAT_EQ(StoredMember(t, 1000).balance, 2.0f);
}

std::optional<std::int64_t> MemberSlot(TempShop& t, store::MemberNumber number) {
  store::DataLock lock(t.shop().dataMutex);
  return store::FindMemberSlot(lock, t.shop(), number);
}

// The move's commit is not written: the card stays stopped, but nothing moved, the new number
// is found neither now nor after a restart, and the move goes through once the disk is well.
TEST(LostCardMove, FailedCommitMovesNothing) {
  TempShop t;
  FaultyFileSystem disk;
  AccountsShop(t);
  t.files = &disk;
  ASSERT_TRUE(t.Open());
  const std::string films = t.ReadFile("film.dat");
  t.ui.ExpectPrompt("Enter the member number (Enter to find):").Reply("1000");
  t.ui.ExpectAsk("Press Yes to copy to a new number.").Reply(ui::Answer::Yes).Then([&disk] {
    disk.Reset();
    disk.FailWrite(2);  // the stopped card is write 1, the move's journal entry write 2
  });
  t.ui.ExpectMessage("Not able to write to member.dat", "Problem");
  members::LostCard(t.shop());
  t.ui.Verify();
  EXPECT_FALSE(MemberSlot(t, 1002));
  EXPECT_EQ(t.shop().members.liveCount, 2);
  EXPECT_EQ(t.shop().members.deletedCount, 1);
  EXPECT_EQ(t.shop().members.slotCount, 3);
  const store::MemberRecord old = StoredMember(t, 1000);
  EXPECT_EQ(old.category, 1000);
  EXPECT_FLOAT_EQ(old.balance, 4.5f);
  EXPECT_EQ(old.rentalCredits, 2);
  EXPECT_EQ(t.ReadFile("film.dat"), films);

  t.files = nullptr;
  ASSERT_TRUE(t.OpenAsIs());
  EXPECT_FALSE(MemberSlot(t, 1002));
  store::MemberRecord copy;
  {
    store::DataLock lock(t.shop().dataMutex);
    ASSERT_EQ(members::MoveAccount(lock, t.shop(), 1000, copy), members::MoveResult::Moved);
  }
  EXPECT_EQ(copy.number, 1002);
  EXPECT_EQ(MemberSlot(t, 1002), 2);  // the deleted slot, as the failed move would have taken
  EXPECT_FLOAT_EQ(StoredMember(t, 1002).balance, 4.5f);
}

// A move of member 1000's account, with two items following it, with the cut at write or sync n
// (0: none); the shop is then opened again from what is on disk.
CutRun MoveWithCut(TempShop& t, Cut cut, int n) {
  const auto open = [](TempShop& s) {
    AccountsShop(s);
    store::FilmRecord lately = Film(9, "DUNE");
    lately.lastRenters[1] = 1000;
    s.films.push_back(lately);
    ASSERT_TRUE(s.Open());
  };
  return RunWithCut(t, cut, n, open, [](TempShop& s) {
    store::DataLock lock(s.shop().dataMutex);
    store::MemberRecord copy;
    return members::MoveAccount(lock, s.shop(), 1000, copy) == members::MoveResult::Moved;
  });
}

// Whatever the cut, the new record, the old one and both items hold the move or none does, and
// a move reported done is there.
TEST(LostCardMoveCrash, EveryWriteAndSyncOfAMove) {
  CutRun clean;
  {
    TempShop t;
    clean = MoveWithCut(t, Cut::FailWrite, 0);
    ASSERT_TRUE(clean.acknowledged);
    EXPECT_EQ(t.ReadFilm(2).lastRenters[1], 1002);
  }
  ASSERT_GE(clean.writes, 5);  // the journal entry, two member slots, two item slots
  ASSERT_GE(clean.syncs, 1);
  ForEveryCut(clean, [](Cut cut, int n) {
    TempShop t;
    const CutRun run = MoveWithCut(t, cut, n);
    const bool applied = MemberSlot(t, 1002).has_value();
    const store::MemberRecord copy = StoredMember(t, 1002);
    EXPECT_EQ(copy.number, applied ? 1002 : 0);
    if (applied) {
      EXPECT_FLOAT_EQ(copy.balance, 4.5f);
      EXPECT_EQ(copy.rentalCredits, 2);
    }
    const store::MemberRecord old = StoredMember(t, 1000);
    EXPECT_FLOAT_EQ(old.balance, applied ? 0.0f : 4.5f);
    EXPECT_EQ(old.rentalCredits, applied ? 0 : 2);
    EXPECT_EQ(t.ReadFilm(0).lastRenters[0], applied ? 1002 : 1000);
    EXPECT_EQ(t.ReadFilm(0).lastRenters[2], 1001);
    EXPECT_EQ(t.ReadFilm(2).lastRenters[1], applied ? 1002 : 1000);
    EXPECT_EQ(t.shop().members.liveCount, applied ? 3 : 2);
    EXPECT_EQ(t.shop().members.deletedCount, applied ? 0 : 1);
    if (run.acknowledged) {
      EXPECT_TRUE(applied) << "shown as done, then lost";
    }
  });
}

}  // namespace
}  // namespace kv::test
