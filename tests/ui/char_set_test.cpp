#include "ui/char_set.h"

#include <gtest/gtest.h>

#include "ui/form.h"

namespace kv::ui {
namespace {

TEST(CharSet, EveryByteRoundTripsAndTheRowThatDiffersFromLatin1) {
  for (int b = 0; b < 256; ++b) {
    const char32_t c = CharacterOfByte(static_cast<unsigned char>(b));
    EXPECT_EQ(ByteOfCharacter(c), static_cast<unsigned char>(b)) << b;
  }
  EXPECT_EQ(CharacterOfByte(0x80), U'€');
  EXPECT_EQ(CharacterOfByte(0x8A), U'Š');
  EXPECT_EQ(CharacterOfByte(0x92), U'’');
  EXPECT_EQ(CharacterOfByte(0x9F), U'Ÿ');
  EXPECT_EQ(CharacterOfByte(0xC9), U'É');
  EXPECT_EQ(CharacterOfByte(0x81), U'\u0081');          // undefined: kept as its own number
  EXPECT_EQ(ByteOfCharacter(U'\u0080'), std::nullopt);  // its byte stands for the euro sign
  EXPECT_EQ(ByteOfCharacter(U'→'), std::nullopt);
  EXPECT_EQ(ByteOfCharacter(U'😀'), std::nullopt);
}

TEST(CharSet, CapitalsOfTheSetsLetters) {
  EXPECT_EQ(UpperCase("jos\xE9 m\xFCller"), "JOS\xC9 M\xDCLLER");
  // š œ ž ÿ have their capitals in the 0x80 row; ß, µ and the division sign have none.
  EXPECT_EQ(UpperCase("\x9A\x9C\x9E\xFF"), "\x8A\x8C\x8E\x9F");
  EXPECT_EQ(UpperCase("\xDF\xB5\xF7\xAA\x80 1?"), "\xDF\xB5\xF7\xAA\x80 1?");
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(UpperCase(UpperCase(c)), UpperCase(c)) << b;  // capitals stay capitals
  }
  Field f;
  f.upperCase = true;
  f.limit = 5;
  EXPECT_EQ(ApplyTypingRules(f, "\xE9t\xE9s \xE0 la mer"), "\xC9T\xC9S ");  // five characters
}

TEST(CharSet, Utf8BothWays) {
  EXPECT_EQ(ToUtf8("Caf\xE9 \x80 5 \x81"), "Café € 5 \u0081");
  EXPECT_EQ(FromUtf8("Café € 5 Œuvre"), "Caf\xE9 \x80 5 \x8Cuvre");
  EXPECT_EQ(FromUtf8(""), "");
  EXPECT_EQ(FromUtf8("a → b"), std::nullopt);         // outside the set
  EXPECT_EQ(FromUtf8("Caf\xE9"), std::nullopt);       // not UTF-8
  EXPECT_EQ(FromUtf8("\xC3"), std::nullopt);          // cut short
  EXPECT_EQ(FromUtf8("\xC0\xA9"), std::nullopt);      // an overlong form
  EXPECT_EQ(FromUtf8("\xED\xA0\x80"), std::nullopt);  // a surrogate
}

// How a file from outside is judged, whole and fed in pieces that split its characters.
TEST(CharSet, OutsideFilesAreEightBitUnlessTheyAreUtf8) {
  using Kind = OutsideText::Kind;
  struct Case {
    std::string bytes;
    Kind kind;
    char32_t character = 0;
    std::int64_t line = 0;
  } cases[] = {
      {"", Kind::EightBit},
      {"plain,ASCII\r\n", Kind::EightBit},
      {"1,Caf\xE9\r\n2,\x80 5\r\n", Kind::EightBit},
      // 8-bit bytes that form UTF-8 in one place but not everywhere are 8-bit.
      {"1,\xC3\xA9 then \xE9\r\n", Kind::EightBit},
      {"1,Café\r\n2,€ 5\r\n", Kind::Utf8},
      {"\xEF\xBB\xBFplain\r\n", Kind::Utf8},  // the mark alone says UTF-8
      {"1,ok\r\n2,a → b\r\n3,c ↑\r\n", Kind::OutsideSet, U'→', 2},
      {"\xEF\xBB\xBF"
       "1,ok\n2,caf\xE9\n",
       Kind::NotUtf8, 0, 2},
      {"\xEF\xBB\xBF"
       "cut \xC3",
       Kind::NotUtf8, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    for (std::size_t piece : {c.bytes.size() + 1, std::size_t{1}, std::size_t{2}}) {
      OutsideTextScan scan;
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        scan.Feed(std::string_view(c.bytes).substr(at, piece));
      const OutsideText r = scan.Result();
      EXPECT_EQ(r.kind, c.kind) << "pieces of " << piece;
      EXPECT_EQ(r.character, c.character);
      EXPECT_EQ(r.line, c.line);
      EXPECT_EQ(RefusalOf(r).has_value(), c.kind == Kind::OutsideSet || c.kind == Kind::NotUtf8);
    }
  }
  EXPECT_EQ(RefusalOf({.kind = Kind::OutsideSet, .character = U'→', .line = 2}),
            "The file holds a character that cannot be stored (U+2192 on line 2). Replace it, "
            "or save the file as Western (Windows-1252) text.");
}

}  // namespace
}  // namespace kv::ui
