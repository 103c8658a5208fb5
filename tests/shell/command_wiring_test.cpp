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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    SessionShop s;
    store::Shop& shop = s.Make();
    ASSERT_TRUE(s.files.OpenAsIs());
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
    ui.Verify();
  }
}

}  // namespace
}  // namespace kv::test
