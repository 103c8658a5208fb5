// The shop's character set, Windows-1252: every text of the records, of the files the program
// keeps and of the wire holds one byte per character of it. Here are its conversions to and from
// Unicode (the screen, UTF-8 files offered from outside) and its capitals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv::ui {

// The Unicode character a byte of the set stands for. The five bytes the set leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number, so that
// every stored byte comes back unchanged from the screen.
char32_t CharacterOfByte(unsigned char byte);
// The byte of a Unicode character; nothing when the set cannot hold it.
std::optional<unsigned char> ByteOfCharacter(char32_t character);

// A letter of the set in capitals ("é" -> "É", "š" -> "Š", "ÿ" -> "Ÿ"); anything else, and the
// letters without a capital in the set ("ß", "µ"), as it is.
char UpperCase(char c);
std::string UpperCase(std::string_view text);

// Text of the set as UTF-8, and back: nothing when `utf8` is not valid UTF-8 or holds a
// character the set cannot hold.
std::string ToUtf8(std::string_view text);
std::optional<std::string> FromUtf8(std::string_view utf8);

// The UTF-8 mark a file may open with.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// What a text file offered from outside holds, judged over all its bytes.
struct OutsideText {
  enum class Kind {
    EightBit,    // the shop's own 8-bit text (or plain ASCII): read as it is
    Utf8,        // UTF-8 that the set can hold: converted
    NotUtf8,     // opens with the UTF-8 mark but is not UTF-8 throughout: refused
    OutsideSet,  // UTF-8 with a character the set cannot hold: refused
  };
  Kind kind = Kind::EightBit;
  char32_t character = 0;  // OutsideSet: the first character the set cannot hold
  std::int64_t line = 0;   // OutsideSet, NotUtf8: the line (from 1) it was found on
};

// Judges a file a block at a time: feed every block in order, then Result. A file is taken for
// UTF-8 when it opens with the UTF-8 mark, or when it is valid UTF-8 throughout and holds at
// least one character beyond ASCII; any other file is 8-bit text, as the shop writes them.
class OutsideTextScan {
 public:
  void Feed(std::string_view block);
  OutsideText Result() const;

 private:
  void Invalid();
  void Character(char32_t c);

  std::int64_t offset_ = 0;  // bytes fed so far
  std::int64_t line_ = 1;
  int need_ = 0;  // continuation bytes the current character still needs
  char32_t partial_ = 0;
  char32_t least_ = 0;  // the smallest character the current sequence may encode
  bool marked_ = false;
  bool beyondAscii_ = false;
  bool invalid_ = false;
  std::int64_t invalidLine_ = 0;
  OutsideText outside_;  // the first character the set cannot hold, when there is one
};

// The message that refuses such a file, or nothing when it can be read.
std::optional<std::string> RefusalOf(const OutsideText& text);

}  // namespace kv::ui
