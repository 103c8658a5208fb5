#pragma once

#include <cstddef>

#include "store/fixed_text.h"
#include "store/packed.h"

namespace kv::store {

// One 110-byte record of the sort work files f2.dat (films) and m2.dat (members).
struct SortedListRecord {
  I64 number;
  FixedText<42> name;    // title / last name
  FixedText<30> second;  // category / title and first name
  FixedText<30> third;   // charge band / first address line
};

static_assert(sizeof(SortedListRecord) == 110 && alignof(SortedListRecord) == 1);
static_assert(offsetof(SortedListRecord, name) == 8);
static_assert(offsetof(SortedListRecord, second) == 50);
static_assert(offsetof(SortedListRecord, third) == 80);

}  // namespace kv::store
