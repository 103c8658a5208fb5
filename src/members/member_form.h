// The member form shared by "NEW MEMBER" and "Amend member": its fields, limits and defaults,
// and reading it back into a record.
#pragma once

#include <optional>
#include <string>

#include "store/shop.h"
#include "ui/form.h"

namespace kv::members {

enum class MemberFormMode { New, Amend };

// The form for a new member (with `number` proposed, "&Next" and the membership fee) or for
// amending `member` (its values, without either).
ui::Form MemberForm(const store::Shop& shop, const store::MemberRecord& member, MemberFormMode mode,
                    store::MemberNumber proposed = 0);

// The new-member form shown again after a refused entry: caption "Amend member", no "&Next",
// no fee field (the fee typed stays in force), the values typed kept.
void ReshowAsAmend(ui::Form& form);

// Copies the form's values into the personal fields of `member`; its loan and payment state
// stays as it is.
void ReadMemberForm(const ui::Form& form, store::MemberRecord& member);

// The membership fee typed; text that does not read as a number counts as 0.
float MembershipFee(const ui::Form& form);

// The entry checks shared by add and amend: the message of the first that fails.
std::optional<std::string> CheckMemberEntry(const store::MemberRecord& member);

}  // namespace kv::members
