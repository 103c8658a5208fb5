// A shop with stock lines on disk, for the stock tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/record_files.h"
#include "support/recording_till.h"
#include "support/temp_shop.h"

namespace kv::test {

// A line with its quantity in stock.
inline store::StockRecord Line(std::int64_t number, std::string_view description, float price,
                               int quantity) {
  store::StockRecord s = Stock(number, description, price);
  s.quantity = quantity;
  return s;
}

// Gives each stock test a shop of its own in t, whose config and stock lines are filled in before
// t.Open(). Record and quantity checks read mans.dat itself, so they see what reached the disk
// rather than the index in memory.
class StockTest : public ::testing::Test {
 protected:
  void Open(std::vector<store::StockRecord> lines) {
    t.stock = std::move(lines);
    ASSERT_TRUE(t.Open());
    t.shop().till = &till;
  }
  store::Shop& shop() { return t.shop(); }
  store::ConfigRecord& config() { return t.shop().config; }

  std::string StockFile() const { return t.ReadFile("mans.dat"); }
  std::size_t Slots() const { return StockFile().size() / sizeof(store::StockRecord); }
  // A slot past the end fails the test and gives a zeroed record instead of reading outside the
  // bytes: slot 2 needs a file of at least three records.
  store::StockRecord ReadLine(std::int64_t slot) const {
    store::StockRecord r{};
    const std::string bytes = StockFile();
    const std::size_t at = static_cast<std::size_t>(slot) * sizeof r;
    EXPECT_LE(at + sizeof r, bytes.size()) << "stock slot " << slot;
    if (at + sizeof r <= bytes.size()) std::memcpy(&r, bytes.data() + at, sizeof r);
    return r;
  }
  std::optional<std::int64_t> SlotOf(std::int64_t number) {
    store::DataLock lock(shop().dataMutex);
    return store::FindStockSlot(lock, shop(), number);
  }
  // The quantity line `number` holds on disk.
  int QuantityOf(std::int64_t number) {
    auto slot = SlotOf(number);
    EXPECT_TRUE(slot) << "line " << number;
    // -9999 stands for a line that was not found; no test here expects it as a quantity.
    return slot ? static_cast<int>(ReadLine(*slot).quantity) : -9999;
  }

  TempShop t;
  RecordingTillPort till;
};

}  // namespace kv::test
