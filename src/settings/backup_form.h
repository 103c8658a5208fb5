// The "Scheduled backups" command (Options menu): the form of the scheduled backups' settings.
#pragma once

#include "store/shop.h"

namespace kv::settings {

void ScheduledBackups(store::Shop& shop);

}  // namespace kv::settings
