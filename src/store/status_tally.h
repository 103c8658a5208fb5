// What the status figures count over film.dat and member.dat, gathered by whichever scan reads
// the records anyway: Opendata's index build at start, the status report's own scan later.
#pragma once

#include <vector>

#include "store/time_stamp.h"

namespace kv::store {

struct StatusTally {
  long long activeFilms = 0;       // items on loan
  std::vector<TimeStamp> dueBack;  // the due times of the items on loan
  long long activeMembers = 0;     // members with an open transaction
  double totalOwed = 0;            // sum of the positive balances
  double totalCredit = 0;          // sum of the negative balances (a negative amount)

  // The bytes of one film.dat or member.dat record, deleted ones included (they count for
  // nothing). Most items are on the shelf: only the fields counted are looked at.
  void AddFilm(const char* filmRecord);
  void AddMember(const char* memberRecord);
  // The member figures of a tally kept over member.dat alone (read beside film.dat).
  void TakeMemberFigures(const StatusTally& members);
};

}  // namespace kv::store
