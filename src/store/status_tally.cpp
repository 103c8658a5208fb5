/*
 * Adds raw record bytes to running figures, copying each needed field out with memcpy at its
 * offset, so the bytes may lie at any alignment.
 */
#include "store/status_tally.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/film_record.h"
#include "store/member_record.h"

namespace kv::store {

void StatusTally::AddFilm(const char* film) {
  std::int64_t number, onLoanTo;
  std::memcpy(&number, film + offsetof(FilmRecord, number), sizeof number);
  std::memcpy(&onLoanTo, film + offsetof(FilmRecord, onLoanTo), sizeof onLoanTo);
  // An onLoanTo of 0 means the item is not on loan.
  if (number <= 0 || onLoanTo == 0) return;
  ++activeFilms;
  std::memcpy(&dueBack.emplace_back(), film + offsetof(FilmRecord, dueBack), sizeof(TimeStamp));
}

void StatusTally::AddMember(const char* member) {
  std::int64_t number, open;
  float balance;
  std::memcpy(&number, member + offsetof(MemberRecord, number), sizeof number);
  if (number <= 0) return;
  std::memcpy(&open, member + offsetof(MemberRecord, transactionOpen), sizeof open);
  std::memcpy(&balance, member + offsetof(MemberRecord, balance), sizeof balance);
  if (open != 0) ++activeMembers;
  // Balances of -2.50 and 4.00 leave totalCredit at -2.50 and totalOwed at 4.00; they are never
  // netted.
  if (balance < 0) totalCredit += balance;
  if (balance > 0) totalOwed += balance;
}

// Assigns instead of adding, so earlier member figures are replaced and the film figures stay.
void StatusTally::TakeMemberFigures(const StatusTally& members) {
  activeMembers = members.activeMembers;
  totalOwed = members.totalOwed;
  totalCredit = members.totalCredit;
}

}  // namespace kv::store
