#include "net/net_commands.h"

#include <memory>

#include "net/mail/mail_report.h"
#include "net/mail/mail_settings.h"

namespace kv::net {

void RegisterNetCommands(commands::CommandTable& t) {
  using namespace cmd;
  t.Register(kEmailSetup, [](store::Shop& shop) { (void)EmailSetup(shop); });
  // The sending threads belong to the table, which goes before the shop it was run on.
  auto workers = std::make_shared<MailWorkers>();
  t.Register(kEmailReport, [workers](store::Shop& shop) { EmailReport(shop, *workers); });
}

}  // namespace kv::net
