// "&Export": a number range of the film or member file as delimited text or as a web page.
#pragma once

#include <string>

#include "store/shop.h"

namespace kv::exchange {

// What the export remembers from one run of the command to the next while the program runs:
// the category code last chosen in the list.
struct ExportMemory {
  std::string category;
};

void Export(store::Shop& shop, ExportMemory& memory);

}  // namespace kv::exchange
