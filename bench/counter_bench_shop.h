// The shop the counter benchmarks run on: a seeded data directory of a given size, opened with a
// Ui that answers as a hurried clerk would, and the saving and putting back of the records a
// timed transaction changes.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "seed_shop.h"
#include "seeded_shop.h"
#include "store/record_files.h"
#include "store/shop.h"
#include "ui/form.h"

namespace kv::bench {

// Accepts the first title offered and answers every other question with Cancel; takes back
// what the RETURN form shows and closes every other form with OK.
class BenchUi final : public ScriptedClerk {
 public:
  ui::Answer Ask(std::string_view, std::string_view caption, ui::Buttons) override {
    return caption.starts_with("Search") ? ui::Answer::Yes : ui::Answer::Cancel;
  }
  std::string Run(ui::Form& form) override { return form.id == "RETURN" ? "return" : "ok"; }
};

inline constexpr const char* kTitleWords[] = {"THE",  "THE",  "A",     "NIGHT", "LOVE",
                                              "DEAD", "STAR", "BLUE",  "HOUSE", "RIVER",
                                              "GAME", "WAR",  "HEART", "ROAD",  "KING"};

// Titles from common words, the last one of its own, no deleted slots; every item in and every
// member clear.
inline seed::LargeShopDetail CounterDetail(std::int64_t films) {
  seed::LargeShopDetail detail;
  detail.deletedSlots = false;
  detail.film = [titles = WordTitles(films, kTitleWords, kTitleWords)](
                    std::int64_t slot, store::FilmRecord& f) mutable {
    f.title = titles(slot);
    f.onLoanTo = 0;
  };
  detail.member = [](std::int64_t, store::MemberRecord& m) {
    for (auto& n : m.onLoan) n = 0;
    m.transactionOpen = 0;
    m.balance = 0.0f;
  };
  return detail;
}

// The counter's shop, its questions answered by `Clerk`.
template <typename Clerk>
struct CounterShop : SeededShop<Clerk> {
  CounterShop(std::int64_t films, std::int64_t members)
      : SeededShop<Clerk>("kv-counter-bench-" + std::to_string(films) + "-", {films, members, 1},
                          CounterDetail(films)) {
    this->shop->config.Setting(store::setting::kCashTenderedDialog) = 1;
  }

  std::vector<store::ItemNumber> LastItems(int count) const {
    std::vector<store::ItemNumber> items;
    for (std::size_t p = this->shop->films.Size();
         p-- > 0 && items.size() < static_cast<std::size_t>(count);)
      items.push_back(this->shop->films.At(p).number);
    return items;
  }
  // Items spread evenly over the catalogue, as a member's pick from the shelves is.
  std::vector<store::ItemNumber> SpreadItems(int count) const {
    std::vector<store::ItemNumber> items;
    const auto size = static_cast<std::size_t>(this->shop->films.Size());
    for (int i = 1; i <= count; ++i)
      items.push_back(
          this->shop->films
              .At(size * static_cast<std::size_t>(i) / static_cast<std::size_t>(count + 1))
              .number);
    return items;
  }
};
using BenchShop = CounterShop<BenchUi>;

// Puts the items and the member back as they were, outside the timing.
struct Restore {
  std::vector<std::pair<std::int64_t, store::FilmRecord>> films;
  std::int64_t memberSlot = 0;
  store::MemberRecord member{};
};

template <typename Clerk>
Restore Save(CounterShop<Clerk>& s, const std::vector<store::ItemNumber>& items) {
  Restore r;
  store::DataLock lock(s.shop->dataMutex);
  for (store::ItemNumber n : items) {
    auto slot = store::FindFilmSlot(lock, *s.shop, n);
    store::FilmRecord f;
    if (!slot || !store::ReadFilmSlot(lock, *s.shop, *slot, f)) std::abort();
    r.films.emplace_back(*slot, f);
  }
  r.memberSlot = s.shop->members.At(s.shop->members.FirstLive()).slot;
  if (!store::ReadMemberSlot(lock, *s.shop, r.memberSlot, r.member)) std::abort();
  return r;
}

template <typename Clerk>
void Put(CounterShop<Clerk>& s, const Restore& r) {
  store::DataLock lock(s.shop->dataMutex);
  for (const auto& [slot, f] : r.films)
    if (!store::WriteFilmSlot(lock, *s.shop, slot, f)) std::abort();
  if (!store::WriteMemberSlot(lock, *s.shop, r.memberSlot, r.member)) std::abort();
}

}  // namespace kv::bench
