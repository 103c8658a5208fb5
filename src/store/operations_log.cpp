/*
 * Composes log entries and appends them to bun4.dat through the shop's kept files. The size limit
 * and the text of a capacity choice grow by the same steps, so the two must change together.
 */
#include "store/operations_log.h"

#include <cstdio>

#include "store/data_file.h"
#include "store/record_files.h"
#include "store/time_stamp.h"

namespace kv::store {

std::string LogHead(const ui::LocalTime& now) {
  return "\r\n" + MakeTimeStamp(now).substr(0, 5) + " " + MakeDate(now);
}

std::string OperatorLine(const DataLock&, const Shop& shop) {
  return "Operator: " + std::to_string(shop.operatorNumber) + ", " +
         shop.config.OperatorName(static_cast<int>(shop.operatorNumber)) + "\r\n";
}

bool AppendLog(const DataLock&, const Shop& shop, std::string_view text) {
  auto file = shop.keptFiles.Get(kLogFile, OpenMode::Create);
  return file && file->Append(text.data(), text.size());
}

void LogFailure(const DataLock& lock, const Shop& shop, const ui::LocalTime& now,
                std::string_view text) {
  if (AppendLog(lock, shop, LogHead(now) + "  " + std::string(text) + "\r\n")) return;
  // A string_view need not end in a zero byte, so its length goes along as the precision.
  std::fprintf(stderr, "%s: %.*s\n", shop.dataDir.string().c_str(), static_cast<int>(text.size()),
               text.data());
}

long long LogCapacityBytes(const ConfigRecord& config) {
  // Choice 8 gives 100000 + 50000 * 8 = 500000 bytes, shown as 500K: a K here is 1000 bytes.
  return 100000LL + 50000LL * config.LogCapacity();
}

std::string LogCapacityText(int choice) {
  return std::to_string(100 + 50 * choice) + "K";
}

}  // namespace kv::store
