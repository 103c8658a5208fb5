/*
 * Checks the paged list window and the member searches that show it, with a scripted user
 * interface in place of real windows. A list test fills the temporary shop's records, opens the
 * shop, queues on t.ui the prompts, forms and messages it expects, and then calls the search or
 * RunList. The answers built by Page run while that call is in progress: they check what is shown
 * and return the name of the button to press, which decides whether another page follows.
 * Expectations must be queued before the call, in the order they come up.
 */
#include "lists/list_window.h"

#include <gtest/gtest.h>

#include "members/member_lists.h"
#include "members/member_maintenance.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

using lists::ListGrid;
using store::MemberRecord;

MemberRecord OnRoad(store::MemberNumber n, std::string_view last, std::string_view road) {
  MemberRecord m = Member(n, last, "A");
  m.road = road;
  return m;
}

std::vector<std::string> Column(const ui::Form& form, int column) {
  std::vector<std::string> out;
  for (const auto& row : form["grid"].grid) out.push_back(row[static_cast<std::size_t>(column)]);
  return out;
}

// The button must be on the form, shown or hidden, because the result of FindButton is used
// directly.
bool Visible(ui::Form& form, std::string_view button) {
  return form.FindButton(button)->visible;
}

// A page check and the button to press next.
std::function<std::string(ui::Form&)> Page(std::vector<std::string> numbers, bool full,
                                           std::string press) {
  return [numbers = std::move(numbers), full, press = std::move(press)](ui::Form& f) {
    std::vector<std::string> expected = numbers;
    // The window's grid keeps its blank rows, so a short page is padded to match: {"14"} becomes
    // "14" followed by twelve empty strings.
    expected.resize(lists::kListRows);
    EXPECT_EQ(Column(f, 0), expected);
    EXPECT_EQ(Visible(f, "more"), full);
    EXPECT_EQ(Visible(f, "cancel"), full);
    EXPECT_EQ(Visible(f, "ok"), !full);
    EXPECT_EQ(f.focus, full ? "more" : "ok");
    return press;
  };
}

// Both ends are included, so Numbers(1, 13) gives exactly one full page.
std::vector<std::string> Numbers(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
  return out;
}

TEST(ListGridTest, CellsAreCutToTheirColumnLimitsAndAPageHoldsThirteenRows) {
  ListGrid grid;
  ASSERT_TRUE(grid.Add(
      {std::string(50, 'a'), std::string(50, 'b'), std::string(50, 'c'), std::string(50, 'd')}));
  EXPECT_EQ(grid.rows[0][0].size(), 39u);
  EXPECT_EQ(grid.rows[0][1].size(), 39u);
  EXPECT_EQ(grid.rows[0][2].size(), 29u);
  EXPECT_EQ(grid.rows[0][3].size(), 29u);
  // Row 0 is already taken, so the loop starts at 1 and adds twelve more; blank rows count towards
  // a full page.
  for (int i = 1; i < lists::kListRows; ++i) EXPECT_TRUE(grid.AddBlank());
  EXPECT_TRUE(grid.Full());
  EXPECT_FALSE(grid.AddBlank());
  grid.Clear();
  EXPECT_EQ(grid.filled, 0);
  EXPECT_EQ(grid.rows[0][0], "");
}

class MemberListTest : public ::testing::Test {
 protected:
  void OpenWith(int members) {
    for (int i = 1; i <= members; ++i) t.members.push_back(OnRoad(i, "SMITH", "1 HIGH ST"));
    ASSERT_TRUE(t.Open());
  }
  void ByAddress(std::string road) {
    t.ui.ExpectPrompt("Enter first line of address").Reply(std::move(road));
  }
  // GoogleTest builds a new fixture for each test, so no records or queued expectations carry
  // over.
  TempShop t;
};

TEST_F(MemberListTest, ThirteenRowsShowMoreWhichThenFindsNothingAndCloses) {
  OpenWith(13);
  ByAddress("1 HIGH");
  // Whether a page is full depends on its row count, not on a look ahead for a fourteenth member.
  // Pressing more must therefore end quietly, and no second LIST or message is queued.
  t.ui.ExpectForm("LIST").Answer(Page(Numbers(1, 13), true, "more"));
  members::MembersByAddress(t.shop());
}

TEST_F(MemberListTest, FourteenRowsShowThirteenThenOneWithOnlyOk) {
  OpenWith(14);
  ByAddress("1 HIGH");
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "New member search: address");
    EXPECT_EQ(f["grid"].grid[0], (lists::ListRow{"1", "SMITH A", "1 HIGH ST", "0.00"}));
    EXPECT_EQ(f["hint"].text, "");
    // Page returns a function; calling it at once runs the usual checks and passes its button name
    // on as this answer.
    return Page(Numbers(1, 13), true, "more")(f);
  });
  t.ui.ExpectForm("LIST").Answer(Page({"14"}, false, "ok"));
  members::MembersByAddress(t.shop());
}

TEST_F(MemberListTest, ByAddressIsCaseSensitiveAndChecksTheLength) {
  t.members = {OnRoad(1, "A", "12 High Street"), OnRoad(2, "B", "12 high street"),
               OnRoad(3, "C", "12 HIGH STREET")};
  ASSERT_TRUE(t.Open());
  // The prompt turns what is typed to capitals, and the road is compared as stored.
  ByAddress("12 High");
  t.ui.ExpectForm("LIST").Answer(Page({"3"}, false, "ok"));
  members::MembersByAddress(t.shop());
  ByAddress("NOWHERE");
  t.ui.ExpectMessage("No items on record.", "Problem");
  members::MembersByAddress(t.shop());
  ByAddress(std::string(30, 'X'));
  t.ui.ExpectMessage("Limit 28 characters", "Problem");
  members::MembersByAddress(t.shop());
  // One character less passes the length check, so the search runs and reports that it found
  // nothing.
  ByAddress(std::string(29, 'X'));
  t.ui.ExpectMessage("No items on record.", "Problem");
  members::MembersByAddress(t.shop());
}

TEST_F(MemberListTest, NewMemberNameSearchListsTheSameNameOnEveryPageButNotLongerNames) {
  // Fourteen SMITHs with a SMITHSON between each, and a deleted SMITH that keeps its name.
  MemberRecord deleted = OnRoad(-1, "SMITH", "X");
  // It takes the first slot, so it would head the first page if the search did not skip deleted
  // records.
  t.members.push_back(deleted);
  for (int i = 1; i <= 14; ++i) {
    t.members.push_back(OnRoad(2 * i, "SMITH", "ROAD"));
    t.members.push_back(OnRoad(2 * i + 1, "SMITHSON", "ROAD"));
  }
  ASSERT_TRUE(t.Open());
  std::vector<std::string> even;
  for (int i = 1; i <= 14; ++i) even.push_back(std::to_string(2 * i));
  const MemberRecord enrolling = OnRoad(99, "SMITH", "NEW ROAD");
  // The vector is captured by reference, so it must outlive the call to NewMemberNameSearch below,
  // which runs this answer.
  t.ui.ExpectForm("LIST").Answer([&even](ui::Form& f) {
    EXPECT_EQ(f.caption, "New member search: name");
    return Page({even.begin(), even.begin() + 13}, true, "more")(f);
  });
  t.ui.ExpectForm("LIST").Answer(Page({"28"}, false, "ok"));
  members::NewMemberNameSearch(t.shop(), enrolling);
  t.ui.Verify();
  // Nothing found: no window and no message, so enrolment goes on.
  members::NewMemberNameSearch(t.shop(), OnRoad(99, "SMIT", ""));
  members::NewMemberAddressSearch(t.shop(), enrolling);
}

TEST_F(MemberListTest, NewMemberSearchesRunBeforeStoreRecordWhenTheyAreOn) {
  // The names differ but the road is shared, so the name search must list only member 1 and the
  // address search both.
  t.members = {OnRoad(1, "SMITH", "1 HIGH ST"), OnRoad(2, "JONES", "1 HIGH ST")};
  ASSERT_TRUE(t.Open());
  ASSERT_EQ(t.shop().config.Setting(store::setting::kNewSearches), 1);  // on at every start
  t.ui.ExpectForm("MEMBERFORM").Answer([](ui::Form& f) {
    f.Type("lastName", "smith");
    f.Type("road", "1 high");
    return std::string("ok");
  });
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "New member search: name");
    return Page({"1"}, false, "ok")(f);
  });
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "New member search: address");
    return Page({"1", "2"}, false, "ok")(f);
  });
  t.ui.ExpectAsk("Store record?", "New member").Cancel();
  members::AddMember(t.shop());
}

TEST_F(MemberListTest, AClickOnARowOpensTheRecordItNames) {
  t.members = {OnRoad(1, "SMITH", "1 HIGH ST")};
  t.films = {Film(42, "ALIEN")};
  ASSERT_TRUE(t.Open());

  // A member list opens the MEMBER display.
  struct Members : members::MemberIndexList {
    bool Selects(const MemberRecord&) const override { return true; }
    lists::ListRow Row(const MemberRecord& m) const override {
      return {std::to_string(m.number.Get()), m.lastName.Str(), "", ""};
    }
  } members;
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    EXPECT_EQ(f["hint"].text, "Left click for record");
    f["grid"].choice = 0;
    // Stands in for a click: the chosen row is set first, then the handler is called, which reads
    // it.
    f.onEdit(f, f["grid"]);
    f["grid"].choice = 5;  // a blank row opens nothing
    f.onEdit(f, f["grid"]);
    return std::string("ok");
  });
  // Queued after LIST because it opens from inside the LIST answer, before that answer returns ok.
  t.ui.ExpectForm("MEMBER").Answer([](ui::Form& f) {
    EXPECT_EQ(f["number"].text, "1");
    return std::string("ok");
  });
  lists::RunList(t.shop(), members, "Member list");
  t.ui.Verify();

  // Any list kind opens its own rows.
  struct Films : lists::ListKind {
    bool FillPage(store::Shop&, ListGrid& grid) override {
      grid.Add({"42", "ALIEN", "", ""});
      return true;
    }
    bool OpensRows() const override { return true; }
    // The row arrives as its cell texts, not as an index, so row[1] is "ALIEN" here.
    void OpenRow(store::Shop& shop, const lists::ListRow& row) override {
      shop.ui.Message(row[1], "FILM");
    }
  } films;
  t.ui.ExpectForm("LIST").Answer([](ui::Form& f) {
    f["grid"].choice = 0;
    f.onEdit(f, f["grid"]);
    return std::string("ok");
  });
  t.ui.ExpectMessage("ALIEN", "FILM");
  lists::RunList(t.shop(), films, "Film list");
}

}  // namespace
}  // namespace kv::test
