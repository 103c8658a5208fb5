/*
 * Finds films and members with late items and turns them into rows for list windows or lines for
 * printed lists. Each list first takes one snapshot of the settings and the time, then hands the
 * list code a callback that is given one film or member record and returns its rows, or none when
 * nothing is late. Film lists judge the loan held in the film record, while member lists go
 * through the loan slots in the member record. Because the snapshot is shared by the whole run,
 * two records with the same due stamp cannot be judged by different clocks or settings.
 */
#include "counter/overdue_lists.h"

#include "catalogue/film_lists.h"
#include "counter/pricing.h"
#include "lists/index_list.h"
#include "lists/list_text.h"
#include "lists/printed_list.h"
#include "members/member_list_kinds.h"
#include "ui/typed_numbers.h"

namespace kv::counter {

namespace {

using lists::Line;
using lists::ListRow;
using store::FilmRecord;
using store::MemberRecord;

// The settings lateness is judged by, and the time, taken once for the whole list.
struct Lateness {
  store::ConfigRecord config{};
  ui::LocalTime now{};
  std::int64_t Days(std::string_view dueStamp) const { return OverdueDays(config, dueStamp, now); }
};

// The settings are copied under the data lock and the callbacks work from that copy, so they need
// no lock of their own to judge lateness.
Lateness LatenessNow(store::Shop& shop) {
  Lateness l;
  l.now = shop.clock.Now();
  store::DataLock lock(shop.dataMutex);
  l.config = shop.config;
  return l;
}

// "Enter days overdue (2-100):": nothing on Cancel or outside 2 to 100.
std::optional<std::int64_t> AskMinimumDays(store::Shop& shop) {
  const auto entry = shop.ui.Prompt("Enter days overdue (2-100):", "");
  if (!entry) return std::nullopt;
  const auto days = ui::ReadWholeNumber(*entry);
  // Both ends are accepted: 2 and 100 pass, 1 and 101 give nothing, and the calling command then
  // ends without a list or a message.
  if (!days || *days < 2 || *days > 100) return std::nullopt;
  return *days;
}

// A minimum of 0 stands for every late film. With a minimum of 7, a film 6 days late is left out
// and one 7 days late is shown.
void OverdueFilmList(store::Shop& shop, std::int64_t minimum) {
  const auto late = std::make_shared<Lateness>(LatenessNow(shop));
  lists::RunIndexList<FilmRecord>(
      shop, "Overdue items", 1,
      [late, minimum](const FilmRecord& f, bool) {
        if (f.onLoanTo.Get() == 0) return std::vector<ListRow>{};
        const std::int64_t days = late->Days(f.dueBack.View());
        // The test for 0 days is needed besides the minimum: with a minimum of 0, "days < minimum"
        // alone would let films that are not late into the list.
        if (days == 0 || days < minimum) return std::vector<ListRow>{};
        return lists::OneRow(catalogue::LoanRow(f));
      },
      catalogue::OpenFilmRow);
}

// Selects films by the same tests as OverdueFilmList, so screen and paper agree; a change to one
// belongs in the other. The printed line adds the amount for the days late.
void OverdueFilmPrint(store::Shop& shop, std::int64_t minimum) {
  const auto late = std::make_shared<Lateness>(LatenessNow(shop));
  lists::IndexPrint<FilmRecord> list(
      "Overdue film list: ", lists::PrintRange{1, lists::kMaxListNumber},
      [late, minimum](const FilmRecord& f) {
        if (f.onLoanTo.Get() == 0) return std::vector<std::string>{};
        const std::int64_t days = late->Days(f.dueBack.View());
        if (days == 0 || days < minimum) return std::vector<std::string>{};
        return lists::OneLine(Line(
            "%-16lld  %-40s  %s, %-6lld %.2f", static_cast<long long>(f.number.Get()),
            f.title.Str().c_str(), lists::StampDate(f.lastRental.View()).c_str(),
            static_cast<long long>(f.onLoanTo.Get()), OverdueListAmount(late->config, f, days)));
      });
  lists::PrintList(shop, list);
}

}  // namespace

// Gives the late slots in ascending order. The slot index is kept, not the item number, because
// callers use it to read the matching entries of onLoan and onLoanRented. If only slot 2 is late,
// by 3 days, the result is the single pair {2, 3}.
std::vector<OverdueItem> OverdueItems(const store::ConfigRecord& config, const MemberRecord& m,
                                      const ui::LocalTime& now) {
  std::vector<OverdueItem> items;
  // A member whose transactionOpen is 0 counts as having nothing late, and the loan slots are not
  // looked at.
  if (m.transactionOpen == 0) return items;
  for (int i = 0; i < 10; ++i) {
    if (m.onLoan[i].Get() == 0) continue;
    const std::int64_t days = OverdueDays(config, m.onLoanDue[i].View(), now);
    if (days != 0) items.push_back({i, days});
  }
  return items;
}

double OverdueListAmount(const store::ConfigRecord& config, const FilmRecord& film,
                         std::int64_t days) {
  // The band price is held in hundredths, hence the factor 0.01: a price of 250 becomes 2.50 a
  // day, and 3 days late give 7.50.
  const float perDay = static_cast<float>(config.BandPrice(film.chargeBand.Get())) * 0.01f;
  return static_cast<double>(perDay * static_cast<float>(days));
}

void ListFilmsOverdue(store::Shop& shop) {
  OverdueFilmList(shop, 0);
}

void ListFilmsOverdueByDays(store::Shop& shop) {
  if (const auto days = AskMinimumDays(shop)) OverdueFilmList(shop, *days);
}

void PrintFilmsOverdue(store::Shop& shop) {
  OverdueFilmPrint(shop, 0);
}

void PrintFilmsOverdueByDays(store::Shop& shop) {
  if (const auto days = AskMinimumDays(shop)) OverdueFilmPrint(shop, *days);
}

void ListOverdueMembers(store::Shop& shop) {
  const auto late = std::make_shared<Lateness>(LatenessNow(shop));
  lists::RunIndexList<MemberRecord>(
      shop, "Member overdue list", 1,
      [late](const MemberRecord& m, bool firstPage) {
        std::vector<ListRow> rows;
        const auto items = OverdueItems(late->config, m, late->now);
        if (items.empty()) return rows;
        // The empty row sets each member's block apart from the one before; it is added only once
        // the member is known to have late items.
        rows.push_back(ListRow{});
        rows.push_back({std::to_string(m.number.Get()), m.lastName.Str(),
                        m.title.Str() + " " + m.firstName.Str(),
                        (firstPage ? "Tel. " : "T. ") + m.telephone1.Str()});
        for (const OverdueItem& item : items) {
          const std::string_view rented = m.onLoanRented[item.slot].View();
          rows.push_back({"",
                          Line("%lld at %s", static_cast<long long>(m.onLoan[item.slot].Get()),
                               lists::StampTime(rented).c_str()),
                          "on " + lists::ReadableOrStored(rented),
                          Line("%lld days", static_cast<long long>(item.days))});
        }
        return rows;
      },
      members::OpenMemberRow);
}

void PrintOverdueMembers(store::Shop& shop) {
  const auto late = std::make_shared<Lateness>(LatenessNow(shop));
  lists::IndexPrint<MemberRecord> list(
      "Overdue member list: ", lists::PrintRange{1, lists::kMaxListNumber},
      [late](const MemberRecord& m) {
        std::vector<std::string> lines;
        const auto items = OverdueItems(late->config, m, late->now);
        if (items.empty()) return lines;
        // A blank line opens each member's block on paper, as the empty row does on screen.
        lines.emplace_back();
        lines.push_back(Line("%lld %s %s %s %s", static_cast<long long>(m.number.Get()),
                             m.title.Str().c_str(), m.lastName.Str().c_str(), m.road.Str().c_str(),
                             m.telephone1.Str().c_str()));
        for (const OverdueItem& item : items) {
          const std::string_view rented = m.onLoanRented[item.slot].View();
          lines.push_back(Line("%-16lld at %s on %s, %d days",
                               static_cast<long long>(m.onLoan[item.slot].Get()),
                               lists::StampTime(rented).c_str(), lists::StampDate(rented).c_str(),
                               static_cast<int>(item.days)));
        }
        return lines;
      });
  lists::PrintList(shop, list);
}

}  // namespace kv::counter
