// Text crossing between the system and Qt. The system's texts (records, messages, captions,
// everything drawn or printed) are in the shop's 8-bit character set and cross here, in both
// directions, by that set alone; paths and other names of the operating system cross as its
// own file names do.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace kv::app {

// The shop's text as Qt shows it: every byte is one character.
QString ToQt(std::string_view text);
// Qt's text in the shop's set; a character the set cannot hold becomes "?" (entries never hand
// one over: they refuse it as it is typed).
std::string FromQt(const QString& text);

// Whether the set holds every character of the text, and the text without those it does not.
bool InShopSet(const QString& text);
QString WithinShopSet(const QString& text);
// The text with the set's letters in capitals ("é" -> "É"); nothing else changes, so "ß" and "µ",
// which have no capital in the set, stay.
QString ShopUpperCase(const QString& text);

// A path or another name of the operating system (a printer's, a file dialog's answer).
QString PathToQt(const std::filesystem::path& path);
std::filesystem::path PathFromQt(const QString& path);

// A menu entry's text with one access key, the first marked: Qt underlines only that one, and
// assistive technology, which drops the first marker from the entry's name, would read a second.
QString MenuLabel(std::string_view text);

}  // namespace kv::app
