// The read-only member displays: MEMBER (with "Next") and the texts they share with the
// search displays.
#pragma once

#include <string>
#include <string_view>

#include "store/shop.h"
#include "ui/form.h"

namespace kv::members {

// The MEMBER display of the current member (nothing while there is none). "Next" moves on to the
// following member number, reading it into the current member; after the last one the display
// closes.
void ShowMember(store::Shop& shop);

// Reads the member by number into the current member and shows it; nothing when it is not on
// file ("Data file: member.dat, not present." when the file cannot be read).
void ShowMemberNumber(store::Shop& shop, store::MemberNumber number);
// The MEMBER display's form for a member (exposed for tests and previews).
ui::Form MemberDisplayForm(const store::Shop& shop, const store::MemberRecord& member);

// --- texts shared by the displays -------------------------------------------------------
// "Last used" / "Last returned": "NEW" and empty as stored; else as the film displays show a
// stamp (store::StampDisplayText).
std::string StampText(std::string_view stamp);
// A bare "DD/MM/YYYY" date in readable form, as stored when it cannot be read.
std::string DateText(std::string_view date);
// Ten item numbers joined by commas.
std::string TenNumbers(const store::I64 (&numbers)[store::kHistoryItems]);
// Title, first name and last name, each followed by one blank but the last.
std::string FullName(const store::MemberRecord& member);

// A read-only one-line field.
void SetText(ui::Form& form, std::string_view id, std::string text);
// "number", "name", "road", "town", "state" and "postCode" of a member display.
void FillNameAndAddress(ui::Form& form, const store::MemberRecord& member);

}  // namespace kv::members
