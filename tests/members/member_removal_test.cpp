/*
 * Covers the two ways of removing members: the prune, which goes through them from a start number
 * and offers those not used lately, and the delete command for a single one. The date rule is
 * tested first as a plain calculation, then as part of the prune with its questions scripted.
 * Removal takes the member out of the index and marks the slot as deleted, leaving the other
 * records where they are. Members with an open transaction must survive both.
 */
#include "members/member_removal.h"

#include "member_test_support.h"
#include "shell/command_wiring.h"
#include "store/record_files.h"

namespace kv::test {
namespace {

// The stamp is a time followed directly by a date, the word NEW, or empty. The fixed title and
// first name explain the "MRS ANN" in the questions below.
store::MemberRecord LastUsed(store::MemberNumber n, std::string_view name, std::string_view stamp,
                             float balance = 0) {
  store::MemberRecord m = Member(n, name, "ANN");
  m.title = "MRS";
  m.lastUsed = stamp;
  m.balance = balance;
  return m;
}

// Last used in January 2024, far before the cut-off, so it is the open transaction that keeps such
// a member from being offered.
store::MemberRecord Active(store::MemberNumber n, std::string_view name) {
  store::MemberRecord m = LastUsed(n, name, "10:0001/01/2024");
  m.transactionOpen = 2;
  m.onLoan[0] = 1001;
  return m;
}

// Asks the index, not the file, so it tells whether the program can still find the member.
bool OnFile(TempShop& t, store::MemberNumber n) {
  store::DataLock lock(t.shop().dataMutex);
  return store::FindMemberSlot(lock, t.shop(), n).has_value();
}

TEST(PruneRule, OffersAtTheSixMonthEdge) {
  // December 2026: the cut-off month is June 2026.
  const members::PruneRule december = members::PruneCutoff(2026, 12, true);
  EXPECT_EQ(december.cutoffYear, 2026);
  EXPECT_EQ(december.cutoffMonth, 6);
  // March 2026 reaches back over the year end to September 2025.
  const members::PruneRule march = members::PruneCutoff(2026, 3, false);
  // Six is taken from the month, and when nothing is left a year is borrowed: 3 - 6 + 12 = 9 of
  // the year before.
  EXPECT_EQ(march.cutoffYear, 2025);
  EXPECT_EQ(march.cutoffMonth, 9);

  struct Case {
    const char* lastUsed;
    std::int64_t open;
    float balance;
    bool offered;
  };
  // Only month and year count, so 30/06 is offered in December along with the rest of June. With
  // owing members omitted, a balance on either side of zero keeps a member who has rented, but one
  // marked NEW is offered even when owing. An open transaction overrules everything.
  const Case cases[] = {
      {"09:1515/05/2026", 0, 0, true},       // seven months ago
      {"09:1530/06/2026", 0, 0, true},       // in the cut-off month
      {"09:1501/07/2026", 0, 0, false},      // five months ago
      {"NEW", 0, 0, true},                   // never rented
      {"NEW", 0, 2.5f, true},                // never rented, even owing
      {"", 0, 0, true},                      // no date at all
      {"09:1515/12/2025", 0, 2.5f, false},   // a year ago but owing
      {"09:1515/12/2025", 0, -2.5f, false},  // a year ago holding credit
      {"09:1515/12/2025", 2, 0, false},      // active
      {"NEW", 2, 0, false},                  // active
  };
  for (const Case& c : cases)
    EXPECT_EQ(members::PruneOffers(december, c.open, c.lastUsed, c.balance), c.offered)
        << c.lastUsed << " open " << c.open << " owes " << c.balance;
  // The same date and debt that were refused in the table are offered once owing members are not
  // omitted.
  EXPECT_TRUE(
      members::PruneOffers(members::PruneCutoff(2026, 12, false), 0, "09:1515/12/2025", 2.5f));
}

class PruneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each member stands for one reason. On the test's day, 15/12/2026, the cut-off is June 2026:
    // 2 and 6 are old enough, 3 is too recent, 4 is active, 5 owes money and 1 has never rented.
    t.members = {LastUsed(1, "ONE", "NEW"),
                 LastUsed(2, "SEVEN", "09:1515/05/2026"),
                 LastUsed(3, "FIVE", "09:1515/07/2026"),
                 Active(4, "BUSY"),
                 LastUsed(5, "OWES", "09:1515/12/2025", 2.5f),
                 LastUsed(6, "YEAR", "09:1515/12/2025")};
    ASSERT_TRUE(t.Open());
  }
  TempShop t;
};

// Starting at 2 passes over member 1, who would otherwise be offered. Of the rest only 2 and 6
// qualify. The No for 6 shows that being offered is not enough to be removed.
TEST_F(PruneTest, OffersOnlyOldMembersFromTheStartNumber) {
  t.ui.ExpectPrompt("Enter the start number:").WithProposed("1").Reply("2");
  t.ui.ExpectAsk("Omit those that owe money?", "Prune members").Reply(ui::Answer::Yes);
  t.ui.ExpectAsk("Last used: 15/05/2026 Owed: 0.00", "2 Name: MRS ANN SEVEN")
      .Reply(ui::Answer::Yes);
  t.ui.ExpectAsk("Last used: 15/12/2025 Owed: 0.00", "6 Name: MRS ANN YEAR").Reply(ui::Answer::No);
  const std::string logBefore = t.ReadFile("bun4.dat");
  members::PruneMembers(t.shop());
  t.ui.Verify();
  EXPECT_FALSE(OnFile(t, 2));
  EXPECT_EQ(StoredMember(t, 2).number, 0);  // its slot is marked deleted
  for (store::MemberNumber n : {1, 3, 4, 5, 6}) EXPECT_TRUE(OnFile(t, n)) << n;
  EXPECT_EQ(t.shop().members.deletedCount, 1);
  // The prune writes no log entry and no panel line.
  EXPECT_EQ(t.ReadFile("bun4.dat"), logBefore);
  EXPECT_TRUE(t.ui.PanelLines().empty());
}

// A Yes is not the last word: the stored record has to be tested again after the answer, since
// member 2 became active while the question was open. Cancel at member 5 ends the run before 6 is
// offered, but the removal of 1 stands.
TEST_F(PruneTest, CancelKeepsWhatWasPrunedAndAMemberWhoRentedMeanwhileStays) {
  t.ui.ExpectPrompt("Enter the start number:").Reply("1");
  t.ui.ExpectAsk("Omit those that owe money?").Reply(ui::Answer::No);
  t.ui.ExpectAsk("Last used:  Owed: 0.00", "1 Name: MRS ANN ONE").Reply(ui::Answer::Yes);
  // Member 2 rents at a client terminal while the question is open.
  t.ui.ExpectAsk("Last used: 15/05/2026 Owed: 0.00").Reply(ui::Answer::Yes).Then([this] {
    // A terminal needs this lock to commit a rental, so the prune may not keep it while waiting
    // for an answer.
    store::DataLock lock(t.shop().dataMutex);
    store::MemberRecord m = LastUsed(2, "SEVEN", "10:0015/12/2026");
    m.transactionOpen = 2;
    ASSERT_TRUE(
        store::WriteMemberSlot(lock, t.shop(), *store::FindMemberSlot(lock, t.shop(), 2), m));
  });
  t.ui.ExpectAsk("Last used: 15/12/2025 Owed: 2.50", "5 Name: MRS ANN OWES")
      .Reply(ui::Answer::Cancel);
  members::PruneMembers(t.shop());
  t.ui.Verify();
  EXPECT_FALSE(OnFile(t, 1));
  for (store::MemberNumber n : {2, 3, 4, 5, 6}) EXPECT_TRUE(OnFile(t, n)) << n;
}

// Text that is no number and a cancelled prompt both end the command before the question about
// owing members.
TEST_F(PruneTest, StartNumberOfNothingEnds) {
  t.ui.ExpectPrompt("Enter the start number:").Reply("ABC");
  members::PruneMembers(t.shop());
  t.ui.ExpectPrompt("Enter the start number:").Cancel();
  members::PruneMembers(t.shop());
  t.ui.Verify();
  EXPECT_EQ(t.shop().members.deletedCount, 0);
}

// The command is run through the command table, because that is where an operator's permission is
// tested, as the last step shows.
TEST(DeleteMember, DeletesAnInactiveMemberAndRefusesAnActiveOne) {
  TempShop t;
  t.members = {LastUsed(5, "SMITH", "NEW"), Active(6, "JONES")};
  ASSERT_TRUE(t.Open());
  t.shop().operatorNumber = 1;
  const auto commands = shell::ProgramCommands();
  const std::string logBefore = t.ReadFile("bun4.dat");

  t.ui.ExpectNamePrompt("Delete member").Reply("6", "");
  // An active member is refused straight after being chosen, with no "Are you sure?" first.
  t.ui.ExpectMessage("Unable to delete", "Member is active");
  commands.Run(t.shop(), cmd::kDeleteMember);
  t.ui.ExpectNamePrompt("Delete member").Reply("5", "");
  t.ui.ExpectAsk("Are you sure?", "5 Name: SMITH").Cancel();
  commands.Run(t.shop(), cmd::kDeleteMember);
  t.ui.Verify();
  EXPECT_TRUE(OnFile(t, 5));

  t.ui.ExpectNamePrompt("Delete member").Reply("5", "");
  t.ui.ExpectAsk("Are you sure?", "5 Name: SMITH").Reply(ui::Answer::Ok);
  commands.Run(t.shop(), cmd::kDeleteMember);
  t.ui.Verify();
  EXPECT_FALSE(OnFile(t, 5));
  EXPECT_TRUE(OnFile(t, 6));
  // The raw bytes are read because the deleted member can no longer be looked up by number. Slot 0
  // starts at the first byte of the file.
  const std::string file = t.ReadFile("member.dat");
  store::MemberRecord slot0;
  std::memcpy(&slot0, file.data(), sizeof slot0);
  EXPECT_EQ(slot0.number, -1);
  // Only the first letter is zeroed, which is enough to make the name read as empty.
  EXPECT_EQ(slot0.lastName.data[0], 0);
  EXPECT_EQ(slot0.lastName.data[2], 'I');  // the rest stays
  EXPECT_EQ(t.ReadFile("bun4.dat"),
            logBefore + "\r\n10:30 15/12/2026 Member 5, SMITH deleted.\r\n");
  // The total still counts the deleted slot, so it stays at 2 with the deleted one named beside
  // it.
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{"Member deleted: 5 SMITH", "  ",
                                                         "Member records: 2 (1 deleted)", "  "}));

  // A restricted operator without "Delete a member" is not even asked.
  t.shop().operatorNumber = 5;
  t.shop().config.Setting(store::setting::kAllowDeleteMember) = 0;
  // No prompt is queued, as the command must be turned down before it starts.
  EXPECT_FALSE(commands.Run(t.shop(), cmd::kDeleteMember));
}

}  // namespace
}  // namespace kv::test
