#include "store/config_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace kv::store {
namespace {

// An option stored as 1 or 0 is on for any value but 0, wherever it is read: the menu tick,
// the forms and the operations agree.
TEST(ConfigRecord, OnOffOptionsReadOnForAnyValueButZero) {
  struct Option {
    const char* name;
    int index;
    bool (ConfigRecord::*on)() const;
  };
  const Option options[] = {
      {"memberListBox", setting::kMemberListBox, &ConfigRecord::MemberListBox},
      {"inhibitFilmStart", setting::kInhibitFilmStart, &ConfigRecord::InhibitFilmStart},
      {"inhibitMemberStart", setting::kInhibitMemberStart, &ConfigRecord::InhibitMemberStart},
      {"newSearches", setting::kNewSearches, &ConfigRecord::NewSearches},
  };
  auto c = std::make_unique<ConfigRecord>();
  for (const Option& o : options) {
    for (std::int64_t value : {0, 1, 2, -1}) {
      c->Setting(o.index) = value;
      EXPECT_EQ(((*c).*o.on)(), value != 0) << o.name << " " << value;
    }
  }
  for (std::uint8_t active : {0, 1, 2, 255}) {
    c->bandDays[0] = active;
    EXPECT_EQ(c->BandDaysActive(), active != 0) << int{active};
  }
}

}  // namespace
}  // namespace kv::store
