/*
 * Converts text between the shop's 8-bit character set and Qt's UTF-16, and paths between their
 * native bytes and Qt. The functions that read Qt text by character share NextByte, so they agree
 * on what the set holds and on how a surrogate pair counts. Paths bypass the set, since a file
 * name may hold characters outside it.
 */
#include "qt_text.h"

#include <QFile>
#include <optional>

#include "ui/char_set.h"

namespace kv::app {

namespace {

// The set's byte of the character at `i` (a pair of surrogates counts as one character, which
// the set cannot hold); `i` moves past it.
std::optional<unsigned char> NextByte(const QString& text, qsizetype& i) {
  const QChar c = text[i++];
  // An emoji takes two units; skipping both makes FromQt write one "?" for it instead of two.
  if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate()) {
    ++i;
    return std::nullopt;
  }
  return ui::ByteOfCharacter(c.unicode());
}

}  // namespace

QString ToQt(std::string_view text) {
  QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  // The byte is made unsigned first, as a plain char above 127 may be negative.
  for (std::size_t i = 0; i < text.size(); ++i)
    out[static_cast<qsizetype>(i)] =
        QChar(static_cast<char16_t>(ui::CharacterOfByte(static_cast<unsigned char>(text[i]))));
  return out;
}

std::string FromQt(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size();) {
    const std::optional<unsigned char> byte = NextByte(text, i);
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

bool InShopSet(const QString& text) {
  for (qsizetype i = 0; i < text.size();)
    if (!NextByte(text, i)) return false;
  return true;
}

QString WithinShopSet(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype at = i;
    // Copying one unit is enough, because a surrogate pair never yields a byte.
    if (NextByte(text, i)) out += text[at];
  }
  return out;
}

QString ShopUpperCase(const QString& text) {
  QString out = text;
  // A character outside the set has no byte and is left as it is.
  for (QChar& c : out)
    if (const std::optional<unsigned char> byte = ui::ByteOfCharacter(c.unicode()))
      c = QChar(static_cast<char16_t>(ui::CharacterOfByte(
          static_cast<unsigned char>(ui::UpperCase(static_cast<char>(*byte))))));
  return out;
}

QString PathToQt(const std::filesystem::path& path) {
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path PathFromQt(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// "&Save && E&xit" becomes "&Save && Exit": the first marker stays, the doubled ampersand is kept
// as a pair and the later marker is dropped.
QString MenuLabel(std::string_view text) {
  QString out;
  bool marked = false;
  const QString in = ToQt(text);
  for (qsizetype i = 0; i < in.size(); ++i) {
    // An ampersand at the very end marks nothing and is copied like other characters.
    if (in[i] != QLatin1Char('&') || i + 1 == in.size()) {
      out += in[i];
    } else if (in[i + 1] == QLatin1Char('&')) {
      out += QStringLiteral("&&");  // an ampersand shown as it is
      ++i;
    } else if (!marked) {
      out += in[i];
      marked = true;
    }
  }
  return out;
}

}  // namespace kv::app
