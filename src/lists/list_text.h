// Small text pieces the lists print: printf-style lines and the parts of a time stamp.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace kv::lists {

// A printf-style line of any length.
std::string Line(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// "hh:mm" of a "hh:mmDD/MM/YYYY" stamp (its first five characters, as far as it has them).
std::string StampTime(std::string_view stamp);
// "DD/MM/YYYY": characters 6 to 15 of the stamp, as far as it has them.
std::string StampDate(std::string_view stamp);
// The year of the stamp (characters 12 to 15), 0 when they are not four digits.
int StampYear(std::string_view stamp);
// The stamp's readable date ("ddd d MMM yy") when it reads, else its date part as stored.
std::string ReadableOrStored(std::string_view stamp);

}  // namespace kv::lists
