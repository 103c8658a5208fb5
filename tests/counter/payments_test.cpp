// Where the money goes: the arrears settlement, the credit settlement, "Amend / Owe total" and
// the return's debt allocation, each with the figures it leaves.
#include "counter/payments.h"

#include <gtest/gtest.h>

#include "counter/rental.h"
#include "members/member_test_support.h"
#include "ui/text.h"

namespace kv::test {
namespace {

using counter::RateType;
using store::setting::kAutoOfferItem;
using store::setting::kCashTenderedDialog;

// The table tests never open this shop. They copy its films, members and settings into a fresh
// TempShop for each case, so that takings and balances from one case cannot reach the next. The
// other tests open it through Open.
class PaymentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shop.films = {Film(1, "ALIEN", 1), Film(2, "BRAZIL", 1)};
    shop.members = {Member(100, "SMITH", "JOHN")};
    // Both films are in band 1, so one item always comes to 2.50; the sums in the tests below
    // start from that figure.
    shop.config.SetBandPrice(1, 250);
    shop.config.DefaultRentalDays() = 3;
    shop.config.Setting(store::setting::kChargeTimesDays) = 1;  // a price per item, not per day
    shop.config.Setting(kAutoOfferItem) = 2;
    shop.config.Setting(kCashTenderedDialog) = 1;
  }
  // A positive balance is money the member owes and a negative one is credit. It is set before the
  // shop opens, so the opened shop starts from it.
  void Open(float balance) {
    shop.members[0].balance = balance;
    ASSERT_TRUE(shop.Open());
    shop.shop().operatorNumber = 1;
  }
  // Member 100 asked for; the rental form opens after `beforeForm`; film 1 is added.
  void StartWithOneItem() {
    // These lines just queue the dialogue. Nothing runs until Rent is called, so a test must add
    // the rest of its script before that.
    shop.ui.ExpectNamePrompt("Rent").Reply("100", "");
    shop.ui.ExpectForm("RENTAL").Answer(Press("item"));
    shop.ui.ExpectPrompt("Film number:").Reply("1");
  }
  void Rent() { counter::Rental(shop.shop(), RateType::Normal); }
  float Takings() { return shop.shop().config.takingsToday; }
  store::MemberRecord Stored() { return StoredMember(shop, 100); }

  TempShop shop;
};

// A member owing 5.00 asks to rent. What is paid goes to the takings and what is not paid stays on
// the balance, unless it is written off: 2.00 paid leaves 3.00 owed under choice 2 but nothing
// under choice 3.
TEST_F(PaymentsTest, ArrearsChoices) {
  struct Case {
    int choice;
    const char* amount;  // for the part payments
    // False means no rental form may follow. The refused amount then leaves both the debt of 5.00
    // and the takings as they were.
    bool goesOn;
    float balance, takings;
  } cases[] = {
      {0, nullptr, true, 0.0f, 5.0f},  // "Total is paid"
      {1, nullptr, true, 5.0f, 0.0f},  // "Pay another day"
      {2, "2.00", true, 3.0f, 2.0f},   // "Part is paid, rest owed"
      {2, "6.00", false, 5.0f, 0.0f},  // more than owed: the rental stops
      {2, "-1", false, 5.0f, 0.0f},   {2, "2,00", false, 5.0f, 0.0f},
      {3, "2.00", true, 0.0f, 2.0f},   // "Part is paid, rest written off"
      {4, nullptr, true, 0.0f, 0.0f},  // "Total is written off"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.choice) + (c.amount ? c.amount : ""));
    TempShop t;
    t.films = shop.films;
    t.members = shop.members;
    t.members[0].balance = 5.0f;
    t.config = shop.config;
    ASSERT_TRUE(t.Open());
    t.ui.ExpectNamePrompt("Rent").Reply("100", "");
    t.ui.ExpectForm("Arrears").Answer([&c](ui::Form& f) {
      EXPECT_EQ(f["owed"].text, "5.00");
      EXPECT_EQ(f["choice"].choice, 0);            // "Total is paid" is the default
      const ui::Field* start = ui::StartField(f);  // not the read-only member line
      EXPECT_EQ(start ? start->id : "", "choice");
      f["choice"].choice = c.choice;
      return std::string("ok");
    });
    // Just the two part payment choices ask for an amount; a prompt after another choice would not
    // be in the script.
    if (c.amount) t.ui.ExpectPrompt("Enter amount to be paid:").Reply(c.amount);
    // The rental is cancelled at once, so the figures below come from the settlement alone. They
    // also show that the settlement stands although nothing was rented.
    if (c.goesOn) t.ui.ExpectForm("RENTAL").Answer(Press("cancel"));
    counter::Rental(t.shop(), RateType::Normal);
    t.ui.Verify();
    EXPECT_FLOAT_EQ(StoredMember(t, 100).balance, c.balance);
    EXPECT_FLOAT_EQ(t.shop().config.takingsToday, c.takings);
  }
}

// The film costs 2.50 and the credit is 10.00, so the balance moves from -10.00 to -7.50. Takings
// stay at zero because no cash changes hands.
TEST_F(PaymentsTest, CreditCoveringTheTotalNeedsNoCash) {
  shop.config.Setting(kCashTenderedDialog) = 0;  // the cash form would show if cash were due
  Open(-10.0f);
  StartWithOneItem();
  shop.ui.ExpectForm("RENTAL").Answer(Press("finish"));
  shop.ui.ExpectMessage("Credit before: -10.00, after: -7.50", "Member's credit");
  Rent();
  EXPECT_FLOAT_EQ(Stored().balance, -7.5f);
  EXPECT_FLOAT_EQ(Takings(), 0.0f);
}

// The credit of 1.00 is used first and the choice decides about the remaining 1.50. Paying 1.00 of
// it leaves 0.50, which is owed under choice 2 and dropped under choice 3.
TEST_F(PaymentsTest, CreditSmallerThanTheTotal) {
  struct Case {
    int choice;
    const char* amount;
    // Whether the film goes out. An abandoned settlement must undo nothing by halves: the film
    // stays in and the credit is still 1.00.
    bool commits;
    float balance, takings;
  } cases[] = {
      {0, nullptr, true, 0.0f, 1.5f},     // "Amount is paid": 2.50 less 1.00 credit
      {1, nullptr, true, 1.5f, 0.0f},     // "Amount is owed"
      {2, "1.00", true, 0.5f, 1.0f},      // part paid, rest owed
      {3, "1.00", true, 0.0f, 1.0f},      // part paid, rest written off
      {2, "1.60", false, -1.0f, 0.0f},    // above the amount owed: abandoned
      {4, nullptr, true, 0.0f, 0.0f},     // "Written off"
      {-1, nullptr, false, -1.0f, 0.0f},  // Cancel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.choice) + (c.amount ? c.amount : ""));
    TempShop t;
    t.films = shop.films;
    t.members = shop.members;
    t.members[0].balance = -1.0f;
    t.config = shop.config;
    ASSERT_TRUE(t.Open());
    t.ui.ExpectNamePrompt("Rent").Reply("100", "");
    t.ui.ExpectForm("RENTAL").Answer(Press("item"));
    t.ui.ExpectPrompt("Film number:").Reply("1");
    t.ui.ExpectForm("RENTAL").Answer(Press("finish"));
    t.ui.ExpectForm("Member credit").Answer([&c](ui::Form& f) {
      EXPECT_EQ(f["owed"].text, "1.50");
      f["choice"].choice = c.choice;
      // A negative choice in the table stands for pressing Cancel on the form.
      return std::string(c.choice < 0 ? "cancel" : "ok");
    });
    if (c.amount) t.ui.ExpectPrompt("Enter amount to be paid:").Reply(c.amount);
    counter::Rental(t.shop(), RateType::Normal);
    t.ui.Verify();
    // The first film record holds the member's number while on loan and 0 when it is in.
    EXPECT_EQ(t.ReadFilm(0).onLoanTo, c.commits ? 100 : 0);
    EXPECT_FLOAT_EQ(StoredMember(t, 100).balance, c.balance);
    EXPECT_FLOAT_EQ(t.shop().config.takingsToday, c.takings);
  }
}

// Credit of 2.00 against a new total of 6.00 leaves 4.00 to pay, which the prompt proposes. A
// negative entry is refused with a message and the same prompt comes back, so the rental is not
// lost.
TEST_F(PaymentsTest, NewTotalWithCreditAsksForTheCashPaid) {
  Open(-2.0f);
  StartWithOneItem();
  shop.ui.ExpectForm("RENTAL").Answer(Press("amend"));
  shop.ui.ExpectForm("Amend / owe transaction total").Answer(Press("ok"));  // "New total"
  shop.ui.ExpectForm("SALE8BOX").Answer(FillAndPress({{"subTotal", "6.00"}}, "ok"));
  shop.ui.ExpectPrompt("Reason for amendment:").Reply("DAMAGED BOX");
  shop.ui.ExpectPrompt("-2.00 credit, Transaction total: 6.00, input total:")
      .WithProposed("4.00")
      .Reply("-1");
  shop.ui.ExpectMessage("Incorrect value", "Problem");
  shop.ui.ExpectPrompt("-2.00 credit, Transaction total: 6.00, input total:").Reply("4.00");
  Rent();
  // Takings count the 4.00 in cash, while the member's transaction total further down records the
  // full 6.00.
  EXPECT_FLOAT_EQ(Takings(), 4.0f);
  EXPECT_FLOAT_EQ(Stored().balance, 0.0f);
  EXPECT_FLOAT_EQ(Stored().transactionTotal, 6.0f);
  EXPECT_NE(shop.ReadFile("bun4.dat").find("\r\nReason: DAMAGED BOX"), std::string::npos);
}

// A new total against credit: "Cash tendered" asks only for the cash the credit leaves to pay,
// and nothing at all when the credit pays the whole of it.
TEST_F(PaymentsTest, NewTotalPaidFromCreditTendersOnlyTheCash) {
  struct Case {
    float credit;
    const char* total;
    const char* cash;  // typed at the credit prompt; nullptr: the credit pays all
    // The first credit outlasts the total: -13.98 plus 4.70 is -9.28. The second falls short by
    // 15.00 less 11.81, which is 3.19, and ends at zero.
    float balance;
  } cases[] = {{-13.98f, "4.70", nullptr, -9.28f}, {-11.81f, "15.00", "3.19", 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    TempShop t;
    t.films = shop.films;
    t.members = shop.members;
    t.members[0].balance = c.credit;
    t.config = shop.config;
    // Zero turns the cash form on, so the first case proves that it stays away when no cash is
    // due.
    t.config.Setting(kCashTenderedDialog) = 0;
    ASSERT_TRUE(t.Open());
    t.ui.ExpectNamePrompt("Rent").Reply("100", "");
    t.ui.ExpectForm("RENTAL").Answer(Press("item"));
    t.ui.ExpectPrompt("Film number:").Reply("1");
    t.ui.ExpectForm("RENTAL").Answer(Press("amend"));
    t.ui.ExpectForm("Amend / owe transaction total").Answer(Press("ok"));  // "New total"
    t.ui.ExpectForm("SALE8BOX").Answer(FillAndPress({{"subTotal", c.total}}, "ok"));
    t.ui.ExpectPrompt("Reason for amendment:").Reply("REGULAR");
    if (c.cash) {
      t.ui.ExpectPrompt(ui::Format("%.2f credit, Transaction total: %s, input total:",
                                   static_cast<double>(c.credit), c.total))
          .WithProposed(c.cash)
          .Reply(c.cash);
      t.ui.ExpectForm("Cash tendered").Answer([&c](ui::Form& f) {
        // The form must ask for the 3.19 left after the credit, not for the full 15.00.
        EXPECT_EQ(f["totalDue"].text, c.cash);
        return std::string("ok");
      });
    } else {
      // The amounts in this text belong to the first case, the one without a cash entry. Another
      // such case would need its own text.
      t.ui.ExpectMessage("After this transaction -9.28", "Member has -13.98 credit.");
    }
    counter::Rental(t.shop(), RateType::Normal);
    t.ui.Verify();
    // A tolerance is used because sums such as -13.98 + 4.70 need not land on the float nearest to
    // the decimal result.
    EXPECT_NEAR(StoredMember(t, 100).balance, c.balance, 0.001);
  }
}

// In these cases the recorded value is the cash taken plus the amount left owing. Choice 2 asks
// for both parts, so 1.00 paid and 4.00 owed make the transaction 5.00 although the film costs
// 2.50.
TEST_F(PaymentsTest, AmendmentChoices) {
  struct Case {
    int choice;
    // The forms appear in this order. A refused amount is followed by another entry of the same
    // kind, because the form is shown again until the amount is accepted.
    std::vector<std::pair<const char*, const char*>> forms;  // amount form caption kind, sub total
    float balance, takings, value;
  } cases[] = {
      {1, {{"paid", "9.00"}, {"paid", "1.00"}}, 1.5f, 1.0f, 2.5f},  // 9.00 > R is refused
      {2, {{"paid", "1.00"}, {"owed", "-2"}, {"owed", "4.00"}}, 4.0f, 1.0f, 5.0f},
      {3, {}, 2.5f, 0.0f, 2.5f},
      {4, {{"owed", "3.00"}}, 3.0f, 0.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    TempShop t;
    t.films = shop.films;
    t.members = shop.members;
    t.config = shop.config;
    ASSERT_TRUE(t.Open());
    t.ui.ExpectNamePrompt("Rent").Reply("100", "");
    t.ui.ExpectForm("RENTAL").Answer(Press("item"));
    t.ui.ExpectPrompt("Film number:").Reply("1");
    t.ui.ExpectForm("RENTAL").Answer(Press("amend"));
    t.ui.ExpectForm("Amend / owe transaction total")
        .Answer(FillAndPress({}, "ok", {{"choice", c.choice}}));
    for (const auto& [kind, amount] : c.forms) {
      const std::string caption = std::string(kind) == "paid"
                                      ? "Please enter the amount to be paid:"
                                      : "Please enter amount to be owed:";
      // The answer runs later, inside Rental, when the loop's own variables are gone, so it
      // captures copies. Paid and owed amounts share one form name, which leaves the caption as
      // the way to tell them apart.
      t.ui.ExpectForm("SALE8BOX").Answer([caption, amount = std::string(amount)](ui::Form& f) {
        EXPECT_EQ(f.caption, caption);
        f.Type("subTotal", amount);
        return std::string("ok");
      });
      // The message is queued straight after the form whose amount it refuses, ahead of the
      // repeated form.
      if (std::string(amount) == "9.00") t.ui.ExpectMessage("Incorrect value", "Problem");
      if (std::string(amount) == "-2") t.ui.ExpectMessage("Invalid amount", "Problem");
    }
    counter::Rental(t.shop(), RateType::Normal);
    t.ui.Verify();
    const store::MemberRecord m = StoredMember(t, 100);
    EXPECT_FLOAT_EQ(m.balance, c.balance);
    EXPECT_FLOAT_EQ(m.transactionTotal, c.value);
    EXPECT_FLOAT_EQ(t.shop().config.takingsToday, c.takings);
  }
}

// Two rentals run in one shop. The first has no film and leaves nothing on loan; the second must
// then start cleanly with the credit still at 10.00.
TEST_F(PaymentsTest, TotalOwedWithCreditAndAmendWithoutItems) {
  Open(-10.0f);
  shop.ui.ExpectNamePrompt("Rent").Reply("100", "");
  shop.ui.ExpectForm("RENTAL").Answer(Press("amend"));  // no item: closes as Cancel
  Rent();
  EXPECT_EQ(Stored().onLoan[0], 0);

  StartWithOneItem();
  shop.ui.ExpectForm("RENTAL").Answer(Press("amend"));
  // Cancelling the amendment goes back to the rental form with the film still listed, so no second
  // film prompt is queued.
  shop.ui.ExpectForm("Amend / owe transaction total").Answer(Press("cancel"));
  shop.ui.ExpectForm("RENTAL").Answer(Press("amend"));
  shop.ui.ExpectForm("Amend / owe transaction total")
      .Answer(FillAndPress({}, "ok", {{"choice", 3}}));  // "Total is owed"
  Rent();
  // The 2.50 owed is set against the credit, giving -7.50 instead of a separate debt.
  EXPECT_FLOAT_EQ(Stored().balance, -7.5f);
  EXPECT_FLOAT_EQ(Takings(), 0.0f);
}

// --- the return's allocation ---------------------------------------------------------------------

class AllocationTest : public PaymentsTest {
 protected:
  // Runs the allocation on the shop's current member with one late film that carries the whole
  // fine. The dialogue must be queued beforehand, since the call goes through it to the end.
  counter::ReturnAllocation Allocate(float balance, float overdue) {
    store::MemberRecord& m = shop.shop().currentMember;
    m = shop.members[0];
    m.balance = balance;
    return counter::AllocateReturnDebt(shop.shop(), m, {{1, "ALIEN", overdue}}, overdue);
  }
};

// In each case the new balance plus the takings equals the arrears plus the fine, counting the
// fine as amended. With 2.00 and 3.00, paying 1.00 leaves 4.00.
TEST_F(AllocationTest, PaidOwedAndAmended) {
  struct Case {
    float arrears, overdue;
    std::function<void(ScriptedUi&)> dialogue;
    // The cash figure can differ from the takings. When 5.00 credit covers a fine of 1.50, it
    // reports 1.50 while the takings stay at zero. When 2.00 credit falls short of a 5.00 fine, it
    // reports just the 3.00 handed over.
    float balance, takings, cash, owed;
  } cases[] = {
      {2.0f, 3.0f, [](ScriptedUi& ui) { ui.ExpectForm("Arrears / overdue").Answer(Press("paid")); },
       0.0f, 5.0f, 5.0f, 0.0f},
      {-5.0f, 1.5f,
       [](ScriptedUi& ui) { ui.ExpectForm("Arrears / overdue").Answer(Press("paid")); }, -3.5f,
       0.0f, 1.5f, 0.0f},
      // A credit that pays the fine exactly: the fine is what was paid.
      {-1.5f, 1.5f,
       [](ScriptedUi& ui) { ui.ExpectForm("Arrears / overdue").Answer(Press("paid")); }, 0.0f, 0.0f,
       1.5f, 0.0f},
      {2.0f, 3.0f,
       [](ScriptedUi& ui) {
         ui.ExpectForm("Arrears / overdue").Answer(Press("owed"));
         ui.ExpectMessage("Amount left as owed", "Debt allocation");
       },
       5.0f, 0.0f, 0.0f, 5.0f},
      {2.0f, 3.0f,
       [](ScriptedUi& ui) {
         ui.ExpectForm("Arrears / overdue").Answer(Press("amend"));
         ui.ExpectForm("Total due").Answer(FillAndPress({}, "ok", {{"choice", 2}}));
         // 6.00 is above the 5.00 due, so it is refused and the prompt returns; 1.00 is then taken
         // and 4.00 stays owed.
         ui.ExpectPrompt("Amount to be paid:").Reply("6.00");
         ui.ExpectMessage("Amount exceeds total", "Problem");
         ui.ExpectPrompt("Amount to be paid:").Reply("1.00");
       },
       4.0f, 1.0f, 1.0f, 4.0f},
      {-2.0f, 3.0f,
       [](ScriptedUi& ui) {
         ui.ExpectForm("Arrears / overdue").Answer(Press("amend"));
         // A member in credit goes straight to the prompts, with no choice form between. Raising
         // the fine from 3.00 to 5.00 makes the next prompt propose 5.00 less the 2.00 credit.
         ui.ExpectPrompt("Please enter overdue amount:").WithProposed("3.00").Reply("5.00");
         ui.ExpectPrompt("To pay (-2.00 credit. 5.00 fine):").WithProposed("3.00").Reply("3.00");
       },
       0.0f, 3.0f, 3.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.arrears) + " " + std::to_string(c.balance));
    TempShop t;
    t.members = shop.members;
    t.members[0].balance = c.arrears;  // the balance on file is where the allocation starts
    t.config = shop.config;
    ASSERT_TRUE(t.Open());
    t.shop().operatorNumber = 1;
    const std::string before = t.ReadFile("bun4.dat");
    // Queues this case's script; it has to come before the allocation call that uses it up.
    c.dialogue(t.ui);
    // A reference, because the allocation changes the current member in place and the new balance
    // is read from it below.
    store::MemberRecord& m = t.shop().currentMember;
    m = t.members[0];
    m.balance = c.arrears;
    const auto a = counter::AllocateReturnDebt(t.shop(), m, {{1, "ALIEN", c.overdue}}, c.overdue);
    t.ui.Verify();
    EXPECT_FLOAT_EQ(m.balance, c.balance);
    EXPECT_FLOAT_EQ(StoredMember(t, 100).balance, c.balance);  // written with the takings
    EXPECT_FLOAT_EQ(t.shop().config.takingsToday, c.takings);
    EXPECT_FLOAT_EQ(a.cashPaid, c.cash);
    EXPECT_FLOAT_EQ(a.owed, c.owed);
    // One beep for the whole dialogue, even in the case where an amount is refused and asked for
    // again.
    EXPECT_EQ(t.ui.beeps, 1);
    EXPECT_FLOAT_EQ(t.ReadConfig().takingsToday, c.takings);  // saved
    const std::string log = t.ReadFile("bun4.dat").substr(before.size());
    // A search that may match at position 0 alone works as a test for the opening text. The
    // amounts after it differ from case to case.
    EXPECT_EQ(
        log.rfind("\r\n10:30 15/12/2026  Overdue return / arrears\r\nMember: 100  JOHN SMITH    ",
                  0),
        0u)
        << log;
  }
}

TEST_F(AllocationTest, LogEntryByteForByte) {
  // The road is printed in the log entry, so it is set before the shop opens.
  shop.members[0].road = "1 HIGH ST";
  Open(0.0f);
  const std::string before = shop.ReadFile("bun4.dat");
  shop.ui.ExpectForm("Arrears / overdue").Answer([](ui::Form& f) {
    EXPECT_EQ(f["arrears"].text, "2.00");
    EXPECT_EQ(f["overdue"].text, "3.00");
    EXPECT_EQ(f["total"].text, "5.00");
    EXPECT_EQ(f["items"].choices.at(0), "1, ALIEN    3.00");
    return std::string("paid");
  });
  Allocate(2.0f, 3.0f);
  // Compares the whole entry, including the runs of spaces and the line ends, so a change to the
  // layout fails here.
  EXPECT_EQ(shop.ReadFile("bun4.dat").substr(before.size()),
            "\r\n10:30 15/12/2026  Overdue return / arrears\r\nMember: 100  JOHN SMITH    1 HIGH ST"
            "\r\nArrears: 2.00, Fine: 3.00\r\nCash paid: 5.00 Owed: 0.00      Today's takings: 5.00"
            "\r\nOperator: 1, Administrator\r\n");
}

// Spaces around the amount, a minus sign and a bare decimal point are read; commas, exponents and
// the words for special values are not. The largest amount is 1000000. Since -3 is read as a
// number, a caller that wants no negative amounts has to check for them.
TEST(MoneyEntry, ReadsPlainAmountsOnly) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"4.50", 4.5},    {" 12 ", 12.0},
               {"-3", -3.0},     {".5", 0.5},
               {"1000000", 1e6}, {"1000000.01", {}},
               {"1,50", {}},     {"abc", {}},
               {"NAN", {}},      {"INF", {}},
               {"1e3", {}},      {"", {}},
               {"1.2.3", {}},    {"99999999999999999999", {}}};
  for (const Case& c : cases) {
    auto v = counter::ReadMoneyEntry(c.text);
    EXPECT_EQ(v.has_value(), c.value.has_value()) << c.text;
    // Compares the amounts when both exist, so a wrongly refused text is reported without reading
    // an empty value.
    if (v && c.value) {
      EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace kv::test
