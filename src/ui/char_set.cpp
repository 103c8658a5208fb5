#include "ui/char_set.h"

#include <array>

#include "ui/text.h"

namespace kv::ui {

namespace {

// Where the set differs from Latin-1: the characters of bytes 0x80 to 0x9F. The undefined ones
// keep their own number.
constexpr std::array<char32_t, 32> kRow80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // The set's characters all lie in the first plane.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The start of a UTF-8 sequence of more than one byte: how many continuation bytes follow, the
// bits of the character it carries and the smallest character such a sequence may encode
// (shorter forms are not UTF-8). False for a byte that cannot start one.
bool Lead(unsigned char b, int& need, char32_t& partial, char32_t& least) {
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1, partial = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2, partial = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3, partial = b & 0x07, least = 0x10000;
  } else {
    return false;
  }
  return true;
}

bool Continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// A decoded character that UTF-8 allows.
bool Allowed(char32_t c, char32_t least) {
  return c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

}  // namespace

char32_t CharacterOfByte(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kRow80[byte - 0x80] : char32_t{byte};
}

std::optional<unsigned char> ByteOfCharacter(char32_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
    return static_cast<unsigned char>(character);
  for (std::size_t i = 0; i < kRow80.size(); ++i)
    if (kRow80[i] == character) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

char UpperCase(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
  // à to þ, but not the division sign between them.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
  switch (b) {
    case 0x9A:  // š
      return '\x8A';
    case 0x9C:  // œ
      return '\x8C';
    case 0x9E:  // ž
      return '\x8E';
    case 0xFF:  // ÿ
      return '\x9F';
    default:
      return c;
  }
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCase(c);
  return out;
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) AppendUtf8(out, CharacterOfByte(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    int need = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (!Lead(b, need, c, least) || utf8.size() - i <= static_cast<std::size_t>(need))
      return std::nullopt;
    for (; need > 0; --need) {
      const auto next = static_cast<unsigned char>(utf8[++i]);
      if (!Continuation(next)) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    const std::optional<unsigned char> byte = ByteOfCharacter(c);
    if (!Allowed(c, least) || !byte) return std::nullopt;
    out += static_cast<char>(*byte);
  }
  return out;
}

void OutsideTextScan::Feed(std::string_view block) {
  if (invalid_) return;  // decided: nothing later changes it
  if (need_ == 0) {
    // Most files are mostly ASCII: a block of it needs only its line feeds counted. (Byte-wide
    // tests and a 32-bit count over runs of at most 2^31 bytes let the compiler take many bytes
    // at once.)
    constexpr std::size_t kRun = std::size_t{1} << 31;
    unsigned char high = 0;
    std::int64_t lineFeeds = 0;
    for (std::size_t at = 0; at < block.size(); at += kRun) {
      std::uint32_t n = 0;
      for (const char c : block.substr(at, kRun)) {
        high |= static_cast<unsigned char>(c);
        n += c == '\n' ? 1u : 0u;
      }
      lineFeeds += n;
    }
    if ((high & 0x80) == 0) {
      line_ += lineFeeds;
      offset_ += static_cast<std::int64_t>(block.size());
      return;
    }
  }
  for (std::size_t i = 0; i < block.size(); ++i, ++offset_) {
    const auto b = static_cast<unsigned char>(block[i]);
    if (need_ == 0) {
      if (b < 0x80)
        line_ += b == '\n' ? 1 : 0;
      else if (!Lead(b, need_, partial_, least_))
        return Invalid();
      continue;
    }
    if (!Continuation(b)) return Invalid();
    partial_ = (partial_ << 6) | (b & 0x3F);
    if (--need_ > 0) continue;
    if (!Allowed(partial_, least_)) return Invalid();
    Character(partial_);
  }
}

void OutsideTextScan::Invalid() {
  invalid_ = true;
  invalidLine_ = line_;
}

void OutsideTextScan::Character(char32_t c) {
  // The mark: the three bytes that open the file.
  if (c == 0xFEFF && offset_ == static_cast<std::int64_t>(kUtf8Mark.size()) - 1) {
    marked_ = true;
    return;
  }
  beyondAscii_ = true;
  if (outside_.character == 0 && !ByteOfCharacter(c)) {
    outside_.character = c;
    outside_.line = line_;
  }
}

OutsideText OutsideTextScan::Result() const {
  using Kind = OutsideText::Kind;
  if (invalid_ || need_ > 0) {
    if (!marked_) return {};
    return {.kind = Kind::NotUtf8, .line = invalid_ ? invalidLine_ : line_};
  }
  if (!marked_ && !beyondAscii_) return {};
  if (outside_.character != 0)
    return {.kind = Kind::OutsideSet, .character = outside_.character, .line = outside_.line};
  return {.kind = Kind::Utf8};
}

std::optional<std::string> RefusalOf(const OutsideText& text) {
  switch (text.kind) {
    case OutsideText::Kind::EightBit:
    case OutsideText::Kind::Utf8:
      return std::nullopt;
    case OutsideText::Kind::NotUtf8:
      return Format(
          "The file is marked as UTF-8 text but is not valid UTF-8 (line %lld). Save it again as "
          "UTF-8 or as Western (Windows-1252) text.",
          static_cast<long long>(text.line));
    case OutsideText::Kind::OutsideSet:
      return Format(
          "The file holds a character that cannot be stored (U+%04X on line %lld). Replace it, "
          "or save the file as Western (Windows-1252) text.",
          static_cast<unsigned>(text.character), static_cast<long long>(text.line));
  }
  return std::nullopt;
}

}  // namespace kv::ui
