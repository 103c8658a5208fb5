// Finding members: by number, by name patterns, by any part of a telephone number, and the
// Investigate display of members who look like the same person.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "store/shop.h"
#include "ui/ui.h"

namespace kv::members {

// The start of the last name and of the first name, upper case; "?" matches any character.
struct NameRequest {
  std::string last;   // at most 29 characters
  std::string first;  // at most 7; empty matches every first name
};

// A member number, a name request, or nothing (FindMember then asks for the name).
using MemberRequest = std::variant<std::monostate, store::MemberNumber, NameRequest>;

// The look-up behind every member command. On success the chosen record is the current member
// and its number is returned; 0 when nothing was chosen. With `display` the MEMBER display
// follows a find by number or a choice from the list.
store::MemberNumber FindMember(store::Shop& shop, const MemberRequest& request, bool display);

// Reads the two-entry prompt's answer: the main entry is a number when its leading digits read
// as 1 or more (for "&Find", 1 to 100000000000000000), else a name request.
MemberRequest ReadMemberEntry(const ui::NameAnswer& answer, bool findRange = false);

// Asks with the two-entry prompt, then FindMember without the display. For the member
// commands that start by asking for the member ("Amend member", "Investigate", ...).
store::MemberNumber AskMember(store::Shop& shop, std::string_view caption,
                              std::string_view groupLabel = "Number / name");

// "&Find" (F4): asks "Find member" and shows what is found. Returns the member chosen, or 0.
store::MemberNumber FindMemberCommand(store::Shop& shop);

// "Find by telephone" (Ctrl+E): the member chosen with Yes, shown on the MEMBER display.
void FindByTelephone(store::Shop& shop);
// The same with or without the display; returns the number of the member chosen with Yes (0
// otherwise; Cancel at a match leaves that member current but returns 0). For "Rent by
// telephone".
store::MemberNumber FindByTelephone(store::Shop& shop, bool display);
// The search for an entry already asked for (Ctrl+E and Ctrl+H ask in the shell).
store::MemberNumber FindByTelephone(store::Shop& shop, std::string_view entry, bool display);

// "Investigate": asks for a member and shows the "Investigate member" display.
void Investigate(store::Shop& shop);

}  // namespace kv::members
