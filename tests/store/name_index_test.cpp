// The name index against the rule it stands for. Names and patterns come from a two-letter
// alphabet, so that many share their first eight bytes and the patterns' "?" and the key's end
// both matter; a shop-level model then holds the index-driven search to a scan of every record
// through inserts, amendments, deletions and a reload.
#include "store/name_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "store/opendata.h"
#include "store/record_files.h"
#include "support/temp_shop.h"

namespace kv::store {
namespace {

std::string RandomText(std::mt19937& rng, std::size_t maxLength, std::string_view alphabet) {
  std::string s(std::uniform_int_distribution<std::size_t>(0, maxLength)(rng), ' ');
  for (char& c : s)
    c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
  return s;
}

// The rule as the searches state it, over a name's first eight positions.
bool KeyRuleMatches(const std::string& name, const std::string& pattern) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < pattern.size() && i < NamePattern::kKeyBytes; ++i)
    if (pattern[i] != '?' && (i >= name.size() || name[i] != pattern[i])) return false;
  return true;
}

TEST(NameIndex, AgreesWithTheRuleThroughChanges) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 40; ++round) {
    // Some shops large enough that a common pattern's range is longer than a walk to a match.
    const std::size_t slots =
        std::uniform_int_distribution<std::size_t>(0, round % 4 == 0 ? 3000 : 200)(rng);
    std::vector<std::string> names(slots);
    NameIndex index;
    index.BeginLoad(slots);
    for (auto& name : names) {
      name = RandomText(rng, 11, "AB");
      index.AddLoaded(NameIndex::KeyOf(name));
    }
    index.EndLoad();
    auto check = [&] {
      for (int q = 0; q < 30; ++q) {
        const std::string pattern = RandomText(rng, 10, q % 3 ? "AB" : "AB?");
        const NamePattern p(pattern);
        std::vector<std::int64_t> want;
        for (std::size_t s = 0; s < names.size(); ++s)
          if (KeyRuleMatches(names[s], pattern)) want.push_back(static_cast<std::int64_t>(s));
        ASSERT_EQ(index.AllMatches(p), want) << pattern;
        const std::int64_t from = std::uniform_int_distribution<std::int64_t>(
            -1, static_cast<std::int64_t>(names.size()) + 1)(rng);
        std::optional<std::int64_t> first;
        for (std::int64_t s : want)
          if (s >= from) {
            first = s;
            break;
          }
        ASSERT_EQ(index.NextMatch(p, from), first) << pattern << " from " << from;
      }
    };
    // Searches without the order read the keys; the order is put in place before or after some
    // changes, and kept up to date by them from then on.
    check();
    if (round % 2 == 0) index.Order();
    for (int change = 0; change < 60; ++change) {
      if (change == 30) index.Order();
      const int what = std::uniform_int_distribution<int>(0, 3)(rng);
      if (what == 0 || names.empty()) {
        names.push_back(RandomText(rng, 11, "AB"));
        index.Append(NameIndex::KeyOf(names.back()));
      } else if (what == 1) {
        names.pop_back();
        index.PopBack();
      } else {
        const std::size_t s = std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(rng);
        names[s] = what == 2 ? RandomText(rng, 11, "AB") : std::string();
        index.Set(s, NameIndex::KeyOf(names[s]));
      }
      if (change % 10 == 9) check();
    }
  }
}

// An order sorted apart from the index is put in place only when no key changed meanwhile.
TEST(NameIndex, AnOrderOvertakenByAChangeIsNotPutInPlace) {
  NameIndex index;
  index.BeginLoad(3);
  for (std::string_view name : {"CC", "AA", "BB"}) index.AddLoaded(NameIndex::KeyOf(name));
  index.EndLoad();
  const NamePattern b("B");
  for (int change = 0; change < 4; ++change) {
    NameIndex::OrderBuild build = index.StartOrder();
    NameIndex::SortOrder(build);
    switch (change) {
      case 0:
        index.Set(2, NameIndex::KeyOf("AB"));
        break;
      case 1:
        index.Append(NameIndex::KeyOf("BA"));
        break;
      case 2:
        index.PopBack();
        break;
      case 3:
        index.Set(0, NameIndex::KeyOf("BC"));
        break;
    }
    EXPECT_FALSE(index.FinishOrder(std::move(build))) << change;
    EXPECT_FALSE(index.Ordered());
  }
  NameIndex::OrderBuild build = index.StartOrder();
  NameIndex::SortOrder(build);
  ASSERT_TRUE(index.FinishOrder(std::move(build)));
  EXPECT_EQ(index.AllMatches(b), (std::vector<std::int64_t>{0}));
  EXPECT_EQ(index.NextMatch(NamePattern("A"), 0), 1);
  EXPECT_EQ(index.NextMatch(NamePattern("A"), 2), 2);
}

TEST(NameIndex, KeyIsTheNameUpToItsEndThenZeros) {
  const char field[12] = {'A', 'B', 0, 'X', 'Y', 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(NameIndex::KeyOf(field, sizeof field), NameIndex::KeyOf("AB"));
  EXPECT_EQ(NameIndex::KeyOf(""), 0u);
  // Bytes above 127 order after the letters, as unsigned bytes do.
  EXPECT_LT(NameIndex::KeyOf("Z"), NameIndex::KeyOf("\xC9"));
  EXPECT_EQ(NameIndex::PrefixOfKey(NameIndex::KeyOf("NE")), (Prefix{'N', 'E'}));
  // "?" matches the end of a shorter name; a letter does not.
  EXPECT_TRUE(NamePattern("AB?").Matches(NameIndex::KeyOf("AB")));
  EXPECT_FALSE(NamePattern("ABC").Matches(NameIndex::KeyOf("AB")));
}

// --- the searches over a shop, against reading every record ----------------------------------

using test::Film;
using test::Member;

struct ShopModel {
  test::TempShop t;
  std::mt19937 rng{7};
  ItemNumber nextFilm = 1;
  MemberNumber nextMember = 1000;

  std::string Title() { return RandomText(rng, 12, "AB"); }

  // The first live film from `from` whose title matches, reading every slot as the searches
  // did before the name index.
  std::optional<std::int64_t> ScanTitles(const std::string& pattern, std::int64_t from) {
    Shop& shop = t.shop();
    DataLock lock(shop.dataMutex);
    const std::string p = TwoCharacterPattern(pattern);
    for (std::int64_t s = std::max<std::int64_t>(from, 0); s < shop.films.slotCount; ++s) {
      FilmRecord f;
      if (!ReadFilmSlot(lock, shop, s, f)) ADD_FAILURE() << "slot " << s;
      if (f.number > 0 && f.title.data[0] != 0 &&
          MatchPattern(p, f.title.data, sizeof f.title.data))
        return s;
    }
    return std::nullopt;
  }
  // The same through the name index, as the searches now do.
  std::optional<std::int64_t> IndexTitles(const std::string& pattern, std::int64_t from) {
    Shop& shop = t.shop();
    DataLock lock(shop.dataMutex);
    FilmRecord f;
    for (auto s = NextTitleCandidate(lock, shop, pattern, from); s;
         s = NextTitleCandidate(lock, shop, pattern, *s + 1))
      if (MatchTitlePattern(lock, shop, pattern, *s, f) && f.number > 0) return s;
    return std::nullopt;
  }
  std::optional<std::int64_t> ScanNames(const std::string& last, const std::string& first,
                                        std::int64_t from) {
    Shop& shop = t.shop();
    DataLock lock(shop.dataMutex);
    for (std::int64_t s = std::max<std::int64_t>(from, 0); s < shop.members.slotCount; ++s) {
      MemberRecord m;
      if (!ReadMemberSlot(lock, shop, s, m)) ADD_FAILURE() << "slot " << s;
      if (m.number > 0 && m.lastName.data[0] != 0 && MemberNameMatches(m, last, first)) return s;
    }
    return std::nullopt;
  }
  std::optional<std::int64_t> IndexNames(const std::string& last, const std::string& first,
                                         std::int64_t from) {
    Shop& shop = t.shop();
    DataLock lock(shop.dataMutex);
    MemberRecord m;
    for (auto s = NextNameCandidate(lock, shop, last, from); s;
         s = NextNameCandidate(lock, shop, last, *s + 1))
      if (MatchNamePattern(lock, shop, last, first, *s, m) && m.number > 0) return s;
    return std::nullopt;
  }

  // One change of the kinds the program makes: an addition, an amended name, a deletion.
  void Change() {
    Shop& shop = t.shop();
    DataLock lock(shop.dataMutex);
    const int what = std::uniform_int_distribution<int>(0, 2)(rng);
    const bool film = rng() % 2;
    const RecordIndex& index = film ? static_cast<const RecordIndex&>(shop.films) : shop.members;
    if (what == 0 || index.liveCount == 0) {
      if (film)
        ASSERT_TRUE(AddFilmRecord(lock, shop, Film(nextFilm++, Title())));
      else
        ASSERT_TRUE(AddMemberRecord(lock, shop, Member(nextMember++, Title(), Title())));
      return;
    }
    const std::size_t first = index.FirstLive();
    const IndexEntry e = index.At(first + rng() % (index.Size() - first));
    if (film) {
      FilmRecord f;
      ASSERT_TRUE(ReadFilmSlot(lock, shop, e.slot, f));
      if (what == 1) {
        f.title = Title();
        ASSERT_TRUE(WriteFilmSlot(lock, shop, e.slot, f));
        SetFilmPrefix(lock, shop, e.slot, f.title.View());
      } else {
        f.number = -1;
        ASSERT_TRUE(WriteFilmSlot(lock, shop, e.slot, f));
        RemoveFilmEntry(lock, shop, e.number);
      }
    } else {
      MemberRecord m;
      ASSERT_TRUE(ReadMemberSlot(lock, shop, e.slot, m));
      if (what == 1) {
        m.lastName = Title();
        ASSERT_TRUE(WriteMemberSlot(lock, shop, e.slot, m));
        SetMemberPrefix(lock, shop, e.slot, m.lastName.View());
      } else {
        m.number = -1;
        ASSERT_TRUE(WriteMemberSlot(lock, shop, e.slot, m));
        RemoveMemberEntry(lock, shop, e.number);
      }
    }
  }

  void CompareSearches() {
    const std::int64_t films = [&] {
      DataLock lock(t.shop().dataMutex);
      return t.shop().films.slotCount;
    }();
    for (int q = 0; q < 40; ++q) {
      const std::string pattern = RandomText(rng, 11, q % 2 ? "AB" : "AB?");
      const std::int64_t from = static_cast<std::int64_t>(rng() % (films + 2)) - 1;
      ASSERT_EQ(IndexTitles(pattern, from), ScanTitles(pattern, from)) << pattern << " " << from;
      const std::string first = RandomText(rng, 3, "AB?");
      ASSERT_EQ(IndexNames(pattern, first, from), ScanNames(pattern, first, from))
          << pattern << "/" << first << " " << from;
    }
  }
};

TEST(NameIndex, SearchesFindWhatAScanOfEveryRecordFinds) {
  ShopModel model;
  for (int i = 0; i < 150; ++i) {
    model.t.films.push_back(i % 9 == 4 ? test::DeletedFilm()
                                       : Film(model.nextFilm++, model.Title()));
    model.t.members.push_back(i % 11 == 3
                                  ? test::DeletedMember()
                                  : Member(model.nextMember++, model.Title(), model.Title()));
  }
  model.t.films.push_back(Film(model.nextFilm++, ""));  // a title-less film never matches
  ASSERT_TRUE(model.t.Open());
  // The first searches read the keys while the order is sorted apart; then it is in place.
  model.CompareSearches();
  model.t.shop().nameOrders.Wait();
  {
    DataLock lock(model.t.shop().dataMutex);
    EXPECT_TRUE(model.t.shop().films.Names().Ordered());
    EXPECT_TRUE(model.t.shop().members.Names().Ordered());
  }
  model.CompareSearches();
  for (int round = 0; round < 8; ++round) {
    for (int c = 0; c < 25; ++c) ASSERT_NO_FATAL_FAILURE(model.Change());
    model.CompareSearches();
  }
  // Reading the files afresh (as Opendata and an import do) gives the index the changes built.
  std::vector<NameIndex::Key> films, members;
  {
    DataLock lock(model.t.shop().dataMutex);
    for (std::int64_t s = 0; s < model.t.shop().films.slotCount; ++s)
      films.push_back(model.t.shop().films.Names().KeyAt(s));
    for (std::int64_t s = 0; s < model.t.shop().members.slotCount; ++s)
      members.push_back(model.t.shop().members.Names().KeyAt(s));
    ASSERT_TRUE(ReloadFilmIndex(lock, model.t.shop()));
    ASSERT_TRUE(ReloadMemberIndex(lock, model.t.shop()));
    for (std::int64_t s = 0; s < model.t.shop().films.slotCount; ++s)
      EXPECT_EQ(model.t.shop().films.Names().KeyAt(s), films[static_cast<std::size_t>(s)]) << s;
    for (std::int64_t s = 0; s < model.t.shop().members.slotCount; ++s)
      EXPECT_EQ(model.t.shop().members.Names().KeyAt(s), members[static_cast<std::size_t>(s)]) << s;
  }
  model.CompareSearches();
}

}  // namespace
}  // namespace kv::store
