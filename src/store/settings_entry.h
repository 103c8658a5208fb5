// What a settings form or prompt shows: the snapshot it is filled from and the texts of numbers.
// Typed entries are read with ui/typed_numbers.h, the fields built with ui/fields.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/shop.h"

namespace kv::store {

// "%I64d"
std::string NumberText(std::int64_t value);

// A copy of the settings taken under the DataMutex, so a form can show them while the lock is
// free for the client terminals.
[[nodiscard]] ConfigRecord SettingsSnapshot(const Shop& shop) EXCLUDES(shop.dataMutex);
// The same for the store heading.
[[nodiscard]] StoreHeading HeadingSnapshot(const Shop& shop) EXCLUDES(shop.dataMutex);

// The ids of the OK and Cancel buttons of the settings forms.
inline constexpr std::string_view kOkButton = "ok";
inline constexpr std::string_view kCancelButton = "cancel";

}  // namespace kv::store
