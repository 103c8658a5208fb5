// Text crossing between the system (8-bit or UTF-8 std::string) and Qt.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kv::app {

// UTF-8 when the bytes are valid UTF-8, else Latin-1 (record text is 8-bit).
QString ToQt(std::string_view text);
std::string FromQt(const QString& text);

// A menu entry's text with one access key, the first marked: Qt underlines only that one, and
// assistive technology, which drops the first marker from the entry's name, would read a second.
QString MenuLabel(std::string_view text);

}  // namespace kv::app
