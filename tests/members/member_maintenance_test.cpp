/*
 * Runs the add, amend, write and display commands for members against a temporary shop with a
 * scripted user interface. A test queues the forms, prompts and answers it expects, runs the
 * command, and then looks at the stored records, the log in bun4.dat, the panel lines and the
 * day's totals. The queue has to be filled before the command starts, because the answers,
 * including what other terminals do meanwhile, are played from inside it. The last test adds a
 * member with a fee while writes and syncs are made to fail, and compares record, takings, count
 * and log.
 */
#include "members/member_maintenance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "member_test_support.h"
#include "members/member_display.h"
#include "store/dates.h"
#include "store/record_files.h"
#include "support/crash_runs.h"

namespace kv::test {
namespace {

using members::AddMember;
using members::AmendMember;
using store::MemberRecord;

// With 1000 and 1001 on file and the start at 999, the form proposes 1002. Tests that type no
// number rely on that when they look up member 1002 afterwards.
class MemberMaintenanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.members = {Member(1000, "SMITH", "JOHN"), Member(1001, "JONES", "ANNE")};
    // The run of used numbers is looked for from the number after this one: 999 itself is free
    // here and yet is not proposed. Values in t are set before Open, those of the running shop
    // through shop() after it.
    t.config.MemberStart() = 999;
    ASSERT_TRUE(t.Open());
    t.ui.Verify();
    // The duplicate searches have their own tests.
    t.shop().config.Setting(store::setting::kNewSearches) = 0;
  }
  store::Shop& shop() { return t.shop(); }

  TempShop t;
};

// The first row is wrong in number, name and category but gets only the number message, and the
// third is wrong in name and category but gets only the name message. That fixes the order of the
// checks. The rows also hold the edges: a number of 10^17 passes and one more does not, two
// letters are enough for a name, and 1 and 2000 are both valid categories.
TEST_F(MemberMaintenanceTest, AddRefusesBadEntriesInOrderAndShowsTheFormAgain) {
  struct Case {
    std::string number, lastName, category;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"0", "X", "0", "Number outside range."},
      {"100000000000000001", "BROWN", "1", "Number outside range."},
      {"5000", "B", "0", "The name must have at least two characters."},
      {"5000", "BROWN", "0", "Invalid category (1-2000)"},
      {"5000", "BROWN", "2001", "Invalid category (1-2000)"},
      {"5000", "BROWN", "1", nullptr},
      {"5000", "BROWN", "2000", nullptr},
      {"100000000000000000", "BR", "1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number + " " + c.lastName + " " + c.category);
    // The beep counter runs on through all cases of the loop, so each case compares against its
    // own starting value.
    const int beeps = t.ui.beeps;
    t.ui.ExpectForm("MEMBERFORM")
        .Answer(FillAndPress({{"number", c.number},
                              {"lastName", c.lastName},
                              {"category", c.category},
                              {"fee", "3"}},
                             "next"));
    if (c.message) {
      t.ui.ExpectMessage(c.message, "Problem");
      // After a refusal the same entry comes back under the amend caption, without the Next button
      // and the fee box. Cancelling it here ends the command with nothing stored.
      t.ui.ExpectForm("MEMBERFORM").Answer([](ui::Form& f) {
        EXPECT_EQ(f.caption, "Amend member");
        EXPECT_FALSE(f.FindButton("next")->visible);
        EXPECT_FALSE(f["fee"].visible);
        EXPECT_EQ(f["lastName"].text.empty(), false);  // the values typed are kept
        return std::string("cancel");
      });
    } else {
      // Reaching this question proves the entry passed every check. It is cancelled so that the
      // next case meets the same two members.
      t.ui.ExpectAsk("Store record?", "New member").Cancel();
    }
    AddMember(shop());
    t.ui.Verify();
    EXPECT_EQ(t.ui.beeps, beeps + (c.message ? 1 : 0));
  }
  EXPECT_EQ(shop().members.liveCount, 2);
}

// The fee box is hidden on the second form, so the 2.5 typed on the first must be carried over by
// the command. Otherwise the member would be stored and the money missing from the takings.
TEST_F(MemberMaintenanceTest, TheReshownFormKeepsTheFeeTypedAndSavesOnOk) {
  t.ui.ExpectForm("MEMBERFORM")
      .Answer(FillAndPress({{"lastName", "b"}, {"fee", "2.5"}, {"road", "1 high st"}}, "ok"));
  t.ui.ExpectMessage("The name must have at least two characters.", "Problem");
  // Just the name is typed again. The road checked below comes from the first form, and both are
  // stored in capitals.
  t.ui.ExpectForm("MEMBERFORM").Answer(FillAndPress({{"lastName", "brown"}}, "ok"));
  t.ui.ExpectAsk("Store record?", "New member").Reply(ui::Answer::Ok);
  AddMember(shop());
  t.ui.Verify();
  const MemberRecord m = StoredMember(t, 1002);
  EXPECT_EQ(m.lastName.View(), "BROWN");
  EXPECT_EQ(m.road.View(), "1 HIGH ST");
  EXPECT_FLOAT_EQ(shop().config.takingsToday, 2.5f);
}

TEST_F(MemberMaintenanceTest, ProposesTheNumberAfterTheUnbrokenRunFromTheStart) {
  // 1000 to 1004 follow on without a gap, so 1005 is proposed. Taking the highest number plus one
  // would give 1008 because of the lone 1007.
  t.members = {Member(1000, "A1"), Member(1001, "A2"), Member(1002, "A3"),
               Member(1003, "A4"), Member(1004, "A5"), Member(1007, "A6")};
  ASSERT_TRUE(t.Open());
  t.ui.ExpectForm("MEMBERFORM").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "1005");
    EXPECT_EQ(f.caption, "NEW MEMBER");
    EXPECT_EQ(f["category"].text, "1");
    EXPECT_EQ(f["rentalCredits"].text, "0");
    EXPECT_EQ(f["fee"].text, "0");
    return std::string("cancel");
  });
  AddMember(shop());
  t.ui.Verify();

  // On is any value but 0, as the menu tick reads it.
  shop().config.Setting(store::setting::kInhibitMemberStart) = 2;
  t.ui.ExpectForm("MEMBERFORM").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "");
    // With no number proposed, the cursor starts in the number box, as the clerk has to fill it
    // in.
    EXPECT_EQ(f.focus, "number");
    return std::string("cancel");
  });
  AddMember(shop());
  t.ui.Verify();
  // The amend form still shows the member's number.
  shop().currentMember = StoredMember(t, 1000);
  t.ui.ExpectForm("MEMBERFORM").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "1000");
    return std::string("cancel");
  });
  members::AmendCurrentMember(shop());
}

// Two members are added in one command, the first paying 12.50 and the second nothing. Both are
// counted for the day, but the takings rise once and the log gains a single entry.
TEST_F(MemberMaintenanceTest, AFeeGoesToTakingsAndTheLogAndEveryNewMemberIsCounted) {
  // The earlier log text is kept so that the comparison below covers everything appended, and an
  // extra entry for the member without a fee would fail it.
  const std::string logBefore = t.ReadFile("bun4.dat");
  t.ui.ExpectForm("MEMBERFORM")
      .Answer(FillAndPress({{"lastName", "brown"}, {"title", "mr"}, {"fee", "12.50"}}, "next"));
  t.ui.ExpectAsk("Store record?", "New member").Reply(ui::Answer::Ok);
  t.ui.ExpectForm("MEMBERFORM").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "1003");  // a fresh form after "&Next"
    f.Type("lastName", "green");
    return std::string("ok");
  });
  t.ui.ExpectAsk("Store record?", "New member").Reply(ui::Answer::Ok);
  AddMember(shop());
  t.ui.Verify();

  EXPECT_FLOAT_EQ(shop().config.takingsToday, 12.5f);
  EXPECT_EQ(shop().config.NewMembersToday(), 2);
  EXPECT_EQ(t.ReadFile("bun4.dat"),
            logBefore + "\r\n10:30 15/12/2026  New member 1002\r\nFee paid: 12.50\r\n");
  // The name is put together from title, initial part and last name with fixed spaces, so an entry
  // without a title keeps its gap, as in "1003  GREEN". Each message is followed by a line of two
  // spaces.
  EXPECT_EQ(t.ui.PanelLines(),
            (std::vector<std::string>{"New member: 1002 MR BROWN", "  ", "Member records: 3", "  ",
                                      "New member: 1003  GREEN", "  ", "Member records: 4", "  "}));
  const MemberRecord m = StoredMember(t, 1002);
  // A member who has never rented carries the word NEW in place of a time and date. The prune and
  // the display both have to cope with it.
  EXPECT_EQ(m.lastUsed.View(), "NEW");
  EXPECT_EQ(m.joinDate.View(), "15/12/2026");
  EXPECT_EQ(m.dateOfBirth.View(), "");
  EXPECT_EQ(m.category.Get(), 1);
  EXPECT_EQ(shop().members.liveCount, 4);
  // With no deleted slot to reuse, both records were appended: two slots at the start and two more
  // make four.
  EXPECT_EQ(shop().members.slotCount, 4);
}

// Slots are counted from 0, so the deleted record lies in slot 1 between the two live ones. The
// new member has to land there instead of at the end of the file.
TEST_F(MemberMaintenanceTest, ANewMemberReusesADeletedSlotAndCountsIt) {
  t.members = {Member(1000, "SMITH"), DeletedMember(), Member(1001, "JONES")};
  ASSERT_TRUE(t.Open());
  // The shop was opened a second time, so the setting from SetUp is made again on the shop now
  // running.
  shop().config.Setting(store::setting::kNewSearches) = 0;
  t.ui.ExpectForm("MEMBERFORM").Answer(FillAndPress({{"lastName", "brown"}}, "ok"));
  t.ui.ExpectAsk("Store record?", "New member").Reply(ui::Answer::Ok);
  AddMember(shop());
  EXPECT_EQ(t.ReadMember(1).number.Get(), 1002);
  EXPECT_EQ(t.ui.PanelLines()[2], "Member records: 3");
  // Filling the slot takes it off the deleted count, which is also why the panel line above has no
  // "(1 deleted)" after the 3.
  EXPECT_EQ(shop().members.deletedCount, 0);
}

// Unlike a bad number, name or category, these two refusals do not bring the form back: just one
// form is queued for each command. Takings, day count and panel must stay untouched.
TEST_F(MemberMaintenanceTest, NegativeFeeAndNumberInUseEndTheCommandWithNothingStored) {
  t.ui.ExpectForm("MEMBERFORM")
      .Answer(FillAndPress({{"lastName", "brown"}, {"fee", "-1"}}, "next"));
  t.ui.ExpectMessage("Invalid membership fee", "Problem");
  AddMember(shop());
  t.ui.Verify();
  t.ui.ExpectForm("MEMBERFORM")
      .Answer(FillAndPress({{"number", "1001"}, {"lastName", "brown"}}, "ok"));
  t.ui.ExpectMessage("Number in use.", "Problem");
  AddMember(shop());
  t.ui.Verify();
  EXPECT_EQ(shop().members.liveCount, 2);
  EXPECT_EQ(shop().config.NewMembersToday(), 0);
  EXPECT_TRUE(t.ui.PanelLines().empty());
}

// A list left at its first entry makes the whole date empty, so day 5 with month 0 stores nothing
// at all rather than a partial date.
TEST_F(MemberMaintenanceTest, DateOfBirthIsStoredOnlyWhenNoListIsLeftAtZero) {
  // Lists: day "0","1".., month "0","Jan".., year "0","1900"..
  t.ui.ExpectForm("MEMBERFORM")
      .Answer(FillAndPress({{"number", "7"}, {"lastName", "brown"}}, "ok",
                           {{"birthDay", 5}, {"birthMonth", 0}, {"birthYear", 81}}));
  t.ui.ExpectAsk("Store record?", "New member").Reply(ui::Answer::Ok);
  AddMember(shop());
  EXPECT_EQ(StoredMember(t, 7).dateOfBirth.View(), "");
  t.ui.ExpectForm("MEMBERFORM")
      .Answer(FillAndPress({{"number", "8"}, {"lastName", "brown"}}, "ok",
                           {{"birthDay", 5}, {"birthMonth", 3}, {"birthYear", 81}}));
  t.ui.ExpectAsk("Store record?", "New member").Reply(ui::Answer::Ok);
  AddMember(shop());
  // Day and month equal their list positions. Year position 1 is 1900, so position 81 is 1900 + 80
  // = 1980.
  EXPECT_EQ(StoredMember(t, 8).dateOfBirth.View(), "05/03/1980");
  // The amend form selects the stored date again.
  shop().currentMember = StoredMember(t, 8);
  t.ui.ExpectForm("MEMBERFORM").Answer([](ui::Form& f) {
    EXPECT_EQ(f["birthDay"].choice, 5);
    EXPECT_EQ(f["birthMonth"].choice, 3);
    // The year is compared by its text, since its position depends on where the list begins.
    EXPECT_EQ(f["birthYear"].choices[static_cast<std::size_t>(f["birthYear"].choice)], "1980");
    // The join date was filled in when the member was stored, on the test's day of 15/12/2026.
    EXPECT_EQ(f["joinYear"].choices[static_cast<std::size_t>(f["joinYear"].choice)], "2026");
    return std::string("cancel");
  });
  members::AmendCurrentMember(shop());
}

// The index keeps the first letters of each last name beside the slot. An amend that wrote only
// the file would leave the index pointing at S for a member now called BROWN.
TEST_F(MemberMaintenanceTest, AmendLogsBeforeAndAfterAndRenamesTheIndexPrefix) {
  const std::string logBefore = t.ReadFile("bun4.dat");
  t.ui.ExpectNamePrompt("Amend member").Reply("1000", "");
  t.ui.ExpectForm("MEMBERFORM")
      .Answer(FillAndPress({{"lastName", "brown"}, {"road", "2 low rd"}, {"category", "3"}}, "ok"));
  AmendMember(shop());
  t.ui.Verify();
  // The entry holds the whole record twice, before and after. The two halves differ in layout: the
  // first closes with the rental credits, the second with the films rented.
  EXPECT_EQ(t.ReadFile("bun4.dat"),
            logBefore +
                "\r\n10:30 15/12/2026  Member 1000 amended:"
                "\r\nBefore:  JOHN SMITH\r\n, \r\n, \r\nTel: , Category: 1\r\nComment: "
                "\r\nCredit card: , Films rented: 0\r\nRental credits: 0\r\n"
                "\r\n\r\nAfter:  JOHN BROWN\r\n2 LOW RD, \r\n, \r\nTel: , Category: 3"
                "\r\nComment: \r\nCredit card: , Films rented: 0\r\n");
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{"Member 1000  BROWN amended", "  "}));
  EXPECT_EQ(StoredMember(t, 1000).lastName.View(), "BROWN");
  // FindMemberSlot takes the lock as an argument, and the slot stays meaningful only while the
  // lock is held, so the prefix is read under the same lock.
  store::DataLock lock(shop().dataMutex);
  const auto slot = store::FindMemberSlot(lock, shop(), 1000);
  ASSERT_TRUE(slot);
  EXPECT_EQ(shop().members.PrefixOf(*slot)[0], 'B');
}

// An amend gives one message and ends, where adding would show the form again. Number 1002 is free
// and still refused, because a member's number may not change at all.
TEST_F(MemberMaintenanceTest, AmendRefusalsEndTheCommand) {
  struct Case {
    std::map<std::string, std::string> typed;
    const char* message;
  } cases[] = {
      {{{"number", "1002"}}, "Number cannot be changed"},
      {{{"lastName", "S"}}, "The name must have at least two characters."},
      {{{"category", "2001"}}, "Invalid category (1-2000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The member is loaded afresh for each case, so that values typed in a refused one cannot
    // reach the next.
    shop().currentMember = StoredMember(t, 1000);
    t.ui.ExpectForm("MEMBERFORM").Answer(FillAndPress(c.typed, "ok"));
    t.ui.ExpectMessage(c.message, "Problem");
    members::AmendCurrentMember(shop());
    t.ui.Verify();
  }
  EXPECT_EQ(StoredMember(t, 1000).lastName.View(), "SMITH");
  EXPECT_TRUE(t.ui.PanelLines().empty());
}

TEST_F(MemberMaintenanceTest, AmendCurrentMemberWithoutOneDoesNothing) {
  // A number below 1 in currentMember means that no member is chosen. The test is worthless unless
  // that holds at the start.
  ASSERT_LT(shop().currentMember.number.Get(), 1);
  members::AmendCurrentMember(shop());  // no prompt, no form
  t.ui.Verify();
  EXPECT_TRUE(t.ui.PanelLines().empty());
}

// The amend must merge: typed fields come from the form, while loans, due dates, balance, open
// transaction and last use come from the record as stored at saving time. Writing back the copy
// read before the form opened would wipe out the client's rental.
TEST_F(MemberMaintenanceTest, AClientRentalWhileTheFormIsOpenSurvivesTheAmend) {
  shop().currentMember = StoredMember(t, 1000);
  t.ui.ExpectForm("MEMBERFORM").Answer([this](ui::Form& f) {
    // A client terminal commits a rental while the clerk types.
    std::thread client([this] {
      store::DataLock lock(shop().dataMutex);
      auto slot = store::FindMemberSlot(lock, shop(), 1000);
      MemberRecord m;
      ASSERT_TRUE(store::ReadMemberSlot(lock, shop(), *slot, m));
      m.onLoan[3] = 555;
      m.onLoanDue[3] = "20:0017/12/2026";
      m.balance = 4.5f;
      m.transactionOpen = 2;
      m.lastUsed = "10:3115/12/2026";
      m.lastItems[9] = 77;  // not taken back: the amend keeps what it read
      ASSERT_TRUE(store::WriteMemberSlot(lock, shop(), *slot, m));
    });
    // The join returns only if the client got dataMutex, so the amend cannot be holding the lock
    // while the form is open. If it did, this would hang.
    client.join();
    f.Type("road", "9 new road");
    return std::string("ok");
  });
  members::AmendCurrentMember(shop());
  t.ui.Verify();
  const MemberRecord m = StoredMember(t, 1000);
  EXPECT_EQ(m.road.View(), "9 NEW ROAD");
  EXPECT_EQ(m.onLoan[3].Get(), 555);
  EXPECT_EQ(m.onLoanDue[3].View(), "20:0017/12/2026");
  EXPECT_FLOAT_EQ(m.balance, 4.5f);
  EXPECT_EQ(m.transactionOpen.Get(), 2);
  EXPECT_EQ(m.lastUsed.View(), "10:3115/12/2026");
  EXPECT_EQ(m.lastItems[9].Get(), 0);
}

// When the stored record cannot be taken afresh the amend is not written, and the clerk is told.
TEST_F(MemberMaintenanceTest, AnAmendThatCannotTakeTheStoredRecordSaysSo) {
  // The first case takes member 1000 out of the index while the form is open. The second cuts
  // member.dat ten bytes into its second record, so the slot of 1001 can no longer be read whole.
  // It has to come last because it damages the file.
  struct Case {
    store::MemberNumber number;
    std::function<void()> meanwhile;  // while the form is open
    std::string message;
  } cases[] = {
      {1000,
       [this] {
         store::DataLock lock(shop().dataMutex);
         store::RemoveMemberEntry(lock, shop(), 1000);
       },
       "Member 1000 not found. Not amended."},
      {1001,
       [this] { std::filesystem::resize_file(t.dir() / "member.dat", sizeof(MemberRecord) + 10); },
       "Not able to read member.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const MemberRecord before = StoredMember(t, c.number);
    shop().currentMember = before;
    t.ui.ExpectForm("MEMBERFORM").Answer([&c](ui::Form& f) {
      // Runs after the command has loaded the member and before it saves, which is the gap these
      // cases are about.
      c.meanwhile();
      f.Type("road", "9 new road");
      return std::string("ok");
    });
    t.ui.ExpectMessage(c.message, "Problem");
    members::AmendCurrentMember(shop());
    t.ui.Verify();
    EXPECT_EQ(StoredMember(t, c.number).road.View(), before.road.View());
  }
  // Neither case may leave an "amended" entry, or the log would report a change that was not
  // stored.
  EXPECT_EQ(t.ReadFile("bun4.dat").find("amended"), std::string::npos);
}

// The target slot is found by the number in currentMember, and a number outside the index is
// refused, not appended. The last case uses -1, the mark a deleted record carries, which must not
// match such a slot.
TEST_F(MemberMaintenanceTest, WriteMemberRecordWritesOnlyAMemberInTheIndex) {
  shop().currentMember = StoredMember(t, 1000);
  shop().currentMember.comment = "X";
  EXPECT_EQ(members::WriteMemberRecord(shop()), members::WriteResult::Written);
  EXPECT_EQ(StoredMember(t, 1000).comment.View(), "X");
  shop().currentMember.number = 4242;
  EXPECT_EQ(members::WriteMemberRecord(shop()), members::WriteResult::NotWritten);
  shop().currentMember.number = -1;
  EXPECT_EQ(members::WriteMemberRecord(shop()), members::WriteResult::NotWritten);
}

TEST_F(MemberMaintenanceTest, MemberDisplayFormatsEveryFieldAndNextMovesOn) {
  // The changes stay in this copy and in currentMember and are not written to the file, so the
  // first form shows the current record and not a fresh read.
  MemberRecord m = StoredMember(t, 1000);
  m.title = "MR";
  m.onLoan[2] = 12;
  m.onLoan[7] = 34;
  m.balance = -2.5f;
  m.discount = 1.25f;
  m.lastUsed = "09:0514/12/2026";
  m.lastReturned = "09:05XX/12/2026";
  m.previousItems[0] = 1;
  m.lastItems[9] = 9;
  m.dateOfBirth = "05/03/1980";
  m.hasPhoto = 1;
  shop().currentMember = m;
  t.ui.ExpectForm("MEMBER").Answer([this](ui::Form& f) {
    EXPECT_EQ(f.caption, "MEMBER");
    EXPECT_EQ(f["name"].text, "MR JOHN SMITH");
    // Loans sit in places 2 and 7 of the record but are shown closed up in boxes 1 and 2.
    EXPECT_EQ(f["onLoan1"].text, "12");
    EXPECT_EQ(f["onLoan2"].text, "34");
    EXPECT_EQ(f["onLoan3"].text, "");
    EXPECT_EQ(f["balance"].text, "-2.50");
    EXPECT_EQ(f["discount"].text, "1.25");
    // A stamp is the time followed directly by the date: "09:0514/12/2026" is 09:05 on 14/12/2026.
    // The next one has XX for its day, so it is shown as it stands.
    EXPECT_EQ(f["lastUsed"].text, "09:05 " + *store::ReadableDate("09:0514/12/2026"));
    EXPECT_EQ(f["lastReturned"].text, "09:05   XX/12/2026");  // as the FILM display shows it
    EXPECT_EQ(f["previousItems"].text, "1,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(f["lastItems"].text, "0,0,0,0,0,0,0,0,0,9");
    EXPECT_EQ(f["dateOfBirth"].text, *store::ReadableBareDate("05/03/1980"));
    EXPECT_EQ(f["photo"].text, (t.dir() / "m1000.bmp").string());
    return std::string("next");
  });
  t.ui.ExpectForm("MEMBER").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "1001");
    EXPECT_EQ(f["name"].text, " ANNE JONES");
    EXPECT_EQ(f["onLoan1"].text, "");
    EXPECT_EQ(f["lastUsed"].text, "NEW");
    EXPECT_EQ(f["photo"].text, "");
    return std::string("next");  // no member after 1001: the display closes
  });
  members::ShowMember(shop());
  // The display leaves currentMember on the last member shown, and running out of members does not
  // clear it.
  EXPECT_EQ(shop().currentMember.number.Get(), 1001);
}

// A new member with a fee, cut at any write or sync and opened again: the record, the fee in the
// takings with its log entry, and the day's count are there together, or none of them is.
TEST(NewMemberCrash, TheRecordAndItsFeeAtEveryCut) {
  const std::string line = "\r\n10:30 15/12/2026  New member 1002\r\nFee paid: 12.50\r\n";
  auto open = [](TempShop& s) {
    s.members = {Member(1000, "SMITH"), Member(1001, "JONES")};
    s.config.MemberStart() = 999;
    // Starting from 5.00 and not zero shows that the fee is added to earlier takings and that
    // these survive a cut.
    s.config.takingsToday = 5.0f;
    ASSERT_TRUE(s.Open());
    s.shop().config.Setting(store::setting::kNewSearches) = 0;
  };
  auto add = [](TempShop& s) {
    // A cut can bring up an error message at any point, so any message is accepted here. The run
    // counts as acknowledged only when there was none.
    s.ui.TakeAnyMessage();
    s.ui.ExpectForm("MEMBERFORM")
        .Answer(FillAndPress({{"lastName", "brown"}, {"fee", "12.50"}}, "ok"));
    s.ui.ExpectAsk("Store record?", "New member").Reply(ui::Answer::Ok);
    AddMember(s.shop());
    // A cut may stop the command before the form or the question is reached, so what is left in
    // the queue is dropped.
    s.ui.Forget();
    return s.ui.messages.empty();
  };
  auto expectWholeOrNothing = [&](TempShop& s, Cut cut, const CutRun& run) {
    // The stored record decides which of the two outcomes to expect; everything below must agree
    // with it. With the record there, the takings are 5.00 + 12.50 = 17.50.
    const bool applied = StoredMember(s, 1002).number == 1002;
    // A fault the program survived and said nothing of: the member is there.
    if (run.acknowledged && (cut == Cut::FailWrite || cut == Cut::FailSync)) {
      EXPECT_TRUE(applied);
    }
    store::ConfigRecord& c = s.shop().config;
    EXPECT_FLOAT_EQ(c.takingsToday, applied ? 17.5f : 5.0f);
    EXPECT_EQ(c.NewMembersToday(), applied ? 1 : 0);
    const std::string log = s.ReadFile("bun4.dat");
    const auto at = log.find(line);
    EXPECT_EQ(at != std::string::npos, applied) << log;
    if (at != std::string::npos) {
      // Searching on from just past the first hit catches an entry written twice, for instance
      // once before the cut and again on reopening.
      EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    }
  };
  // The first run, with cut number 0, must succeed and show the full outcome. Its result is then
  // handed to ForEveryCut.
  CutRun clean;
  {
    TempShop s;
    clean = RunWithCut(s, Cut::FailWrite, 0, open, add);
    ASSERT_TRUE(clean.acknowledged);
    ASSERT_EQ(StoredMember(s, 1002).number, 1002);
    expectWholeOrNothing(s, Cut::FailWrite, clean);
  }
  ForEveryCut(clean, [&](Cut cut, int n) {
    // Each cut gets a shop of its own, so damage from one cannot affect the next.
    TempShop s;
    expectWholeOrNothing(s, cut, RunWithCut(s, cut, n, open, add));
  });
}

}  // namespace
}  // namespace kv::test
