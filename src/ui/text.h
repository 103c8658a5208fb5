// Texts the system forms: printf-style formatting into a std::string.
#pragma once

#include <string>
#include <string_view>

namespace kv::ui {

// A text formed from a printf-style pattern; 64-bit numbers go in as long long ("%lld").
std::string Format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kv::ui
