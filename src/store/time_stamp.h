// The 16-byte "hh:mmDD/MM/YYYY" time stamp shared by the records.
#pragma once

#include <string>

#include "store/fixed_text.h"
#include "ui/clock.h"

namespace kv::store {

using TimeStamp = FixedText<16>;

// "%02d:%02d%02d/%02d/%d"
std::string MakeTimeStamp(const ui::LocalTime& t);
// "%02d/%02d/%d"
std::string MakeDate(const ui::LocalTime& t);
std::string MakeDate(int day, int month, int year);

}  // namespace kv::store
