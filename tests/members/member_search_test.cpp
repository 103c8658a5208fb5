/*
 * Checks how members are found by name, by number and by part of a telephone, and what the
 * Investigate form shows, each against a temporary shop. A test first queues on t.ui the prompts,
 * forms and messages it expects with their answers, then calls the search, so the queue has to be
 * in the order the boxes appear. A search hands back the chosen member's number, or 0 for no
 * choice, and a choice is also left in shop().currentMember, which stays set from one call to the
 * next within a test. The members are stored in an order that differs from their number order,
 * which lets the tests tell the two apart.
 */
#include "members/member_search.h"

#include <gtest/gtest.h>

#include "member_test_support.h"
#include "store/record_files.h"

namespace kv::test {
namespace {

using members::FindMember;
using members::NameRequest;
using store::MemberRecord;

// The record is taken by value, so the caller has to use the result. Leaving out tel2 blanks the
// second telephone.
MemberRecord WithPhones(MemberRecord m, std::string_view tel1, std::string_view tel2 = "") {
  m.telephone1 = tel1;
  m.telephone2 = tel2;
  return m;
}

// A deleted slot that still carries its old name, as a damaged or old delete leaves it.
MemberRecord DeletedSmith() {
  // The number -1 is what marks the slot as deleted. Name and telephone stay filled, so a search
  // that compared only text would match it.
  MemberRecord m = WithPhones(Member(-1, "SMITH", "JOE"), "0123 456789");
  return m;
}

class MemberSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Slot order is 5, 3, deleted, 9, 4, 7, 8. Adding or moving a member changes the lists
    // expected below and the indexes used for the telephones.
    t.members = {Member(5, "SMITH", "JOHN"),  Member(3, "SMITH", "ANNE"), DeletedSmith(),
                 Member(9, "SMYTHE", "JANE"), Member(4, "SMITHSON", "J"), Member(7, "SAMUEL", "JO"),
                 Member(8, "JONES", "JIM")};
    // Index 0 is member 5 and index 5 is member 7. Both numbers hold "4 56" across a space, which
    // the telephone search test relies on.
    t.members[0] = WithPhones(t.members[0], "01234 567890");
    t.members[5] = WithPhones(t.members[5], "999", "07 4 5678");
    ASSERT_TRUE(t.Open());
    t.ui.Verify();
  }
  store::Shop& shop() { return t.shop(); }

  // The numbers offered one at a time on FIND MEMBER, pressing "Next" until the end.
  std::vector<long long> OneAtATime(NameRequest request, std::size_t expected) {
    // Setting 0 turns the list box off, so matches come up one form at a time.
    shop().config.Setting(store::setting::kMemberListBox) = 0;
    std::vector<long long> seen;
    auto next = [&seen](ui::Form& f) {
      seen.push_back(std::stoll(f["number"].text));
      return std::string("next");
    };
    // Exactly this many forms are queued before the closing message, so expected has to equal the
    // number of matches, not just a limit.
    for (std::size_t i = 0; i < expected; ++i) t.ui.ExpectForm("FINDMEMBER").Answer(next);
    t.ui.ExpectMessage("No match found", "Finished");
    // Pressing "next" on the last match runs off the end, which counts as no choice and gives 0.
    EXPECT_EQ(FindMember(shop(), request, false), 0);
    t.ui.Verify();
    return seen;
  }

  TempShop t;
};

TEST_F(MemberSearchTest, NamePatternsMatchTheStartOfLastAndFirstName) {
  // In a pattern "?" stands for one character: "SM?TH" takes in SMITH, SMITHSON and SMYTHE, and
  // "?O" takes in JONES. Member 4 has the first name "J", so "J?" still matches it but "JO" does
  // not.
  struct Case {
    NameRequest request;
    std::vector<std::string> lines;  // in number order, from the "Please select" list
  } cases[] = {
      {{"SM", "J"}, {"4  J SMITHSON,  ", "5  JOHN SMITH,  ", "9  JANE SMYTHE,  "}},
      {{"SM", ""},
       {"3  ANNE SMITH,  ", "4  J SMITHSON,  ", "5  JOHN SMITH,  ", "9  JANE SMYTHE,  "}},
      {{"SM?TH", ""},
       {"3  ANNE SMITH,  ", "4  J SMITHSON,  ", "5  JOHN SMITH,  ", "9  JANE SMYTHE,  "}},
      {{"S", "JO"}, {"5  JOHN SMITH,  ", "7  JO SAMUEL,  "}},
      {{"?O", ""}, {"8  JIM JONES,  "}},
      {{"SMITHS", "J?"}, {"4  J SMITHSON,  "}},  // past the end of a name only "?" matches
      {{"SMITHS", "JO"}, {}},
  };
  shop().config.Setting(store::setting::kMemberListBox) = 2;  // on: any value but 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request.last + "/" + c.request.first);
    if (c.lines.empty()) {
      t.ui.ExpectMessage("No match found", "Finished");
      EXPECT_EQ(FindMember(shop(), c.request, false), 0);
    } else {
      // The reply is an index from 0, so four lines are answered with 3, the last one.
      t.ui.ExpectSelect("Please select").Reply(static_cast<int>(c.lines.size()) - 1);
      // stoll stops at the first character that is not a digit, so "9  JANE SMYTHE,  " gives 9.
      EXPECT_EQ(FindMember(shop(), c.request, false), std::stoll(c.lines.back()));
      EXPECT_EQ(t.ui.selectLines, c.lines);
      EXPECT_EQ(shop().currentMember.number.Get(), std::stoll(c.lines.back()));
    }
    t.ui.Verify();
  }
}

TEST_F(MemberSearchTest, OneAtATimeOffersMatchesInSlotOrderAndNeverADeletedSlot) {
  // ANNE SMITH is slot 2 and so comes before 9 and 4 here, though the list box would show her
  // first. "SMITH" drops SMYTHE, and first name "J" drops ANNE.
  EXPECT_EQ(OneAtATime({"SM", ""}, 4), (std::vector<long long>{5, 3, 9, 4}));
  EXPECT_EQ(OneAtATime({"SMITH", ""}, 3), (std::vector<long long>{5, 3, 4}));
  EXPECT_EQ(OneAtATime({"S", "J"}, 4), (std::vector<long long>{5, 9, 4, 7}));
}

TEST_F(MemberSearchTest, FindMemberDisplayOkChoosesAndCancelChoosesNothing) {
  shop().config.Setting(store::setting::kMemberListBox) = 0;
  // The first form is member 5, the first SMITH by slot. "next" moves on to member 3, which "ok"
  // then chooses.
  t.ui.ExpectForm("FINDMEMBER").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "FIND MEMBER");
    EXPECT_EQ(f["name"].text, " JOHN SMITH");
    EXPECT_EQ(f["telephone"].text, "01234 567890");
    EXPECT_EQ(f["transactionOpen"].text, "No");
    EXPECT_EQ(f["lastItems"].text, "0,0,0,0,0,0,0,0,0,0");
    return std::string("next");
  });
  t.ui.ExpectForm("FINDMEMBER").Answer(Press("ok"));
  EXPECT_EQ(FindMember(shop(), NameRequest{"SMITH", ""}, false), 3);
  EXPECT_EQ(shop().currentMember.firstName.View(), "ANNE");
  t.ui.ExpectForm("FINDMEMBER").Answer(Press("cancel"));
  EXPECT_EQ(FindMember(shop(), NameRequest{"SMITH", ""}, false), 0);
  // Cancel returns 0 but leaves the current member as it was, still 3 from the choice above.
  EXPECT_EQ(shop().currentMember.number.Get(), 3);
}

TEST_F(MemberSearchTest, AnEntryStartingWithDigitsIsAMemberNumber) {
  // Only the leading digits count: "8XY" is member 8.
  t.ui.ExpectNamePrompt("Find member").Reply("8XY", "");
  t.ui.ExpectForm("MEMBER").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "8");
    return std::string("ok");
  });
  members::FindMemberCommand(shop());
  EXPECT_EQ(shop().currentMember.number.Get(), 8);
  // A number not on file, and a deleted number, choose nothing and show nothing.
  EXPECT_EQ(FindMember(shop(), store::MemberNumber{6}, true), 0);
  // -1 is the number the deleted slot really holds, so a plain comparison of numbers would find
  // it.
  EXPECT_EQ(FindMember(shop(), store::MemberNumber{-1}, true), 0);
  // A leading space is skipped before the digits. "0" is no member number and falls back to a
  // name, as does the 18 digit entry.
  EXPECT_EQ(std::get<store::MemberNumber>(members::ReadMemberEntry({" 12", ""})), 12);
  EXPECT_TRUE(std::holds_alternative<NameRequest>(members::ReadMemberEntry({"0", ""})));
  EXPECT_TRUE(std::holds_alternative<NameRequest>(
      members::ReadMemberEntry({"100000000000000001", ""}, true)));
}

TEST_F(MemberSearchTest, TelephoneSearchFindsAPartInTheMiddleAndNamesThatTelephone) {
  // The part is matched with its space: "4 56" lies inside "01234 567890" and inside "07 4 5678",
  // the second telephone of member 7.
  t.ui.ExpectPrompt("Enter telephone number").Reply("4 56");
  t.ui.ExpectAsk("5, SMITH: 01234 567890", "Search: No to continue").Reply(ui::Answer::No);
  t.ui.ExpectAsk("7, SAMUEL: 07 4 5678", "Search: No to continue").Reply(ui::Answer::Yes);
  t.ui.ExpectForm("MEMBER").Answer(Press("ok"));
  members::FindByTelephone(shop());
  t.ui.Verify();
  EXPECT_EQ(shop().currentMember.number.Get(), 7);

  // The deleted slot holds "456789" too but is never offered.
  t.ui.ExpectPrompt("Enter telephone number").Reply("6789");
  t.ui.ExpectAsk("5, SMITH: 01234 567890", "Search: No to continue").Reply(ui::Answer::No);
  t.ui.ExpectMessage("No match found", "Finished");
  EXPECT_EQ(members::FindByTelephone(shop(), true), 0);
  t.ui.Verify();

  // Twenty digits are one over the limit and bring up the message. The empty entry after it brings
  // up nothing more.
  t.ui.ExpectPrompt("Enter telephone number").Reply("12345678901234567890");
  t.ui.ExpectMessage("Limit 19 characters", "Problem");
  members::FindByTelephone(shop());
  t.ui.ExpectPrompt("Enter telephone number").Reply("");
  members::FindByTelephone(shop());
}

TEST_F(MemberSearchTest, MissingMemberFileIsReported) {
  // The file goes only after Open has succeeded, so it is the search itself that meets the missing
  // file, by name and by number alike.
  std::filesystem::remove(t.dir() / "member.dat");
  shop().config.Setting(store::setting::kMemberListBox) = 0;
  t.ui.ExpectMessage("Data file: member.dat, not present.", "Fatal error");
  EXPECT_EQ(FindMember(shop(), NameRequest{"SM", ""}, false), 0);
  t.ui.ExpectMessage("Data file: member.dat, not present.", "Fatal error");
  EXPECT_EQ(FindMember(shop(), store::MemberNumber{5}, false), 0);
}

// There is no SetUp here, because the test fills in its own members and films before it calls
// Open.
class InvestigateTest : public ::testing::Test {
 protected:
  TempShop t;
};

TEST_F(InvestigateTest, ListsOtherMembersThatShareDetailsButNotTheMemberItself) {
  auto member = [](store::MemberNumber n, std::string_view last, std::string_view road,
                   std::string_view tel, std::string_view joined) {
    MemberRecord m = Member(n, last, "A");
    m.road = road;
    m.telephone1 = tel;
    m.joinDate = joined;
    return m;
  };
  MemberRecord me = member(10, "SMITH", "1 HIGH ST", "0123", "");
  // Time and date are stored without a gap, five characters and then ten. The form puts a space
  // between them, or shows the date alone for a rental.
  me.lastUsed = "10:1514/12/2026";
  // Slots 7, 8 and 9 appear as recent2, recent3 and recent4. Slot 6 stays 0, which leaves recent1
  // blank.
  me.lastItems[7] = 500;
  me.lastItems[8] = 501;
  me.lastItems[9] = 502;
  me.lastItemsRented[9] = "09:0001/12/2026";
  me.lastItemsReturned[9] = "11:0003/12/2026";
  me.balance = 3;
  // The deleted record shares name, road, telephone and join date with member 10, yet belongs in
  // none of the lists.
  MemberRecord gone = member(-1, "SMITH", "1 HIGH ST", "0123", "");
  t.members = {me, member(11, "SMITH", "2 LOW RD", "01234", "01/01/2026"),
               member(12, "BROWN", "1 HIGH ST", "999", "01/01/2026"),
               member(13, "GREEN", "1 HIGH ST", "1230", ""), gone};
  // Previous rentals come from the films' lastRenters, not from the member's own items: 502 is
  // among the items but not in that list, while 600 is there through position 2.
  store::FilmRecord f1 = Film(500, "ALIEN"), f2 = Film(502, "HEAT"), f3 = Film(600, "JAWS");
  f1.lastRenters[0] = 10;
  f3.lastRenters[2] = 10;
  t.films = {f1, f2, f3, Film(700, "BIG")};
  ASSERT_TRUE(t.Open());

  t.ui.ExpectNamePrompt("Investigate").Reply("10", "");
  t.ui.ExpectForm("INVESTIGATE").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Investigate member");
    EXPECT_EQ(f["member"].text, "10,  A SMITH");
    EXPECT_EQ(f["road"].text, "1 HIGH ST");
    EXPECT_EQ(f["lastRented"].text, "10:15 14/12/2026");
    EXPECT_EQ(f["balance"].text, "3.00");
    EXPECT_EQ(f["recent4"].text, "502 HEAT");
    EXPECT_EQ(f["rented4"].text, "01/12/2026");
    EXPECT_EQ(f["returned4"].text, "03/12/2026");
    EXPECT_EQ(f["recent3"].text, "");  // 501 is not on file
    EXPECT_EQ(f["recent2"].text, "500 ALIEN");
    EXPECT_EQ(f["recent1"].text, "");
    EXPECT_EQ(f["sameName"].choices, (std::vector<std::string>{"11, SMITH: 2 LOW RD"}));
    EXPECT_EQ(f["sameRoad"].choices,
              (std::vector<std::string>{"12, BROWN: 1 HIGH ST", "13, GREEN: 1 HIGH ST"}));
    EXPECT_EQ(f["sameRoad"].choice, 0);
    // "0123" is found within "01234" but not in "1230", so member 13 is left out.
    EXPECT_EQ(f["sameTelephone"].choices, (std::vector<std::string>{"11, SMITH: 01234"}));
    // Two empty join dates count as equal, which is why member 13 is listed with nothing after the
    // colon.
    EXPECT_EQ(f["sameJoinDate"].choices, (std::vector<std::string>{"13, GREEN: "}));
    EXPECT_EQ(f["previousRentals"].choices, (std::vector<std::string>{"500, ALIEN", "600, JAWS"}));
    return std::string("ok");
  });
  members::Investigate(t.shop());
}

}  // namespace
}  // namespace kv::test
