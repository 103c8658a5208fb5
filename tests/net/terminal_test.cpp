// A counter terminal against the client-terminal service: the same rental and return as at the
// main PC, member add and amend, a lost answer, a restart of the main PC during a form and a
// price changed between two rentals.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/command_numbers.h"
#include "commands/command_table.h"
#include "counter/rental.h"
#include "counter/return_items.h"
#include "members/member_test_support.h"
#include "net/remote_records.h"
#include "net/service_registration.h"
#include "shell/menu_model.h"
#include "shell/shell_fixture.h"
#include "shell/terminal_session.h"
#include "store/config.h"
#include "store/settings_entry.h"
#include "support/temp_shop.h"

namespace kv::test {
namespace {

using store::setting::kAutoOfferItem;
using store::setting::kCashTenderedDialog;

void SmallShop(TempShop& shop) {
  shop.films = {Film(1, "ALIEN", 1), Film(2, "BRAZIL", 2), Film(3, "CASABLANCA", 1),
                Film(4, "DUNE", 1)};
  shop.members = {Member(100, "SMITH", "JOHN"), Member(101, "JONES", "ANN")};
  store::ConfigRecord& c = shop.config;
  c.SetBandPrice(1, 250);
  c.SetBandPrice(2, 150);
  c.DefaultRentalDays() = 3;
  c.Setting(store::setting::kChargeTimesDays) = 1;
  c.Setting(kAutoOfferItem) = 0;
  c.Setting(kCashTenderedDialog) = 1;
}

// The shop served to a terminal, the same shop at a main PC, and the terminal itself.
class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SmallShop(served);
    SmallShop(mainPc);
    ASSERT_TRUE(served.Open());
    ASSERT_TRUE(mainPc.Open());
    mainPc.shop().operatorNumber = 1;
    StartService(0);
    terminalShop = std::make_unique<store::Shop>(terminalDir.dir(), terminalDir.ui,
                                                 terminalDir.clock, terminalDir.printing);
    net::ServerAddress address;
    address.host = "127.0.0.1";
    address.port = port;
    records = std::make_unique<net::RemoteRecords>(*terminalShop, address, "Till 2",
                                                   terminalDir.dir() / "pictures");
    ASSERT_TRUE(records->RefreshSettings());
    terminalShop->operatorNumber = 1;
    shell::RegisterTerminalCommands(terminal, *records);
  }
  void StartService(std::uint16_t onPort) {
    net::ServiceSettings settings;
    settings.localSocket = false;
    settings.tcp = {{"127.0.0.1", onPort}};
    ASSERT_EQ(net::RegisterClientService(served.shop(), settings, service),
              net::ServiceStart::Started);
    port = service->TcpPorts().at(0);
  }
  ScriptedUi& tui() { return terminalDir.ui; }
  void RentAt(ScriptedUi& ui, const std::string& member, std::vector<std::string> items,
              bool finish = true) {
    ui.ExpectNamePrompt("Rent").Reply(member, "");
    ui.ExpectForm("RENTAL");
    for (const std::string& item : items) ui.ExpectPrompt("Film number:").Reply(item);
    if (finish) ui.ExpectPrompt("Film number:").Reply("");
  }
  void ReturnAt(ScriptedUi& ui, const std::string& item) {
    ui.ExpectPrompt("Return item number:").Reply(item);
    ui.ExpectForm("RETURN").Answer([](ui::Form&) { return std::string("return"); });
  }
  void RunAtTerminal(int command) { terminal.Run(*terminalShop, command); }
  // The records both sides wrote, field by field where they must agree.
  // `revenue`: an item's revenue is compared too (a client return adds one day's overdue price
  // to it, late or not, where the counter adds the item's whole charge).
  void ExpectSameRecords(bool revenue = true) {
    for (int slot = 0; slot < 4; ++slot) {
      const store::FilmRecord a = served.ReadFilm(slot), b = mainPc.ReadFilm(slot);
      EXPECT_EQ(a.onLoanTo, b.onLoanTo) << slot;
      EXPECT_EQ(a.rentalCount, b.rentalCount) << slot;
      if (revenue) {
        EXPECT_FLOAT_EQ(a.totalRevenue, b.totalRevenue) << slot;
      }
      // A client return blanks the due time with spaces, the counter's empties it.
      if (a.onLoanTo != 0) {
        EXPECT_EQ(a.dueBack.View(), b.dueBack.View()) << slot;
      }
      EXPECT_EQ(a.lastRental.View(), b.lastRental.View()) << slot;
    }
    for (store::MemberNumber n : {100, 101}) {
      const store::MemberRecord a = StoredMember(served, n), b = StoredMember(mainPc, n);
      for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(a.onLoan[s], b.onLoan[s]) << n;
        EXPECT_EQ(a.onLoanDue[s].View(), b.onLoanDue[s].View()) << n;
        EXPECT_EQ(a.lastItems[s], b.lastItems[s]) << n;
      }
      EXPECT_FLOAT_EQ(a.transactionTotal, b.transactionTotal) << n;
      EXPECT_EQ(a.transactionOpen, b.transactionOpen) << n;
      EXPECT_EQ(a.totalRented, b.totalRented) << n;
      EXPECT_FLOAT_EQ(a.balance, b.balance) << n;
    }
    const store::ConfigRecord a = store::SettingsSnapshot(served.shop());
    const store::ConfigRecord b = store::SettingsSnapshot(mainPc.shop());
    EXPECT_FLOAT_EQ(a.takingsToday, b.takingsToday);
    EXPECT_EQ(a.transactionNumber, b.transactionNumber);
    EXPECT_EQ(a.rentalsLog[0], b.rentalsLog[0]);
    EXPECT_EQ(a.returnsLog[0], b.returnsLog[0]);
  }

  TempShop served, mainPc, terminalDir;
  std::unique_ptr<net::ClientService> service;
  std::uint16_t port = 0;
  std::unique_ptr<store::Shop> terminalShop;
  std::unique_ptr<net::RemoteRecords> records;
  commands::CommandTable terminal;
};

TEST_F(TerminalTest, RentalAndReturnWriteWhatTheMainPcWrites) {
  RentAt(tui(), "100", {"1", "2", "DU"}, false);
  tui().ExpectAsk("4, DUNE", "Search: Yes to accept, No to continue").Reply(ui::Answer::Yes);
  tui().ExpectPrompt("Film number:").Reply("");
  RunAtTerminal(cmd::kRent);
  RentAt(mainPc.ui, "100", {"1", "2", "DU"}, false);
  mainPc.ui.ExpectAsk("4, DUNE", "Search: Yes to accept, No to continue").Reply(ui::Answer::Yes);
  mainPc.ui.ExpectPrompt("Film number:").Reply("");
  counter::Rental(mainPc.shop(), counter::RateType::Normal);
  ExpectSameRecords();
  EXPECT_NE(served.ReadFile("bun4.dat")
                .find("\r\nClient: Till 2\r\nMember 100 SMITH, 3 items\r\nTakings: 6.50"),
            std::string::npos);

  ReturnAt(tui(), "2");
  RunAtTerminal(cmd::kReturn);
  ReturnAt(mainPc.ui, "2");
  mainPc.ui.ExpectForm("Return complete");
  counter::ReturnItems(mainPc.shop());
  ExpectSameRecords();
  EXPECT_NE(served.ReadFile("bun4.dat").find("Client return\r\nClient: Till 2\r\nMember 100 SMITH"),
            std::string::npos);
  tui().Verify();
}

TEST_F(TerminalTest, ALateReturnIsSettledAsAtTheMainPcAndItsMoneySentWithIt) {
  for (TempShop* side : {&served, &mainPc}) {
    store::DataLock lock(side->shop().dataMutex);
    side->shop().config.SetBandOverdue(1, 100);
    side->shop().config.SetBandOverdue(2, 50);
  }
  RentAt(tui(), "100", {"1", "2"});
  RunAtTerminal(cmd::kRent);
  RentAt(mainPc.ui, "100", {"1", "2"});
  counter::Rental(mainPc.shop(), counter::RateType::Normal);
  // Due on the 18th, back on the 22nd in the evening: both late.
  for (TempShop* side : {&served, &mainPc, &terminalDir}) side->clock.Set(2026, 12, 22, 21, 0);

  // The fine of the first paid in cash, the second left owing; each as at the main PC.
  struct Case {
    const char* item;
    const char* button;
  } cases[] = {{"1", "paid"}, {"2", "owed"}};
  for (const Case& c : cases) {
    for (ScriptedUi* ui : {&tui(), &mainPc.ui}) {
      ui->ExpectPrompt("Return item number:").Reply(c.item);
      ui->ExpectForm("RETURN").Answer([](ui::Form&) { return std::string("return"); });
      ui->ExpectForm("Arrears / overdue").Answer([&c](ui::Form& f) {
        EXPECT_NE(f["overdue"].text, "0.00");
        return std::string(c.button);
      });
      if (std::string(c.button) == "owed")
        ui->ExpectMessage("Amount left as owed", "Debt allocation");
    }
    mainPc.ui.ExpectForm("Return complete");
    RunAtTerminal(cmd::kReturn);
    counter::ReturnItems(mainPc.shop());
    ExpectSameRecords(false);
  }
  EXPECT_GT(StoredMember(served, 100).balance, 0.0f);
  tui().Verify();
  mainPc.ui.Verify();
}

TEST_F(TerminalTest, TheItemsAlreadyOutAndTheWireCodesGiveTheCounterMessages) {
  // Item 3 goes out at the main PC while the terminal's form is open.
  tui().ExpectNamePrompt("Rent").Reply("100", "");
  tui().ExpectForm("RENTAL");
  tui().ExpectPrompt("Film number:").Reply("3");
  tui().ExpectPrompt("Film number:").Reply("").Then([&] {
    counter::ClientRentalRequest r = net::OneItemRental("PC", 101, 3, 3, 0);
    ASSERT_EQ(counter::ClientRental(served.shop(), r), 0);
  });
  tui().ExpectMessage("Update by client", "Problem");
  RunAtTerminal(cmd::kRent);
  EXPECT_EQ(StoredMember(served, 100).onLoan[0], 0);
  // An item out already is offered no further at the terminal either.
  tui().ExpectNamePrompt("Rent").Reply("100", "");
  tui().ExpectForm("RENTAL");
  tui().ExpectPrompt("Film number:").Reply("3");
  tui().ExpectMessage("Film is on loan", "Problem");
  tui().ExpectForm("RENTAL").Answer([](ui::Form&) { return std::string("cancel"); });
  RunAtTerminal(cmd::kRent);
  tui().Verify();
}

TEST_F(TerminalTest, ALostAnswerIsLookedUpAndNeverCommittedTwice) {
  records->afterCommitSent = [] {};
  RentAt(tui(), "100", {"1"});
  RunAtTerminal(cmd::kRent);
  EXPECT_EQ(served.ReadFilm(0).rentalCount, 1);
  EXPECT_EQ(StoredMember(served, 100).onLoan[0], 1);
  EXPECT_EQ(StoredMember(served, 100).onLoan[1], 0);
  EXPECT_EQ(store::SettingsSnapshot(served.shop()).rentalsLog[0], 1);
  // Nothing reported failed: the panel has the rental.
  tui().Verify();

  records->afterCommitSent = [] {};
  ReturnAt(tui(), "1");
  RunAtTerminal(cmd::kReturn);
  EXPECT_EQ(served.ReadFilm(0).onLoanTo, 0);
  EXPECT_EQ(store::SettingsSnapshot(served.shop()).returnsLog[0], 1);
  tui().Verify();
}

TEST_F(TerminalTest, TheMainPcRestartingDuringAFormKeepsTheForm) {
  tui().ExpectNamePrompt("Rent").Reply("100", "");
  tui().ExpectForm("RENTAL");
  // The main PC goes down as the clerk types: the clerk is told, and tries again once it is back.
  tui().ExpectPrompt("Film number:").Reply("1").Then([&] { service.reset(); });
  tui()
      .ExpectAsk(net::ServerDownText(records->address()), net::kServerCaption)
      .Reply(ui::Answer::Ok)
      .Then([&] { StartService(port); });
  tui().ExpectPrompt("Film number:").Reply("2");
  tui().ExpectPrompt("Film number:").Reply("");
  RunAtTerminal(cmd::kRent);
  EXPECT_EQ(StoredMember(served, 100).onLoan[0], 1);
  EXPECT_EQ(StoredMember(served, 100).onLoan[1], 2);
  tui().Verify();
}

TEST_F(TerminalTest, APriceChangedAtTheMainPcReachesTheNextRental) {
  RentAt(tui(), "100", {"1"});
  RunAtTerminal(cmd::kRent);
  {
    store::DataLock lock(served.shop().dataMutex);
    served.shop().config.SetBandPrice(1, 400);
  }
  RentAt(tui(), "101", {"3"});
  RunAtTerminal(cmd::kRent);
  EXPECT_FLOAT_EQ(StoredMember(served, 100).transactionTotal, 2.5f);
  EXPECT_FLOAT_EQ(StoredMember(served, 101).transactionTotal, 4.0f);
  EXPECT_FLOAT_EQ(store::SettingsSnapshot(served.shop()).takingsToday, 6.5f);
  tui().Verify();
}

TEST_F(TerminalTest, MembersAreAddedAndAmendedAtTheMainPc) {
  tui().ExpectForm("MEMBERFORM").Answer([](ui::Form& f) {
    EXPECT_FALSE(f["fee"].visible);  // no operation carries a fee: taken at the main PC
    f["lastName"].text = "BROWN";
    f["firstName"].text = "AMY";
    return std::string("ok");
  });
  RunAtTerminal(cmd::kNewMember);
  const store::MemberRecord added = StoredMember(served, 1);
  EXPECT_EQ(added.lastName.View(), "BROWN");
  EXPECT_EQ(added.lastUsed.View(), "NEW");

  tui().ExpectNamePrompt("Amend member").Reply("BRO", "");
  tui().ExpectAsk("1, AMY BROWN", "Search: Yes to accept, No to continue").Reply(ui::Answer::Yes);
  tui().ExpectForm("MEMBERFORM").Answer([](ui::Form& f) {
    f["road"].text = "1 HIGH STREET";
    return std::string("ok");
  });
  RunAtTerminal(cmd::kAmendMember);
  EXPECT_EQ(StoredMember(served, 1).road.View(), "1 HIGH STREET");
  tui().Verify();
}

TEST_F(TerminalTest, TheSessionLogsOnWithTheMainPcsOperatorsAndKeepsItsOwnDrawer) {
  {
    store::DataLock lock(served.shop().dataMutex);
    served.shop().config.SetOperatorName(4, "EVE");
    served.shop().config.SetOperatorPassword(4, "77");
    served.shop().config.Setting(store::setting::kTillRepeat) = 2;
  }
  terminalShop->operatorNumber = 0;
  std::string title = "none";
  std::vector<shell::TerminalPrinter> saved;
  shell::FrontEndHooks hooks;
  hooks.setTitle = [&title](const std::string& t) { title = t; };
  shell::TerminalSession session(*terminalShop, *records, hooks, {{"tillPort", "3"}},
                                 [&saved](const shell::TerminalPrinter& p) { saved.push_back(p); });

  // The main PC's passwords: a wrong one shows the dialog again.
  tui().ExpectForm("KAVENDO LOGON").Answer(LogonAs(4, "78"));
  tui().ExpectForm("KAVENDO LOGON").Answer(LogonAs(4, "77"));
  ASSERT_TRUE(session.LogonLoop());
  EXPECT_EQ(terminalShop->operatorNumber, 4);
  EXPECT_EQ(title, "Kavendo SC    Assoc: 4, EVE");
  // A terminal's logon is not the main PC's: nothing is logged there.
  EXPECT_EQ(served.ReadFile("bun4.dat").find("User 4 logged on"), std::string::npos);

  // F11: the bare title while the dialog shows, then the next operator.
  tui().ExpectForm("KAVENDO LOGON").Answer([&](ui::Form& f) {
    EXPECT_EQ(title, "Kavendo SC");
    return LogonAs(1, "")(f);
  });
  session.Run(shell::CommandForKey("F11"));
  EXPECT_EQ(title, "Kavendo SC    Assoc: 1, Administrator");

  for (int offered : {cmd::kRent, cmd::kReturn, cmd::kReturnThenRent, cmd::kNewMember,
                      cmd::kAddMember, cmd::kFindFilm, cmd::kFindMember, cmd::kOpenTill,
                      cmd::kTillConfiguration, cmd::kLogOff, cmd::kExit})
    EXPECT_TRUE(session.Offers(offered)) << offered;
  for (int absent : {cmd::kStockSale, cmd::kAddReservation, cmd::kDailyOverview,
                     cmd::kConfiguration, cmd::kBackup, cmd::kFilmListAlphabetically, cmd::kNewFilm,
                     cmd::kExitPrintStatus, cmd::kPasswordControl})
    EXPECT_FALSE(session.Offers(absent)) << absent;

  // The drawer is the terminal's: its port stays over every snapshot, and what the clerk
  // changes is kept at the terminal, never sent to the main PC.
  EXPECT_EQ(terminalShop->config.Setting(store::setting::kTillPort), 3);
  EXPECT_EQ(terminalShop->config.Setting(store::setting::kTillRepeat), 2);
  tui().ExpectForm("Till configuration").Answer([](ui::Form& f) {
    f["repeat"].text = "5";
    return std::string("ok");
  });
  session.Run(cmd::kTillConfiguration);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0], (shell::TerminalPrinter{{"tillPort", "3"}, {"tillRepeat", "5"}}));
  ASSERT_TRUE(records->RefreshSettings());
  EXPECT_EQ(terminalShop->config.Setting(store::setting::kTillRepeat), 5);
  EXPECT_EQ(store::SettingsSnapshot(served.shop()).Setting(store::setting::kTillRepeat), 2);
  tui().Verify();
}

}  // namespace
}  // namespace kv::test
