// bun4.dat: the shop's running record of what happened, appended to by every change.
#pragma once

#include <string>
#include <string_view>

#include "store/shop.h"

namespace kv::store {

// "\r\nhh:mm DD/MM/YYYY": the head of most entries; the entry's words follow after two blanks.
std::string LogHead(const ui::LocalTime& now);
// "Operator: %I64d, %s\r\n" for the operator logged on.
[[nodiscard]] std::string OperatorLine(const DataLock&, const Shop& shop) REQUIRES(shop.dataMutex);
// Appends text to bun4.dat, creating it when absent. False when it cannot be written.
[[nodiscard]] bool AppendLog(const DataLock&, const Shop& shop, std::string_view text)
    REQUIRES(shop.dataMutex);
// Notes a failure that has no message of its own as an entry "<head>  <text>\r\n"; when bun4.dat
// cannot take it either, the text goes to standard error, so that it is never lost silently.
void LogFailure(const DataLock&, const Shop& shop, const ui::LocalTime& now, std::string_view text)
    REQUIRES(shop.dataMutex);
// Bytes bun4.dat may reach before it is rolled over at start.
long long LogCapacityBytes(const ConfigRecord& config);
// The capacity choices "100K" .. "500K".
std::string LogCapacityText(int choice);

}  // namespace kv::store
