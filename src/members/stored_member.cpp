#include "members/stored_member.h"

#include "members/member_texts.h"

namespace kv::members {

void ShowStoredUpdateProblem(store::Shop& shop, StoredUpdate result) {
  switch (result) {
    case StoredUpdate::Gone:
      shop.ui.Message("Member does not exist", kProblem);
      break;
    case StoredUpdate::NotPresent:
      shop.ui.Message(kMemberNotPresent, kFatal);
      break;
    case StoredUpdate::ReadFailed:
      shop.ui.Message("Not able to read member.dat", kProblem);
      break;
    case StoredUpdate::WriteFailed:
      shop.ui.Message("Member.dat", kProblem);
      break;
    case StoredUpdate::Updated:
    case StoredUpdate::Refused:
      break;
  }
}

}  // namespace kv::members
