#pragma once

#include <cstddef>
#include <cstdint>

#include "store/film_record.h"

namespace kv::store {

// The items a member can hold at once: the slots of `onLoan` and of its times.
inline constexpr int kLoanSlots = 10;
// The returned items each line of the return history keeps (`lastItems`, `previousItems`).
inline constexpr int kHistoryItems = 10;

// One member account: a 1454-byte slot of member.dat.
struct MemberRecord {
  I64 number;  // -1 for a deleted slot
  FixedText<6> title;
  FixedText<8> firstName;
  FixedText<30> lastName;
  FixedText<30> road;
  FixedText<30> town;
  FixedText<30> state;
  FixedText<10> postCode;
  FixedText<20> telephone1;
  FixedText<20> telephone2;
  I32 category;
  FixedText<20> pin;
  FixedText<30> comment;
  FixedText<40> creditCard;
  FixedText<30> family1;
  FixedText<30> family2;
  FixedText<30> drivingLicence;
  FixedText<30> social;
  I32 totalRented;
  I32 rentalCredits;
  FixedText<32> comment2;
  FixedText<8> ccExpiry;
  FixedText<40> email;
  F32 discount;
  FixedText<12> dateOfBirth;
  FixedText<12> joinDate;
  TimeStamp lastUsed;
  TimeStamp lastReturned;
  I64 lastItems[kHistoryItems];
  TimeStamp lastItemsRented[kHistoryItems];
  TimeStamp lastItemsReturned[kHistoryItems];
  F32 balance;  // above 0 owed, below 0 credit
  F32 transactionTotal;
  I64 transactionOpen;
  I64 onLoan[kLoanSlots];
  I64 previousItems[kHistoryItems];
  TimeStamp onLoanRented[kLoanSlots];
  TimeStamp onLoanDue[kLoanSlots];
  I32 hasPhoto;
};

static_assert(sizeof(MemberRecord) == 1454 && alignof(MemberRecord) == 1);
static_assert(offsetof(MemberRecord, title) == 8);
static_assert(offsetof(MemberRecord, firstName) == 14);
static_assert(offsetof(MemberRecord, lastName) == 22);
static_assert(offsetof(MemberRecord, road) == 52);
static_assert(offsetof(MemberRecord, town) == 82);
static_assert(offsetof(MemberRecord, state) == 112);
static_assert(offsetof(MemberRecord, postCode) == 142);
static_assert(offsetof(MemberRecord, telephone1) == 152);
static_assert(offsetof(MemberRecord, telephone2) == 172);
static_assert(offsetof(MemberRecord, category) == 192);
static_assert(offsetof(MemberRecord, pin) == 196);
static_assert(offsetof(MemberRecord, comment) == 216);
static_assert(offsetof(MemberRecord, creditCard) == 246);
static_assert(offsetof(MemberRecord, family1) == 286);
static_assert(offsetof(MemberRecord, family2) == 316);
static_assert(offsetof(MemberRecord, drivingLicence) == 346);
static_assert(offsetof(MemberRecord, social) == 376);
static_assert(offsetof(MemberRecord, totalRented) == 406);
static_assert(offsetof(MemberRecord, rentalCredits) == 410);
static_assert(offsetof(MemberRecord, comment2) == 414);
static_assert(offsetof(MemberRecord, ccExpiry) == 446);
static_assert(offsetof(MemberRecord, email) == 454);
static_assert(offsetof(MemberRecord, discount) == 494);
static_assert(offsetof(MemberRecord, dateOfBirth) == 498);
static_assert(offsetof(MemberRecord, joinDate) == 510);
static_assert(offsetof(MemberRecord, lastUsed) == 522);
static_assert(offsetof(MemberRecord, lastReturned) == 538);
static_assert(offsetof(MemberRecord, lastItems) == 554);
static_assert(offsetof(MemberRecord, lastItemsRented) == 634);
static_assert(offsetof(MemberRecord, lastItemsReturned) == 794);
static_assert(offsetof(MemberRecord, balance) == 954);
static_assert(offsetof(MemberRecord, transactionTotal) == 958);
static_assert(offsetof(MemberRecord, transactionOpen) == 962);
static_assert(offsetof(MemberRecord, onLoan) == 970);
static_assert(offsetof(MemberRecord, previousItems) == 1050);
static_assert(offsetof(MemberRecord, onLoanRented) == 1130);
static_assert(offsetof(MemberRecord, onLoanDue) == 1290);
static_assert(offsetof(MemberRecord, hasPhoto) == 1450);

// The part of the record exchanged with client terminals: up to the low byte of `hasPhoto`.
inline constexpr std::size_t kClientMemberBytes = 1451;

// A new member: zeros, `lastUsed` "NEW", category 1.
MemberRecord NewMemberRecord();
// A deleted slot: number -1, no last name.
MemberRecord DeletedMemberRecord();

// Moves a returned item into the twenty-entry return history.
void PushReturnHistory(MemberRecord& member, ItemNumber item, std::string_view rented,
                       std::string_view returned);

}  // namespace kv::store
