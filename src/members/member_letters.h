// Letters and sheets for members: the member details sheet, what a member rented before, the
// blank membership application form and the mailmerge letter over a range of members.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lists/letter_page.h"
#include "store/shop.h"

namespace kv::members {

// Pieces shared by the letters.
// "%s %s %s" of title, first and last name on `line`, then each non-empty address line; the
// line of the last text drawn.
int DrawAddressBlock(lists::LetterPage& page, int line, const store::MemberRecord& member);
// "Yours sincerely," on `line`, six lines down "-------------------", then "Manager".
void DrawSignature(lists::LetterPage& page, int line);
// "MMM d yyyy".
std::string ShortDate(const ui::LocalTime& day);

// The details sheet's lines from line 4 on (number, name, address, telephone, the filled-in
// fields, and always "Rented:", "Category:" and "Owed:").
void DrawMemberDetails(ui::Canvas& canvas, const store::MemberRecord& member);
// The sheet's head and "Previously rented:" with one "%-16I64d, %s" line per film found.
void DrawRentedList(ui::Canvas& canvas, const store::MemberRecord& member,
                    const std::vector<std::string>& filmLines);
void DrawMembershipForm(ui::Canvas& canvas, const lists::Letterhead& head);

struct MailmergeLetter {
  std::array<std::string, 6> heading;
  store::MemberRecord member{};
  std::string body;
  ui::LocalTime today{};
};
void DrawMailmergeLetter(ui::Canvas& canvas, const MailmergeLetter& letter);

// Commands.
void MemberDetails(store::Shop& shop);
void RentedBySpecificMember(store::Shop& shop);
void MembershipForm(store::Shop& shop);
void Mailmerge(store::Shop& shop);
// The one-member print-outs for a member already found.
void PrintMemberDetails(store::Shop& shop, const store::MemberRecord& member);
void PrintRentedList(store::Shop& shop, const store::MemberRecord& member);

enum class MailmergeSelection { All, OweMoney, NotRentedThisYear };
// Whether a member gets the letter.
bool MailmergeSelects(const store::MemberRecord& member, MailmergeSelection selection,
                      int currentYear);
// Prints the letter to the members of the range: one document per member.
void PrintMailmerge(store::Shop& shop, std::int64_t first, std::int64_t last,
                    MailmergeSelection selection, const std::string& body);

}  // namespace kv::members
