// The loop of a crash test: a change run on a disk cut at its nth write or sync, and the shop
// opened again from what the cut left behind.
#pragma once

#include <functional>

#include "support/faulty_file_system.h"
#include "support/temp_shop.h"

namespace kv::test {

struct CutRun {
  bool acknowledged = false;  // the change was reported done and saved
  int writes = 0, syncs = 0;
};

// Opens `t` on a faulty disk with `open` (which fills in the shop's files and opens it), sets the
// cut at write or sync n (0: none), runs `change` (true when it reports the change done and
// saved), lands the cut and opens the shop again from the disk.
CutRun RunWithCut(TempShop& t, Cut cut, int n, const std::function<void(TempShop&)>& open,
                  const std::function<bool(TempShop&)>& change);

// `check(cut, n)` for every kind of cut at each write or sync the clean run made, traced.
void ForEveryCut(const CutRun& clean, const std::function<void(Cut, int)>& check);

}  // namespace kv::test
