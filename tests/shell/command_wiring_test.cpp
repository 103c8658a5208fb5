/*
 * Runs commands by number through the session and answers their dialogs from a scripted user
 * interface. The first test walks a table of commands, makes a new shop on disk for each, and
 * cancels the first thing asked, so it tries the wiring and not the work behind it. The second
 * plays one film import through to its closing message and checks that an exit is requested. In
 * both, the answers have to be queued before the command runs, because the dialogs are answered
 * during that call.
 */
#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "shell/shell_fixture.h"

namespace kv::test {
namespace {

// Each wired command reaches its operation: the first thing it asks, answered with Cancel.
TEST(CommandWiring, CommandsReachTheirOperations) {
  struct Case {
    int command;
    ScriptedUi::Kind kind;
    const char* first;
  };
  const Case cases[] = {
      {cmd::kFindFilm, ScriptedUi::Kind::Prompt, "Find film number / title / fragment"},
      {cmd::kFindFilmByTitle, ScriptedUi::Kind::Prompt, "Find film by title"},
      {cmd::kFindMember, ScriptedUi::Kind::NamePrompt, "Find member"},
      {cmd::kFindByTelephone, ScriptedUi::Kind::Prompt, "Enter telephone number"},
      {cmd::kMembersByAddress, ScriptedUi::Kind::Prompt, "Enter first line of address"},
      {cmd::kBackup, ScriptedUi::Kind::Prompt, "Backup: enter the directory"},
      {cmd::kPrintLogFromDay, ScriptedUi::Kind::Prompt, "Enter day (DD/MM/YYYY):"},
      {cmd::kConfiguration, ScriptedUi::Kind::Form, "Configuration"},
      {cmd::kDisplayLog, ScriptedUi::Kind::Form, "LogDisplay"},
      {cmd::kImport, ScriptedUi::Kind::Prompt, "Enter 1 to import films, 2 to import members"},
      {cmd::kExport, ScriptedUi::Kind::Form, "EXPORT"},
      {cmd::kEmailSetup, ScriptedUi::Kind::Form, "SMTP"},
      {cmd::kEmailReport, ScriptedUi::Kind::Form, "SMTP"},  // no kvmail.cfg yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SessionShop s;
    store::Shop& shop = s.Make();
    ASSERT_TRUE(s.files.OpenAsIs());
    // No logon takes place here, so the operator is set by hand; a command's access check looks at
    // this number.
    shop.operatorNumber = 1;
    auto& ui = s.files.ui;
    switch (c.kind) {
      case ScriptedUi::Kind::Prompt:
        ui.ExpectPrompt(c.first).Cancel();
        break;
      case ScriptedUi::Kind::NamePrompt:
        ui.ExpectNamePrompt(c.first).Cancel();
        break;
      default:
        ui.ExpectForm(c.first).Cancel();
        break;
    }
    EXPECT_TRUE(s.session->commands().Run(shop, c.command));
    // Checked inside the loop, while this pass's shop still exists and the trace still names the
    // command.
    ui.Verify();
  }
}

// After an import the program ends through its normal shut-down.
TEST(CommandWiring, ImportEndsTheProgram) {
  SessionShop s;
  s.files.WriteFile("films.txt", "12,Alien\r\n");
  ASSERT_TRUE(s.Open());
  s.shop->operatorNumber = 1;
  auto& ui = s.files.ui;
  ui.ExpectPrompt("Enter 1 to import films, 2 to import members").Reply("1");
  ui.ExpectFile("Open").Reply((s.files.dir() / "films.txt").string());
  // The one line written to films.txt has two comma-separated fields, hence these counts.
  ui.ExpectAsk("1 records of 2 fields", "File import").Reply(ui::Answer::Ok);
  ui.ExpectAsk("All existing data will be lost.", "Warning").Reply(ui::Answer::Ok);
  ui.ExpectForm("EXSE04").Answer([](ui::Form&) { return "ok"; });
  ui.ExpectMessage("Kavendo will now close down", "File import complete");
  s.session->Run(cmd::kImport);
  EXPECT_TRUE(s.session->exitRequested());
  EXPECT_EQ(s.exitRequests, 1);
}

}  // namespace
}  // namespace kv::test
