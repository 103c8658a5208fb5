/*
 * Turns the failures of UpdateStoredMember into messages for the clerk, an absent member file as a
 * fatal error and the others as problems.
 */
#include "members/stored_member.h"

#include "store/file_names.h"
#include "ui/captions.h"
#include "ui/fields.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::members {

void ShowStoredUpdateProblem(store::Shop& shop, StoredUpdate result) {
  switch (result) {
    case StoredUpdate::Gone:
      shop.ui.Message("Member does not exist", ui::kProblem);
      break;
    case StoredUpdate::NotPresent:
      shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
      break;
    case StoredUpdate::ReadFailed:
      shop.ui.Message("Not able to read member.dat", ui::kProblem);
      break;
    case StoredUpdate::WriteFailed:
      shop.ui.Message("Member.dat", ui::kProblem);
      break;
    // Named instead of a default label, so compiler warnings can point out a StoredUpdate value
    // not handled here.
    case StoredUpdate::Updated:
    case StoredUpdate::Refused:
      break;
  }
}

}  // namespace kv::members
