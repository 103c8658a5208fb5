// The member lists of the Members and Print menus: by number, alphabetically (the work file
// m2.dat), by balance, activity, category and last rental year; and a member's current items.
// The overdue member lists are the counter's.
#pragma once

#include <string>

#include "lists/list_window.h"
#include "lists/work_file.h"
#include "store/shop.h"

namespace kv::members {

// Number, last name, "%s %s" of title and first name, road.
lists::ListRow MemberRow(const store::MemberRecord& member);
// M1: "%-16I64d%-5s%-6s %-20s %s T: %s".
std::string MemberLine(const store::MemberRecord& member);
void OpenMemberRow(store::Shop& shop, std::int64_t number);

// m2.dat from member.dat: number, last name, title and first name, road.
lists::WorkFileSource MemberWorkFile(const store::Shop& shop);

// Screen lists.
void ListMembersFrom(store::Shop& shop);
void ListMembersAlphabetically(store::Shop& shop);
void ListMembersOweMoney(store::Shop& shop);
void ListMembersActive(store::Shop& shop);
void ListMembersNotCategory1(store::Shop& shop);

// "Transaction data": asks for the member; "No items on loan" without an open transaction,
// else "Current items".
void TransactionData(store::Shop& shop);
// "Current items" of a member already read.
void ShowCurrentItems(store::Shop& shop, const store::MemberRecord& member);

// Printed lists.
void PrintMembersFrom(store::Shop& shop);
void PrintMembersAlphabetically(store::Shop& shop);
void PrintMembersActive(store::Shop& shop);
void PrintMembersOweMoney(store::Shop& shop);
void PrintMembersNotCategory1(store::Shop& shop);
void PrintMembersNotRentedSince(store::Shop& shop);

}  // namespace kv::members
