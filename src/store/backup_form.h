// The "Scheduled backups" command (Options menu): the form of the scheduled backups' settings.
#pragma once

#include "store/shop.h"

namespace kv::store {

void ScheduledBackups(Shop& shop);

}  // namespace kv::store
