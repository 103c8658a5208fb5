// The questions some keys ask before they hand over to a search or a list (Ctrl+B, Ctrl+E,
// Ctrl+H, Ctrl+N). The operations that wire those commands call these first.
#pragma once

#include <optional>
#include <string>

#include "store/shop.h"

namespace kv::shell {

// "Enter first line of address"; more than 29 characters: "Limit 28 characters".
std::optional<std::string> AskFirstAddressLine(store::Shop& shop);
// "Enter telephone number"; 20 characters or more: "Limit 19 characters".
std::optional<std::string> AskTelephoneNumber(store::Shop& shop);
// "Find film by title".
std::optional<std::string> AskFilmTitle(store::Shop& shop);

}  // namespace kv::shell
