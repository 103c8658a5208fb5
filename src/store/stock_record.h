#pragma once

#include <cstddef>
#include <cstdint>

#include "store/fixed_text.h"
#include "store/packed.h"

namespace kv::store {

inline constexpr std::int64_t kMaxStockNumber = 2000000000000000LL;

// One retail stock line: a 66-byte slot of mans.dat.
struct StockRecord {
  I64 number;  // -1 for a deleted line
  FixedText<42> description;
  I32 quantity;
  I32 reorderQuantity;
  F32 costPrice;
  F32 salePrice;
};

static_assert(sizeof(StockRecord) == 66 && alignof(StockRecord) == 1);
static_assert(offsetof(StockRecord, description) == 8);
static_assert(offsetof(StockRecord, quantity) == 50);
static_assert(offsetof(StockRecord, reorderQuantity) == 54);
static_assert(offsetof(StockRecord, costPrice) == 58);
static_assert(offsetof(StockRecord, salePrice) == 62);

// A deleted line: number -1, the rest zero.
StockRecord DeletedStockRecord();

}  // namespace kv::store
