/*
 * Runs a change on a disk that fails at a chosen point, then reopens the shop from what is left.
 * The counts from a clean run tell ForEveryCut how many points there are to try.
 */
#include "support/crash_runs.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::test {

CutRun RunWithCut(TempShop& t, Cut cut, int n, const std::function<void(TempShop&)>& open,
                  const std::function<bool(TempShop&)>& change) {
  FaultyFileSystem disk;
  t.files = &disk;
  open(t);
  // Opening the shop also writes; clearing the counts makes n count from the change.
  disk.Reset();
  disk.Arm(cut, n);
  CutRun run;
  run.acknowledged = change(t);
  run.writes = disk.Writes();
  run.syncs = disk.Syncs();
  disk.Land(cut);
  // The shop on the faulty disk goes before the disk does.
  t.files = nullptr;
  EXPECT_TRUE(t.OpenAsIs());
  return run;
}

void ForEveryCut(const CutRun& clean, const std::function<void(Cut, int)>& check) {
  for (Cut cut : kEveryCut) {
    for (int n = 1; n <= (AtSync(cut) ? clean.syncs : clean.writes); ++n) {
      SCOPED_TRACE(std::string(CutName(cut)) + " " + std::to_string(n));
      check(cut, n);
    }
  }
}

}  // namespace kv::test
