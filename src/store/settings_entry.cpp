/*
 * Formats numbers and copies lock-guarded shop state for display.
 */
#include "store/settings_entry.h"

namespace kv::store {

std::string NumberText(std::int64_t value) {
  return std::to_string(value);
}

ConfigRecord SettingsSnapshot(const Shop& shop) {
  DataLock lock(shop.dataMutex);
  // The result is copied before `lock` is released.
  return shop.config;
}

StoreHeading HeadingSnapshot(const Shop& shop) {
  DataLock lock(shop.dataMutex);
  return shop.heading;
}

}  // namespace kv::store
