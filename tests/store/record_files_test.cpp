/*
 * Runs the film and member operations on files in a temporary shop: pattern matching, the choice
 * of free numbers, reuse of deleted slots and recovery from a failed write. A test fills the
 * record lists and configuration of a TempShop, calls Open, and then works on the shop that this
 * loaded. The record operations take a DataLock on the shop's dataMutex as their first argument.
 * Slots count from 0 in the order of the lists, so expected slots can be read off them. Where a
 * test changes records, it checks the counts or look-ups in memory, and in places the file as
 * well.
 */
#include "store/record_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_shop.h"

namespace kv::store {
namespace {

using test::Film;
using test::Member;
using test::TempShop;

// Tries the slots in file order under one lock, so titles come back in slot order, not by number
// or name. The record is read only after a match has filled it.
std::vector<std::string> TitlesMatching(Shop& shop, std::string_view pattern) {
  DataLock lock(shop.dataMutex);
  std::vector<std::string> out;
  FilmRecord record;
  for (std::int64_t slot = 0; slot < shop.films.slotCount; ++slot)
    if (MatchTitlePattern(lock, shop, pattern, slot, record)) out.push_back(record.title.Str());
  return out;
}

TEST(FilmFile, TitlePatterns) {
  TempShop t;
  t.films = {Film(1, "ALIEN"), Film(2, "ABYSS"), test::DeletedFilm(), Film(3, "OBLIVION"),
             Film(4, "A"),     Film(5, "BABE"),  Film(6, "")};
  ASSERT_TRUE(t.Open());
  using V = std::vector<std::string>;
  EXPECT_EQ(TitlesMatching(t.shop(), "A"), (V{"ALIEN", "ABYSS", "A"}));
  // A pattern is compared from the start of the title, and ? stands for one position: BABE fails
  // here because its second letter is A.
  EXPECT_EQ(TitlesMatching(t.shop(), "?B"), (V{"ABYSS", "OBLIVION"}));
  EXPECT_EQ(TitlesMatching(t.shop(), "A?I"), (V{"ALIEN"}));
  // A deleted slot and an empty title never match, even "??".
  EXPECT_EQ(TitlesMatching(t.shop(), "??"), (V{"ALIEN", "ABYSS", "OBLIVION", "A", "BABE"}));
}

TEST(MemberFile, NamePatternsWithFirstName) {
  TempShop t;
  t.members = {Member(1000, "SMITH", "JOHN"), Member(1001, "SMITH", "ANNE"),
               Member(1002, "SMYTHE", "JO"), Member(1003, "JONES", "JOHN")};
  ASSERT_TRUE(t.Open());
  // Each call holds the lock until it returns, so the calls below take it in turn.
  auto find = [&](std::string_view last, std::string_view first) {
    DataLock lock(t.shop().dataMutex);
    std::vector<std::int64_t> out;
    MemberRecord record;
    for (std::int64_t slot = 0; slot < t.shop().members.slotCount; ++slot)
      if (MatchNamePattern(lock, t.shop(), last, first, slot, record)) out.push_back(record.number);
    return out;
  };
  using V = std::vector<std::int64_t>;
  // Both parts must match from their start: 1001 passes SM but ANNE fails J, and 1003 fails on the
  // last name.
  EXPECT_EQ(find("SM", "J"), (V{1000, 1002}));
  EXPECT_EQ(find("SMITH", "J"), (V{1000}));
  EXPECT_EQ(find("SMITH", ""), (V{1000, 1001}));
  // JO is shorter than the pattern JOHN, so 1002 drops out although SMYTHE begins with S.
  EXPECT_EQ(find("S", "JOHN"), (V{1000}));
  EXPECT_EQ(find("SMITH", "JOHNNY"), (V{}));
}

TEST(MemberFile, NextFreeMemberNumber) {
  struct Case {
    std::vector<MemberNumber> numbers;
    MemberNumber want;
  };
  // The answer is the lowest unused number above the stored start of 999: a gap is filled first,
  // numbers up to 999 do not count, and an empty file gives 1000.
  const Case cases[] = {{{1000, 1001, 1003}, 1002},
                        {{1001, 1002}, 1000},
                        {{998, 999}, 1000},
                        {{999, 1000, 1001, 1002}, 1003},
                        {{}, 1000}};
  for (const Case& c : cases) {
    TempShop t;
    for (MemberNumber n : c.numbers) t.members.push_back(Member(n, "NAME"));
    t.config.MemberStart() = 999;  // "start 1000" is stored less one
    ASSERT_TRUE(t.Open());
    DataLock lock(t.shop().dataMutex);
    EXPECT_EQ(NextFreeMemberNumber(lock, t.shop()), c.want) << c.numbers.size() << " members";
  }
}

// Slots 1 and 2 both count as deleted after loading, one for its number 0 and one for its deleted
// record. The addition takes the lower one, so the file keeps its three slots.
TEST(FilmFile, NumberZeroLoadsAsDeletedAndIsReusedFirst) {
  TempShop t;
  FilmRecord zero = Film(0, "OLD");
  t.films = {Film(7, "KEEP"), zero, test::DeletedFilm()};
  ASSERT_TRUE(t.Open());
  Shop& shop = t.shop();
  EXPECT_EQ(shop.films.deletedCount, 2);
  EXPECT_EQ(shop.films.liveCount, 1);
  DataLock lock(shop.dataMutex);
  EXPECT_FALSE(FindFilmSlot(lock, shop, 0).has_value());
  auto slot = AddFilmRecord(lock, shop, Film(3, "NEW"));
  ASSERT_EQ(slot, 1);
  EXPECT_EQ(shop.films.slotCount, 3);
  EXPECT_EQ(shop.films.deletedCount, 1);
  EXPECT_EQ(t.ReadFilm(1).number, 3);
  EXPECT_EQ(t.ReadFilm(1).title, "NEW");
}

TEST(FilmFile, FailedWriteUndoesTheInsertion) {
  // The first round would reuse the deleted slot 2, the second would append a new slot 2; each has
  // its own counts to put back.
  for (bool withDeleted : {true, false}) {
    TempShop t;
    t.films = {Film(5, "FIVE"), Film(9, "NINE")};
    if (withDeleted) t.films.push_back(test::DeletedFilm());
    ASSERT_TRUE(t.Open());
    Shop& shop = t.shop();
    const std::string before = t.ReadFile("film.dat");
    const auto counts =
        std::tuple(shop.films.slotCount, shop.films.deletedCount, shop.films.liveCount);
    // film.dat cannot be opened for the write.
    std::filesystem::rename(t.dir() / "film.dat", t.dir() / "film.away");
    // A directory under this name also stops the write from simply creating a new file in place of
    // the one moved away.
    std::filesystem::create_directory(t.dir() / "film.dat");
    {
      // The inner scope gives up the lock before the later part of the test takes it again.
      DataLock lock(shop.dataMutex);
      EXPECT_FALSE(AddFilmRecord(lock, shop, Film(7, "SEVEN")).has_value());
      EXPECT_FALSE(FindFilmSlot(lock, shop, 7).has_value());
    }
    EXPECT_EQ(std::tuple(shop.films.slotCount, shop.films.deletedCount, shop.films.liveCount),
              counts);
    // The directory has to go first, since a file cannot be renamed over it.
    std::filesystem::remove(t.dir() / "film.dat");
    std::filesystem::rename(t.dir() / "film.away", t.dir() / "film.dat");
    EXPECT_EQ(t.ReadFile("film.dat"), before);
    // The index still matches the file: the next addition lands where it should.
    DataLock lock(shop.dataMutex);
    auto slot = AddFilmRecord(lock, shop, Film(7, "SEVEN"));
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(*slot, 2);  // the deleted slot, or the new one at the end
    EXPECT_EQ(FindFilmSlot(lock, shop, 7), slot);
    EXPECT_EQ(FindFilmSlot(lock, shop, 9), 1);
    // Both rounds end at three records: one filled its third slot again, the other grew from two.
    EXPECT_EQ(t.ReadFile("film.dat").size(), 3 * sizeof(FilmRecord));
  }
}

TEST(MemberFile, RemoveAfterDeleteLeavesSlotForNextMember) {
  TempShop t;
  t.members = {Member(1000, "ADAMS"), Member(1001, "BAKER"), Member(1002, "CLARK")};
  t.config.MemberStart() = 999;
  ASSERT_TRUE(t.Open());
  Shop& shop = t.shop();
  DataLock lock(shop.dataMutex);
  MemberRecord m;
  ASSERT_TRUE(ReadMemberSlot(lock, shop, 1, m));
  // The record is marked deleted on file first, with number -1 and the first two bytes of the last
  // name cleared; the index entry is then removed by the old number, 1001, which the record no
  // longer holds.
  m.number = -1;
  m.lastName.data[0] = m.lastName.data[1] = 0;
  ASSERT_TRUE(WriteMemberSlot(lock, shop, 1, m));
  RemoveMemberEntry(lock, shop, 1001);
  EXPECT_EQ(shop.members.deletedCount, 1);
  // With 1000 and 1002 still in use, the removed number is the lowest free one again, and the new
  // member gets slot 1 back with it.
  EXPECT_EQ(NextFreeMemberNumber(lock, shop), 1001);
  EXPECT_EQ(AddMemberRecord(lock, shop, Member(1001, "DAVIS")), 1);
  MemberRecord back;
  ASSERT_TRUE(MatchNamePattern(lock, shop, "DA", "", 1, back));
  EXPECT_EQ(back.number, 1001);
}

}  // namespace
}  // namespace kv::store
