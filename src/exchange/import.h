// "&Import": replaces the whole film file or member file with the records of a comma-separated
// text file, column by column as the clerk maps them; afterwards the program closes down.
#pragma once

#include "store/shop.h"

namespace kv::exchange {

void Import(store::Shop& shop);

}  // namespace kv::exchange
