// Reading, completing and writing kv.cfg and ADDRESS.VT.
#pragma once

#include "store/shop.h"

namespace kv::store {

// Reads kv.cfg into the shop's record; a short file is read as far as it goes (the rest stays
// zero). False when the file cannot be opened.
[[nodiscard]] bool LoadConfig(const DataLock&, Shop& shop) REQUIRES(shop.dataMutex);
// Writes the whole record to kv.cfg, as a checkpoint of the commit journal (every committed
// slot written and synced, the journal emptied). False when the file cannot be written.
[[nodiscard]] bool SaveConfig(const DataLock&, const Shop& shop) REQUIRES(shop.dataMutex);
// The values a zero or empty field takes at start.
void ApplyStartDefaults(ConfigRecord& config);
// The currency symbol from the system, once (when the main window opens).
void ApplyCurrencyDefault(ConfigRecord& config, std::string_view systemSymbol);

// Reads ADDRESS.VT; the placeholder heading when it cannot be opened.
void LoadStoreHeading(const DataLock&, Shop& shop) REQUIRES(shop.dataMutex);
// False when ADDRESS.VT cannot be written.
[[nodiscard]] bool SaveStoreHeading(const DataLock&, const Shop& shop) REQUIRES(shop.dataMutex);
StoreHeading PlaceholderHeading();

}  // namespace kv::store
