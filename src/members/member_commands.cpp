/*
 * Ties the command ids of the members subsystem to the functions that carry them out. Each handler
 * is called with the shop alone and asks for whatever else it needs, so no state is kept here.
 */
#include "members/member_commands.h"

#include "members/card_expiry_list.h"
#include "members/member_accounts.h"
#include "members/member_display.h"
#include "members/member_letters.h"
#include "members/member_list_kinds.h"
#include "members/member_lists.h"
#include "members/member_maintenance.h"
#include "members/member_photo.h"
#include "members/member_removal.h"
#include "members/member_search.h"
#include "members/photo_card.h"

namespace kv::members {

void RegisterMemberCommands(commands::CommandTable& t) {
  using namespace cmd;
  // Two ids share one handler, here and for AmendMember below, so a change to either function
  // affects both of its commands.
  t.Register(kAddMember, AddMember);
  t.Register(kNewMember, AddMember);
  t.Register(kAmendMember, AmendMember);
  t.Register(kAmendMemberButton, AmendMember);
  t.Register(kAmendCurrentMember, AmendCurrentMember);
  // Does nothing while the shop has no current member.
  t.Register(kShowCurrentMember, ShowMember);
  t.Register(kFindMember, FindMemberCommand);
  // The lambda calls with the shop alone and drops whatever the function returns; MembersByAddress
  // is wrapped in the same way.
  t.Register(kFindByTelephone, [](store::Shop& shop) { FindByTelephone(shop); });
  t.Register(kInvestigate, Investigate);
  t.Register(kMembersByAddress, [](store::Shop& shop) { MembersByAddress(shop); });

  t.Register(kMemberListFrom, ListMembersFrom);
  t.Register(kMemberListAlphabetically, ListMembersAlphabetically);
  t.Register(kMembersOweMoney, ListMembersOweMoney);
  t.Register(kMembersActive, ListMembersActive);
  t.Register(kMembersNotCategory1, ListMembersNotCategory1);
  t.Register(kTransactionData, TransactionData);
  t.Register(kPrintMembersFrom, PrintMembersFrom);
  t.Register(kPrintMembersAlphabetically, PrintMembersAlphabetically);
  t.Register(kPrintMembersActive, PrintMembersActive);
  t.Register(kPrintMembersOweMoney, PrintMembersOweMoney);
  t.Register(kPrintMembersNotCategory1, PrintMembersNotCategory1);
  t.Register(kPrintMembersNotRentedSince, PrintMembersNotRentedSince);
  // The function that asks for the expiry format first; PrintCardExpiry needs a format and so
  // cannot be a handler itself.
  t.Register(kCreditCardExpired, CreditCardExpired);
  t.Register(kMemberDetails, MemberDetails);
  t.Register(kRentedBySpecificMember, RentedBySpecificMember);
  t.Register(kMembershipForm, MembershipForm);
  t.Register(kMailmerge, Mailmerge);
  // Ending and repairing accounts.
  t.Register(kDeleteMember, DeleteMember);
  t.Register(kPruneMembership, PruneMembers);
  t.Register(kLostCard, LostCard);
  t.Register(kAmendCredit, AmendCredit);
  // Asks for confirmation before it touches the file, so registering it directly does not start
  // the purge unasked.
  t.Register(kPurgeCreditCardExpiry, PurgeCardExpiry);

  // Photographs and the photo ID card.
  t.Register(kAddOrUpdatePhoto, AddMemberPhoto);
  t.Register(kPhotoIdCardConfiguration, PhotoCardSetup);
  t.Register(kPhotoIdCard, PrintPhotoCard);
}

}  // namespace kv::members
