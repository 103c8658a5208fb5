#include "counter/loan_extension.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/film_display.h"
#include "catalogue/film_search.h"
#include "counter/commit_writes.h"
#include "counter/pricing.h"
#include "store/data_file.h"
#include "store/dates.h"
#include "store/operations_log.h"
#include "store/record_files.h"
#include "ui/captions.h"
#include "ui/text.h"

namespace kv::counter {

namespace {

using store::DataFile;
using store::DataLock;

// The "DD/MM/YYYY" part of a time stamp.
std::string DatePart(std::string_view stamp) {
  const std::size_t from = std::min<std::size_t>(5, stamp.size());
  return std::string(stamp.substr(from, 10));
}

// A stamp's date in readable form, or as its stored DD/MM/YYYY.
std::string ShownDate(std::string_view stamp) {
  if (auto readable = store::ReadableDate(stamp)) return *readable;
  return DatePart(stamp);
}

enum class Renewal {
  Done,
  UpdatedByClient,
  FilmMissing,
  FilmProblem,
  MemberMissing,
  MemberProblem
};

// Sets the new due stamp on the item and on the holder's matching loan, in one holding of the
// lock: both are read afresh and checked, then journaled as one commit, so neither is changed
// without the other.
Renewal Renew(store::Shop& shop, store::ItemNumber number, store::MemberNumber holder,
              const std::string& due) {
  DataLock lock(shop.dataMutex);
  if (!store::DataFilePresent(lock, shop, store::kFilmFile)) return Renewal::FilmMissing;
  const auto filmSlot = store::FindFilmSlot(lock, shop, number);
  if (!filmSlot) return Renewal::UpdatedByClient;
  store::FilmRecord film;
  if (!store::ReadFilmSlot(lock, shop, *filmSlot, film)) return Renewal::FilmProblem;
  if (film.onLoanTo != holder) return Renewal::UpdatedByClient;

  // The holder's loan slot of the item; a holder no longer on file, or one whose loans do not
  // list the item, leaves only the item to change.
  const auto memberSlot = store::FindMemberSlot(lock, shop, holder);
  store::MemberRecord member{};
  int loan = -1;
  if (memberSlot) {
    if (!store::DataFilePresent(lock, shop, store::kMemberFile)) return Renewal::MemberMissing;
    if (!store::ReadMemberSlot(lock, shop, *memberSlot, member)) return Renewal::MemberProblem;
    for (int s = 0; s < 10 && loan < 0; ++s)
      if (member.onLoan[s] == number) loan = s;
  }

  store::FilmRecord renewed = film;
  renewed.dueBack = due;
  std::optional<HeldMember> updated;
  if (loan >= 0) {
    updated = HeldMember{*memberSlot, member};
    updated->after.onLoanDue[loan] = due;
  }
  switch (CommitLoans(lock, shop, {HeldItem{*filmSlot, renewed, 0}}, updated, shop.config)) {
    case store::CommitResult::Committed:
    case store::CommitResult::NotDurable:  // the shop's already; it goes out with the next save
      break;
    case store::CommitResult::NotWritten:
    case store::CommitResult::LogNotWritten:
      return Renewal::FilmProblem;
  }
  if (updated) shop.currentMember = updated->after;
  shop.currentFilm = renewed;
  return Renewal::Done;
}

void ShowRenewalProblem(store::Shop& shop, Renewal result) {
  switch (result) {
    case Renewal::Done:
      break;
    case Renewal::UpdatedByClient:
      shop.ui.Message("Updated by client", ui::kProblem);
      break;
    case Renewal::FilmMissing:
      shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
      break;
    case Renewal::FilmProblem:
      shop.ui.Message("Film.dat", ui::kProblem);
      break;
    case Renewal::MemberMissing:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      break;
    case Renewal::MemberProblem:
      shop.ui.Message("Member.dat", ui::kProblem);
      break;
  }
}

// The day chosen from today and the 27 days after it; nothing on Cancel.
std::optional<int> AskNewDay(store::Shop& shop, std::string_view currentDue) {
  const ui::LocalTime now = shop.clock.Now();
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(store::kReservationDays));
  for (int day = 0; day < store::kReservationDays; ++day)
    lines.push_back(store::DayChoiceText(store::DateAfterDays(now, day)));
  const std::string caption =
      ui::Format("Due back: %s, Select new return date:", ShownDate(currentDue).c_str());
  auto chosen = shop.ui.Select(caption, lines, 0);
  if (!chosen || *chosen < 0 || *chosen >= store::kReservationDays) return std::nullopt;
  return chosen;
}

// The renewal price as typed and as an amount; nothing on Cancel. Anything that is not an
// amount of 0 or more is refused with "Invalid amount" and asked again.
std::optional<std::pair<std::string, store::Money>> AskRenewalPrice(store::Shop& shop) {
  for (;;) {
    auto typed = shop.ui.Prompt("Enter the renewal price:", "");
    if (!typed) return std::nullopt;
    if (auto price = ReadRenewalPrice(*typed)) return std::pair{*typed, *price};
    shop.ui.Message("Invalid amount", ui::kProblem);
  }
}

}  // namespace

std::optional<store::Money> ReadRenewalPrice(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t i = 0, digits = 0, points = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9')
      ++digits;
    else if (text[i] == '.' && points == 0)
      ++points;
    else
      return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  const auto amount = static_cast<store::Money>(value);
  if (!std::isfinite(amount) || value < 0) return std::nullopt;
  return amount;
}

void ExtendLoan(store::Shop& shop) {
  auto entry = shop.ui.Prompt("Film number / title", "");
  if (!entry) return;
  const store::ItemNumber number =
      catalogue::FindFilm(shop, catalogue::RequestFromEntry(*entry), false);
  if (number == 0) return;
  const store::FilmRecord item = shop.currentFilm;
  if (item.onLoanTo == 0) {
    shop.ui.Message("Item is not on loan", ui::kProblem);
    return;
  }
  const store::MemberNumber holder = item.onLoanTo;
  auto day = AskNewDay(shop, item.dueBack.View());
  if (!day) return;
  const std::string due = DueStampAfter(*day, shop.clock.Now());

  const Renewal result = Renew(shop, number, holder, due);
  if (result != Renewal::Done) {
    ShowRenewalProblem(shop, result);
    return;
  }

  // A cancelled price keeps the new date; nothing is paid or logged.
  auto price = AskRenewalPrice(shop);
  if (!price) return;
  bool logged, journaled;
  {
    DataLock lock(shop.dataMutex);
    // The takings are journaled so a crash cannot lose them; the log entry follows on its own,
    // as the payment stands even when the log cannot be written.
    store::ConfigRecord figures = shop.config;
    figures.takingsToday += price->second;
    store::Commit commit(shop);
    commit.Figures(figures);
    const store::CommitResult result = commit.Apply(lock);
    journaled = result == store::CommitResult::Committed;
    // Not journaled, the payment still counts; it reaches kv.cfg with the next save.
    if (result == store::CommitResult::NotWritten || result == store::CommitResult::LogNotWritten)
      shop.config.takingsToday += price->second;
    const std::string text =
        store::LogHead(shop.clock.Now()) +
        ui::Format("  Film renewed: %lld", static_cast<long long>(number)) +
        ui::Format("\r\nDue: %s, Paid: %s\r\n", DatePart(due).c_str(), price->first.c_str());
    logged = store::AppendLog(lock, shop, text);
  }
  if (!journaled) shop.ui.Message("KV.CFG", ui::kProblem);
  if (!logged) shop.ui.Message("Unable to open bun4.dat", ui::kProblem);
  shop.ui.Message(ShownDate(due), "New return date");
}

}  // namespace kv::counter
