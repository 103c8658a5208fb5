// The overdue letters: the standard reminder (1) and the final notice (2), each one page
// listing the member's overdue items under the letterhead.
#pragma once

#include <string>
#include <vector>

#include "lists/letter_page.h"
#include "store/shop.h"

namespace kv::counter {

enum class OverdueLetterKind { Reminder = 1, FinalNotice = 2 };

// What a letter prints, read beforehand so the page is drawn without the lock.
struct OverdueLetter {
  OverdueLetterKind kind = OverdueLetterKind::Reminder;
  lists::Letterhead head;
  store::MemberRecord member{};
  std::vector<std::string> itemLines;  // "%-6I64d %-35s rented at %c%c:%c%c on %s"
  ui::LocalTime today{};
};

// The overdue items of the member, film by film from film.dat; nothing when the film file
// cannot be opened.
std::optional<OverdueLetter> ReadOverdueLetter(store::Shop& shop, const store::MemberRecord& member,
                                               OverdueLetterKind kind);
void DrawOverdueLetter(ui::Canvas& canvas, const OverdueLetter& letter);

// "&Overdue letter 1" / "O&verdue letter 2": asks for the member, then prints.
void PrintOverdueLetter(store::Shop& shop, OverdueLetterKind kind);
// The letter for a member already found (the counter's print-outs for one member).
void PrintOverdueLetterFor(store::Shop& shop, const store::MemberRecord& member,
                           OverdueLetterKind kind);

// The print-outs for one member that the special-offers command group starts.
enum class MemberPrintout { OverdueLetter1, OverdueLetter2, MembershipForm, Details, Rented };
void PrintForMember(store::Shop& shop, MemberPrintout kind);

}  // namespace kv::counter
