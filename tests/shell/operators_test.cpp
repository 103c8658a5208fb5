/*
 * Checks who may log on, what each operator may then use, and how the manager changes both. The
 * rules are first tried directly on a configuration record and on a logon form with no session
 * around it. Later tests open a shop on disk, queue answers for the dialogs, run the command or
 * loop, and then look at the configuration, title and log it leaves behind. The operator number
 * held in the shop ties these together: logging on sets it, and the access checks read it.
 */
#include "shell/operators.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "shell/menu_model.h"
#include "shell_fixture.h"
#include "store/config.h"

namespace kv::test {
namespace {

using shell::LogonResult;

// A password has to match as a whole: with 1234 stored for operator 3, both 123 and 12345 fail. An
// empty entry passes only where the stored password is empty too. Numbers 0, 31 and -1 fail even
// so, because they lie outside the operators 1 to 30. The entry 12a34 fails as well; if letters
// were dropped here, as the dialog does while typing, it would become 1234 and pass.
TEST(Logon, Rules) {
  store::ConfigRecord c{};
  store::ApplyStartDefaults(c);  // a zero-filled configuration: every password empty
  c.SetOperatorPassword(3, "1234");
  struct Case {
    int op;
    std::string password;
    bool accepted;
  } cases[] = {
      {1, "", true},       {2, "", true},     {3, "1234", true}, {3, "", false},
      {3, "12345", false}, {3, "123", false}, {0, "", false},    {31, "", false},
      {3, "12a34", false}, {-1, "", false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(shell::LogonAccepted(c, k.op, k.password), k.accepted) << k.op << " " << k.password;
}

// The operator list wraps at both ends: Up from 1 gives 30, and two presses of Down then give 1
// and 2. Press returns false while the dialog stays open and true for the button that ends it.
TEST(Logon, DialogKeypadAndUpDown) {
  store::ConfigRecord c{};
  store::ApplyStartDefaults(c);
  c.SetOperatorName(30, "NIGHT SHIFT");
  ui::Form form = shell::LogonForm(c);
  EXPECT_TRUE(form.noClose);
  EXPECT_EQ(form["operator"].text, "1 Administrator");
  EXPECT_FALSE(form.Press("up"));
  EXPECT_EQ(form["operator"].text, "30 NIGHT SHIFT");
  EXPECT_FALSE(form.Press("down"));
  EXPECT_FALSE(form.Press("down"));
  EXPECT_EQ(form["operator"].text, "2 Manager");
  EXPECT_EQ(form.focus, "password");
  // The ce key takes back one digit, so 1, 2, 3, ce, 4 leaves 124, while c below empties the whole
  // field.
  for (const char* key : {"1", "2", "3", "ce", "4"}) form.Press(key);
  EXPECT_EQ(form["password"].text, "124");
  form.Press("c");
  EXPECT_EQ(form["password"].text, "");
  form.Type("password", "12ab34");  // digits only
  EXPECT_EQ(form["password"].text, "1234");
  EXPECT_TRUE(form["password"].masked);
  EXPECT_TRUE(form.Press("ok"));
}

TEST(Logon, SuccessWritesLogAndTitleFailureShowsNothing) {
  SessionShop s;
  s.files.config.SetOperatorPassword(4, "77");
  s.files.config.operatorSetupVersion = 2;
  for (int k = 1; k <= 30; ++k) s.files.config.SetOperatorName(k, "Op " + std::to_string(k));
  // The fixture already wrote the files when it was constructed, so the changed configuration has
  // to be written again before Open reads it.
  s.files.Write();
  ASSERT_TRUE(s.Open());
  s.files.clock.Set(2026, 12, 15, 9, 5);
  // Wrong password, then wrong operator for the right password: no message either time.
  s.files.ui.ExpectForm("KAVENDO LOGON").Answer(LogonAs(4, "78"));
  s.files.ui.ExpectForm("KAVENDO LOGON").Answer(LogonAs(3, "77"));
  s.files.ui.ExpectForm("KAVENDO LOGON").Answer(LogonAs(4, "77"));
  // One call works through all three dialogs, since a refused logon simply brings the next one,
  // and returns once operator 4 is accepted.
  s.session->LogonLoop();
  EXPECT_EQ(s.shop->operatorNumber, 4);
  EXPECT_EQ(s.shop->config.currentOperator, 4);
  EXPECT_EQ(s.title, "Kavendo SC    Assoc: 4, Op 4");
  // Logging on stores the time in the counters: 09:05 in 2026 puts the minute in 10, the hour in
  // 11 and the year in 14.
  EXPECT_EQ(s.shop->config.counters[10], 5);
  EXPECT_EQ(s.shop->config.counters[11], 9);
  EXPECT_EQ(s.shop->config.counters[14], 2026);
  EXPECT_NE(s.files.ReadFile("bun4.dat").find("\r\n09:05 15/12/2026  User 4 logged on.\r\n"),
            std::string::npos);

  // F11: title back to the bare name while the dialog shows, then the next operator.
  s.files.ui.ExpectForm("KAVENDO LOGON").Answer([&](ui::Form& f) {
    EXPECT_EQ(s.title, "Kavendo SC");
    // LogonAs counts its Down presses from operator 1, so for operator 1 it presses none. This
    // works only because the dialog opens on operator 1 again, even after operator 4 was logged
    // on.
    return LogonAs(1, "")(f);
  });
  s.session->Run(shell::CommandForKey("F11"));
  EXPECT_EQ(s.title, "Kavendo SC    Assoc: 1, Op 1");
}

TEST(Access, RestrictedOperatorsAndFlags) {
  SessionShop s;
  ASSERT_TRUE(s.Open());
  store::Shop& shop = *s.shop;
  int deletes = 0, overviews = 0;
  // A table of the test's own, with counting operations, shows whether a command was let through
  // without running the real deletion or overview.
  commands::CommandTable table;
  table.Register(cmd::kDeleteFilm, [&](store::Shop&) { ++deletes; });
  table.Register(cmd::kDailyOverview, [&](store::Shop&) { ++overviews; });

  shop.operatorNumber = 3;  // flags all 0: restricted
  EXPECT_FALSE(commands::MayUse(shop, cmd::kDeleteFilm));
  EXPECT_FALSE(table.Run(shop, shell::CommandForKey("F12")));
  EXPECT_FALSE(table.Run(shop, cmd::kDeleteFilm));
  EXPECT_TRUE(commands::MayUse(shop, cmd::kFindFilm));
  EXPECT_FALSE(shell::EntryEnabled(shop, *shell::FindMenuEntry(cmd::kDeleteFilm)));
  for (int c : {cmd::kImport, cmd::kOperatorSetup, cmd::kPasswordControl})
    EXPECT_FALSE(commands::MenuEnabled(shop, c)) << c;

  // Ctrl+P from a restricted operator reaches the command and is refused with a message.
  s.files.ui.ExpectMessage("Administrator or manager", "Restricted access");
  s.session->Run(shell::CommandForKey("Ctrl+P"));

  // The manager unticks "Delete a film" and "Status display"; operator 3 may then use them.
  shop.operatorNumber = 2;
  s.files.ui.ExpectForm("PASSWORD CONTROL").Answer([](ui::Form& f) {
    // A ticked box means restricted. The stored flag is 0 for ticked and becomes 2 when the box is
    // unticked, so Configuration, left ticked here, still reads 0 below.
    EXPECT_TRUE(f["Delete a film"].checked);
    f["Delete a film"].checked = false;
    f["Status display"].checked = false;
    return std::string("ok");
  });
  s.session->Run(cmd::kPasswordControl);
  EXPECT_EQ(shop.config.Setting(store::setting::kAllowDeleteFilm), 2);
  EXPECT_EQ(shop.config.Setting(store::setting::kAllowConfiguration), 0);
  shop.operatorNumber = 3;
  EXPECT_TRUE(shell::EntryEnabled(shop, *shell::FindMenuEntry(cmd::kDeleteFilm)));
  EXPECT_TRUE(table.Run(shop, cmd::kDeleteFilm));
  EXPECT_TRUE(table.Run(shop, shell::CommandForKey("F12")));
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(overviews, 1);

  // Cancel leaves the flags alone.
  shop.operatorNumber = 1;
  s.files.ui.ExpectForm("PASSWORD CONTROL").Answer([](ui::Form& f) {
    f["Configuration"].checked = false;
    return std::string("cancel");
  });
  s.session->Run(cmd::kPasswordControl);
  EXPECT_EQ(shop.config.Setting(store::setting::kAllowConfiguration), 0);
}

// Setup asks for the number, the name, the password and its confirmation in that order, and the
// first bad answer ends the run. Each attempt therefore queues only the dialogs it should reach,
// and starts again from the clerk number.
TEST(OperatorSetup, NamesAndPasswords) {
  SessionShop s;
  ASSERT_TRUE(s.Open());
  store::Shop& shop = *s.shop;
  shop.operatorNumber = 1;
  auto& ui = s.files.ui;

  ui.ExpectPrompt("Please enter the clerk number (1-30):").WithProposed("1").Reply("31");
  ui.ExpectMessage("Outside range", "Problem");
  shell::OperatorSetup(shop);

  ui.ExpectPrompt("Please enter the clerk number (1-30):").Reply("12");
  ui.ExpectPrompt("Clerks name (to 19 characters):")
      .WithProposed("Associate 12")
      .Reply("ABCDEFGHIJKLMNOPQRST");  // 20 characters
  ui.ExpectMessage("Outside range", "Problem");
  shell::OperatorSetup(shop);
  EXPECT_EQ(shop.config.OperatorName(12), "Associate 12");

  // A 19-character name is stored at once, even when the passwords then differ.
  ui.ExpectPrompt("Please enter the clerk number (1-30):").Reply("12");
  ui.ExpectPrompt("Clerks name (to 19 characters):").Reply("ABCDEFGHIJKLMNOPQRS");
  ui.ExpectPrompt("Password (Digits only, to 8 characters):").Reply("1234");
  ui.ExpectPrompt("Confirm password:").Reply("1235");
  ui.ExpectMessage("Passwords do not match", "Problem");
  shell::OperatorSetup(shop);
  EXPECT_EQ(shop.config.OperatorName(12), "ABCDEFGHIJKLMNOPQRS");
  EXPECT_EQ(shop.config.OperatorPassword(12), "");

  ui.ExpectPrompt("Please enter the clerk number (1-30):").Reply("12");
  ui.ExpectPrompt("Clerks name (to 19 characters):").Reply("SAM");
  // Nine digits is one over the limit, so no confirmation is asked for; the next attempt uses the
  // full eight.
  ui.ExpectPrompt("Password (Digits only, to 8 characters):").Reply("123456789");
  ui.ExpectMessage("Outside range", "Problem");
  shell::OperatorSetup(shop);

  ui.ExpectPrompt("Please enter the clerk number (1-30):").Reply("12");
  ui.ExpectPrompt("Clerks name (to 19 characters):").Reply("SAM");
  ui.ExpectPrompt("Password (Digits only, to 8 characters):").Reply("12345678");
  ui.ExpectPrompt("Confirm password:").Reply("12345678");
  ui.ExpectMessage("Amended", "Clerk");
  shell::OperatorSetup(shop);
  EXPECT_EQ(shop.config.OperatorPassword(12), "12345678");
  EXPECT_TRUE(shell::LogonAccepted(shop.config, 12, "12345678"));

  // Operator 5 is turned away before the first prompt, so only the message is queued.
  shop.operatorNumber = 5;
  ui.ExpectMessage("Administrator or manager", "Restricted access");
  shell::OperatorSetup(shop);
}

}  // namespace
}  // namespace kv::test
