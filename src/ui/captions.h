// The captions of the message boxes most operations show.
#pragma once

#include <string_view>

namespace kv::ui {

// A refused or failed action.
inline constexpr std::string_view kProblem = "Problem";
// A missing or damaged data file.
inline constexpr std::string_view kFatalError = "Fatal error";

}  // namespace kv::ui
