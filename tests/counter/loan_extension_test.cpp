/*
 * Runs the loan extension against a temporary shop with a scripted interface: a test queues the
 * prompts, choices and messages it expects, calls ExtendLoan, and then compares the film, the
 * member's loan, the takings and the log. The queue has to be filled before the call, because
 * ExtendLoan asks its questions while it runs. One test lets a client return the item in the
 * middle of the dialogue, and the last one checks the reading of prices without a shop.
 */
#include "counter/loan_extension.h"

#include <gtest/gtest.h>

#include <cmath>

#include "counter/client_transactions.h"
#include "counter/pricing.h"
#include "store/dates.h"
#include "support/temp_shop.h"

namespace kv::counter {
namespace {

// Stamps hold the time and then the date with no space between. This one lies a day before the
// shop's clock, which stands at 10:30 on 15/12/2026.
constexpr const char* kOldDue = "10:3014/12/2026";

class LoanExtensionTest : public ::testing::Test {
 protected:
  // Film 12 is the member's second loan, in slot 1, so an extension that simply changed the first
  // slot would be noticed.
  void SetUp() override {
    store::FilmRecord alien = test::Film(12, "ALIEN");
    alien.onLoanTo = 7;
    alien.dueBack = kOldDue;
    store::MemberRecord smith = test::Member(7, "SMITH", "JOHN");
    smith.transactionOpen = 2;
    smith.onLoan[0] = 40;
    smith.onLoanDue[0] = kOldDue;
    smith.onLoan[1] = 12;
    smith.onLoanDue[1] = kOldDue;
    t.films = {alien, test::Film(13, "HEAT"), test::Film(40, "RAN")};
    t.members = {smith};
    t.config.takingsToday = 10.0f;
    ASSERT_TRUE(t.Open());
    // Gives the scripted interface the data mutex, so it can check that no question is asked while
    // the lock is held.
    t.ui.dataMutex = &shop().dataMutex;
  }
  store::Shop& shop() { return t.shop(); }
  std::string Log() const { return t.ReadFile("bun4.dat"); }
  // The day is a position in the list counted from today: 0 is 15/12/2026 and 7 is 22/12/2026.
  void ChooseItemAndDay(const std::string& entry, int day) {
    t.ui.ExpectPrompt("Film number / title").Reply(entry);
    t.ui.ExpectSelect("Due back: " + *store::ReadableDate(kOldDue) + ", Select new return date:")
        .Reply(day);
  }

  test::TempShop t;
};

TEST_F(LoanExtensionTest, RenewalMovesItemAndLoanTogetherAndTakesThePayment) {
  ChooseItemAndDay("12", 7);
  // A refused price brings a message and the same prompt again; the dialogue does not end and the
  // chosen day is kept.
  for (const char* refused : {"abc", "-1", "nan"}) {
    t.ui.ExpectPrompt("Enter the renewal price:").Reply(refused);
    t.ui.ExpectMessage("Invalid amount", "Problem");
  }
  t.ui.ExpectPrompt("Enter the renewal price:").Reply("1.50");
  t.ui.ExpectMessage(*store::ReadableDate("10:3022/12/2026"), "New return date");
  ExtendLoan(shop());
  t.ui.Verify();

  EXPECT_EQ(t.ReadFilm(0).dueBack.View(), "10:3022/12/2026");
  const store::MemberRecord m = t.ReadMember(0);
  EXPECT_EQ(m.onLoanDue[1].View(), "10:3022/12/2026");
  EXPECT_EQ(m.onLoanDue[0].View(), kOldDue);  // the member's other loan
  // 10.00 + 1.50; the refused entries add nothing.
  EXPECT_FLOAT_EQ(shop().config.takingsToday, 11.5f);
  const std::string entry =
      "\r\n10:30 15/12/2026  Film renewed: 12\r\nDue: 22/12/2026, Paid: 1.50\r\n";
  const std::string log = Log();
  // Without this check a shorter log would make the unsigned subtraction wrap round, and substr
  // would throw.
  ASSERT_GE(log.size(), entry.size());
  EXPECT_EQ(log.substr(log.size() - entry.size()), entry);
}

TEST_F(LoanExtensionTest, FirstDayIsDueTodayAtTheReturnDeadline) {
  ChooseItemAndDay("12", 0);
  t.ui.ExpectPrompt("Enter the renewal price:").Reply("0");
  t.ui.ExpectMessage(*store::ReadableDate("10:3015/12/2026"), "New return date");
  ExtendLoan(shop());
  const std::string due = t.ReadFilm(0).dueBack.Str();
  EXPECT_EQ(due, "10:3015/12/2026");
  // The stamp says 10:30, but the item counts as overdue only from 20:00 that day: 0 days at
  // 19:59, 1 day at 20:00.
  EXPECT_EQ(OverdueDays(shop().config, due, {2026, 12, 15, 19, 59, 0, 2}), 0);
  EXPECT_EQ(OverdueDays(shop().config, due, {2026, 12, 15, 20, 0, 0, 2}), 1);
}

// Cancelling at the price does not undo the choice of day. Film and loan both keep the new date,
// while takings and log stay as they were and no closing message is expected.
TEST_F(LoanExtensionTest, CancelledPriceKeepsTheNewDateAndPaysNothing) {
  const std::string logBefore = Log();
  ChooseItemAndDay("12", 3);
  t.ui.ExpectPrompt("Enter the renewal price:").Cancel();
  ExtendLoan(shop());
  t.ui.Verify();
  EXPECT_EQ(t.ReadFilm(0).dueBack.View(), "10:3018/12/2026");
  EXPECT_EQ(t.ReadMember(0).onLoanDue[1].View(), "10:3018/12/2026");
  EXPECT_FLOAT_EQ(shop().config.takingsToday, 10.0f);
  EXPECT_EQ(Log(), logBefore);
}

TEST_F(LoanExtensionTest, ItemNotOnLoanOrNotFound) {
  t.ui.ExpectPrompt("Film number / title").Reply("13");
  t.ui.ExpectMessage("Item is not on loan", "Problem");
  ExtendLoan(shop());
  t.ui.ExpectPrompt("Film number / title").Reply("99");  // not on file: ends silently
  ExtendLoan(shop());
  t.ui.Verify();
}

TEST_F(LoanExtensionTest, ItemReturnedByAClientMeanwhileIsNotChanged) {
  // Found by title: the FIND FILM display is open when a terminal returns the item.
  t.ui.ExpectPrompt("Film number / title").Reply("ALIEN");
  // The return runs inside the form's answer, after the item has been found and before a day is
  // chosen.
  t.ui.ExpectForm("FindFilmDisplay").Answer([this](ui::Form&) {
    ClientReturnRequest request{};
    request.member = 7;
    request.items[0] = 12;
    EXPECT_EQ(ClientReturn(shop(), request), client_code::kCommitted);
    return "ok";
  });
  // The old date is still offered although the return has blanked it on file. The change is
  // noticed after the day is chosen, and no price is asked for.
  t.ui.ExpectSelect("Due back: " + *store::ReadableDate(kOldDue) + ", Select new return date:")
      .Reply(5);
  t.ui.ExpectMessage("Updated by client", "Problem");
  const std::string logBefore = Log();
  ExtendLoan(shop());
  t.ui.Verify();
  EXPECT_EQ(t.ReadFilm(0).onLoanTo, 0);
  EXPECT_EQ(t.ReadFilm(0).dueBack.View(), std::string(15, ' '));  // as the return left it
  EXPECT_EQ(t.ReadMember(0).onLoan[1], 0);
  EXPECT_EQ(t.ReadMember(0).onLoanDue[0].View(), kOldDue);
  EXPECT_FLOAT_EQ(shop().config.takingsToday, 10.0f);
  // The return writes a log entry of its own, so this looks only for a renewal.
  EXPECT_EQ(Log().find("Film renewed"), std::string::npos);
}

// An empty optional means refused. Spaces around the number, a plus sign and a leading point are
// accepted. "nan", "inf", "1e3" and "0x10" are refused, although the standard strtof would read
// them.
TEST(RenewalPrice, OnlyPlainAmountsOfZeroOrMore) {
  struct Case {
    const char* typed;
    std::optional<float> price;
  };
  const Case cases[] = {
      {"1.50", 1.5f}, {" 2 ", 2.0f}, {"0", 0.0f},   {"+3", 3.0f}, {".5", 0.5f}, {"-1", {}},
      {"-0.01", {}},  {"abc", {}},   {"1.5x", {}},  {"", {}},     {".", {}},    {"nan", {}},
      {"inf", {}},    {"1e3", {}},   {"1.2.3", {}}, {"0x10", {}}, {"- 1", {}},
  };
  for (const Case& c : cases) {
    const auto price = ReadRenewalPrice(c.typed);
    // Stops the test on a mismatch, so the expected price is not read below when there is none.
    ASSERT_EQ(price.has_value(), c.price.has_value()) << c.typed;
    if (price) {
      EXPECT_TRUE(std::isfinite(*price)) << c.typed;
      EXPECT_FLOAT_EQ(*price, *c.price) << c.typed;
    }
  }
}

}  // namespace
}  // namespace kv::counter
