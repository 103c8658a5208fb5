// A small shop for the import and export tests, and the dialogues that drive them.
#pragma once

#include <functional>
#include <string>

#include "exchange/export.h"
#include "exchange/import.h"
#include "store/record_files.h"
#include "support/temp_shop.h"

namespace kv::exchange {

// The film numbers 1, 2 and 5 leave a gap for range tests, and the categories "DRA", "dra" and
// "DR" differ only by case or length, for exact matching. Member 4 has no title or first name,
// which shows how empty fields are written.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store::FilmRecord a = test::Film(1, "ALIEN");
    a.category = "DRA";
    a.rating = "15";
    a.supplier = "SUP";
    a.cost = 9.5f;
    a.rentalCount = 4;
    store::FilmRecord b = test::Film(2, "BRAVE & <BOLD>");
    b.category = "dra";
    b.chargeBand = 3;
    store::FilmRecord c = test::Film(5, "CASABLANCA");
    c.category = "DR";
    t.films = {a, b, c};
    store::MemberRecord m = test::Member(3, "SMITH", "JOHN");
    m.title = "MR";
    m.road = "1 HIGH ST";
    m.town = "TOWN";
    m.telephone1 = "01234 567";
    m.telephone2 = "07000";
    m.comment = "OK";
    m.balance = 2.5f;
    t.members = {m, test::Member(4, "JONES")};
    t.config.SetCategoryCode(1, "DRA");
    t.config.SetCategoryCode(2, "ACT");
    ASSERT_TRUE(t.Open());
  }

  std::string Path(const std::string& name) const { return (t.dir() / name).string(); }

  test::TempShop t;
  // Lives as long as the test, so a second Export sees what the first one remembered.
  ExportMemory memory;
};

}  // namespace kv::exchange
