// Where the money of a counter transaction goes: into today's takings, onto the member's debt,
// against the member's credit, or written off. Four points: the arrears settlement before a
// rental, the credit settlement at its commit, "Amend / Owe total" on the rental form, and the
// debt allocation after a return.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "counter/rental_state.h"
#include "store/shop.h"
#include "ui/form.h"

namespace kv::counter {

// --- rental ----------------------------------------------------------------------------------

// The "Arrears" form for the current member, whose balance is above 0. The settlement is written
// with the member at once (with its takings), so it stands if the rental is abandoned later.
// False when the rental must stop (Cancel, an amount out of range, "Update by client").
[[nodiscard]] bool SettleArrears(store::Shop& shop, RentalTransaction& t);

// The commit of a rental whose total was not amended, for a member with credit and a total T
// not 0; `t.takings` already holds T. Changes the current member's balance, the takings of the
// rental and the tender amount in memory only. False when the rental must be abandoned.
[[nodiscard]] bool SettleCredit(store::Shop& shop, RentalTransaction& t, Money total);

enum class Amendment {
  Unchanged,      // the rental form stays open, nothing changed
  Amended,        // the form ends with the amended finish code
  CloseAsCancel,  // no item added: the form closes as Cancel does
};
// "Amend / Owe total" with the rental's running total R read from the form's "Total". Changes
// the current member's balance and the rental's figures in memory only.
Amendment AmendTotal(store::Shop& shop, RentalTransaction& t, Money runningTotal);

// The amount form "SALE8BOX": a "Sub total" entry and the taxes and total that follow it. The
// amount is the "Total" as typed, with the three other texts; nothing on Cancel.
struct AmountEntry {
  std::string total;
  PartTexts parts;
};
enum class AmountKind { Paid, Owed };
std::optional<AmountEntry> AskAmount(store::Shop& shop, AmountKind kind);

// --- return ----------------------------------------------------------------------------------

// An item returned late, with its overdue charge.
struct LateItem {
  store::ItemNumber number = 0;
  std::string title;
  Money charge = 0;
};

// An item back after its due time, with its overdue charge; nothing when it is on time.
std::optional<LateItem> LateCharge(const store::ConfigRecord& config, const store::FilmRecord& item,
                                   const ui::LocalTime& now);

// The figures of a return's debt allocation, as logged.
struct ReturnAllocation {
  Money arrears = 0;   // the member's balance when the allocation began
  Money overdue = 0;   // the overdue charges (as amended)
  Money cashPaid = 0;  // cash taken
  Money owed = 0;      // left owing
  bool logged = false;
};

// The clerk's settlement of a return's money, nothing written yet: a warning sound, the
// "Arrears / overdue" form and its choices. Changes `member`'s balance; `takings` is the cash
// taken into today's takings.
struct ReturnSettlement {
  ReturnAllocation allocation;
  double takings = 0;
};
ReturnSettlement SettleReturnDebt(store::Shop& shop, store::MemberRecord& member,
                                  const std::vector<LateItem>& lateItems, Money overdueTotal);

// After a return whose overdue total is not 0 or whose member owes money: SettleReturnDebt on
// `member` (the returning member as on file), then its balance committed with today's takings
// and the "Overdue return / arrears" entry, and kv.cfg saved (LogAllocation); `logged` is false
// when that failed (the message is shown).
ReturnAllocation AllocateReturnDebt(store::Shop& shop, store::MemberRecord& member,
                                    const std::vector<LateItem>& lateItems, Money overdueTotal);

// The member's balance moved from `balanceBefore` to `member.balance`, `takings` added to today's
// takings and the "Overdue return / arrears" entry with the operator line, as one commit, and
// kv.cfg saved; the shop's current member becomes the record written. False (nothing changed,
// the message shown) when the member or the log could not be written.
bool LogAllocation(store::Shop& shop, const store::MemberRecord& member, float balanceBefore,
                   const ReturnAllocation& allocation, double takings);

}  // namespace kv::counter
