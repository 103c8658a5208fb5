// Member searches and the prune on a shop of 200,000 members against reading member.dat
// straight through. Each should stay within three times the sequential read of the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "members/member_removal.h"
#include "members/member_search.h"
#include "seed_shop.h"
#include "seeded_shop.h"
#include "store/record_files.h"

namespace {

using namespace kv;

constexpr int kMembers = 200000;
constexpr std::int64_t kFirstMember = 100000;

// Types `entry` at every prompt, says No to every question and takes the last line offered.
class BenchUi final : public bench::ScriptedClerk {
 public:
  ui::Answer Ask(std::string_view, std::string_view, ui::Buttons) override {
    return ui::Answer::No;
  }
  std::optional<int> Select(std::string_view, const std::vector<std::string>& lines, int) override {
    return static_cast<int>(lines.size()) - 1;
  }
};

constexpr const char* kSurnames[] = {
    "SMITH",   "SMALL",  "SMART",    "JONES",  "TAYLOR",   "BROWN",  "WILLIAMS", "WILSON",
    "JOHNSON", "DAVIES", "ROBINSON", "WRIGHT", "THOMPSON", "EVANS",  "WALKER",   "WHITE",
    "ROBERTS", "GREEN",  "HALL",     "WOOD",   "JACKSON",  "CLARKE", "PATEL",    "KHAN",
    "LEWIS",   "JAMES",  "PHILLIPS", "MASON",  "MITCHELL", "ROSE",   "DAVIS",    "MORGAN",
    "LEE",     "MARTIN", "COOPER",   "HARRIS", "KING",     "MOORE",  "CLARK",    "HUGHES"};

// Common surnames so that name prefixes are shared by thousands of members, one member with a
// name of its own in the last slot, and the seed's deleted slots.
seed::LargeShopDetail SurnamedMembers() {
  seed::LargeShopDetail detail;
  detail.firstMember = kFirstMember;
  detail.member = [](std::int64_t i, store::MemberRecord& m) {
    m.lastName = i == kMembers - 1 ? "SMITHERINGTON" : kSurnames[(i * 7) % 40];
    m.firstName = "JO";
    m.road = std::to_string(i % 300) + " HIGH STREET";
    char tel[20];
    std::snprintf(tel, sizeof tel, "01%09lld", static_cast<long long>(i * 3));
    m.telephone1 = tel;
    m.lastUsed = "09:1501/12/2099";  // never before any cut-off: nothing to prune
  };
  return detail;
}

struct LargeShop : bench::SeededShop<BenchUi> {
  LargeShop() : SeededShop("kv-members-bench-", {1, kMembers, 1}, SurnamedMembers()) {}
};

LargeShop& Large() {
  static LargeShop shop;
  return shop;
}

void BM_ReadMemberFileSequentially(benchmark::State& state) {
  LargeShop& large = Large();
  for (auto _ : state) {
    store::DataLock lock(large.shop->dataMutex);
    benchmark::DoNotOptimize(bench::ReadSequentially(large.dir, {store::kMemberFile}));
  }
}
BENCHMARK(BM_ReadMemberFileSequentially)->Unit(benchmark::kMillisecond);

// One at a time (FIND MEMBER): the only match is in the last slot.
void NameSearch(benchmark::State& state, const char* pattern, int listBox) {
  LargeShop& large = Large();
  large.shop->config.Setting(store::setting::kMemberListBox) = listBox;
  for (auto _ : state) {
    auto found = members::FindMember(*large.shop, members::NameRequest{pattern, ""}, false);
    if (found != kFirstMember + kMembers - 1) state.SkipWithError("the last member was not found");
  }
}
void BM_NameSearchToLastSlot(benchmark::State& s) {
  NameSearch(s, "SMITHER", 0);
}
BENCHMARK(BM_NameSearchToLastSlot)->Unit(benchmark::kMillisecond);
// A wildcard in the first two places defeats the prefix table: every record is read.
void BM_NameSearchWildcardToLastSlot(benchmark::State& s) {
  NameSearch(s, "??ITHER", 0);
}
BENCHMARK(BM_NameSearchWildcardToLastSlot)->Unit(benchmark::kMillisecond);
// The "Please select" list walks the index in number order.
void BM_NameSearchListToLastMember(benchmark::State& s) {
  NameSearch(s, "SMITHER", 1);
}
BENCHMARK(BM_NameSearchListToLastMember)->Unit(benchmark::kMillisecond);

// Find by telephone over the whole file: no member holds the entry.
void BM_TelephoneSearchWholeFile(benchmark::State& state) {
  LargeShop& large = Large();
  large.ui.entry = "99999X";
  for (auto _ : state) {
    auto found = members::FindByTelephone(*large.shop, false);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_TelephoneSearchWholeFile)->Unit(benchmark::kMillisecond);

// "&Prune" from the first member with nobody to offer: the index walked in number order over
// the whole file, within three times the sequential read.
void BM_PruneNothingToPrune(benchmark::State& state) {
  LargeShop& large = Large();
  large.ui.entry = "1";
  const std::int64_t live = large.shop->members.liveCount;
  for (auto _ : state) {
    members::PruneMembers(*large.shop);
    if (large.shop->members.liveCount != live) state.SkipWithError("a member was pruned");
  }
}
BENCHMARK(BM_PruneNothingToPrune)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
