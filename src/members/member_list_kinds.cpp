/*
 * Shows and prints lists of members by pairing a test on the record with a function that formats
 * it, and handing both to the shared list runners. The alphabetical lists take another path: a
 * sorted work file is built first and the list then reads it, so the build has to succeed before
 * the list starts. The loans of one member have a list class of their own, which looks up the
 * films under the data lock.
 */
#include "members/member_list_kinds.h"

#include <cstring>

#include "catalogue/film_display.h"
#include "lists/index_list.h"
#include "lists/list_text.h"
#include "lists/printed_list.h"
#include "members/member_display.h"
#include "members/member_search.h"
#include "store/dates.h"
#include "ui/captions.h"
#include "ui/typed_numbers.h"

namespace kv::members {

namespace {

using lists::Line;
using lists::ListRow;
using store::MemberRecord;

// The order matches MemberRow and the row built in ListMembersAlphabetically; a column moved in
// one has to move in the others.
const ListRow kMemberHeadings = {"Number", "Last name", "Title and first name", "Road"};

std::string TitleAndFirst(const MemberRecord& m) {
  return m.title.Str() + " " + m.firstName.Str();
}

template <typename Select, typename MakeRow>
void MemberList(store::Shop& shop, std::string title, std::int64_t start, Select select,
                MakeRow row) {
  lists::RunSelectedList<MemberRecord>(shop, std::move(title), start, select, row, OpenMemberRow,
                                       kMemberHeadings);
}

template <typename Select, typename MakeLine>
void MemberPrint(store::Shop& shop, std::string title, const lists::PrintRange& range,
                 Select select, MakeLine line) {
  lists::PrintSelected<MemberRecord>(shop, std::move(title), range, select, line);
}

std::optional<lists::PrintRange> MemberRange(store::Shop& shop) {
  return lists::AskIndexRange<MemberRecord>(shop);
}

// "Current items": the transaction's heading, a heading row and one row per item on loan.
class CurrentItems : public lists::ListKind {
 public:
  // Keeps a copy of the member, so the window does not depend on the caller's record and shows the
  // loans as they stood in it.
  explicit CurrentItems(const MemberRecord& member) : member_(member) {}
  // Returns false only when the film file cannot be opened. Everything goes on one page, so done_
  // turns a repeated call into a success that adds nothing.
  bool FillPage(store::Shop& shop, lists::ListGrid& grid) override {
    if (done_) return true;
    done_ = true;
    bool present = true;
    {
      // The block ends the lock before the message below, so the data is not held while the clerk
      // reads it.
      store::DataLock lock(shop.dataMutex);
      grid.Add({"", Line("Transaction number: %d", static_cast<int>(shop.config.transactionNumber)),
                Line("Member: %lld", static_cast<long long>(member_.number.Get())),
                Line("Charge: %.2f", static_cast<double>(member_.transactionTotal.Get()))});
      grid.Add({"Film", "Title", "Rented", "Return"});
      auto reader = store::FilmSlotReader::Open(lock, shop);
      present = reader.has_value();
      store::FilmRecord film;
      // Walks the ten loan slots. A zero is an empty slot and is skipped rather than ending the
      // walk, so 501, 0, 502 gives two film rows.
      for (int i = 0; present && i < 10 && !grid.Full(); ++i) {
        const std::int64_t number = member_.onLoan[i].Get();
        if (number == 0) continue;
        // An item no longer on file ends the display there.
        const auto slot = store::FindFilmSlot(lock, shop, number);
        if (!slot || !reader->Read(*slot, film)) break;
        const std::string_view rented = film.lastRental.View();
        // A stamp that ReadableDate cannot turn into a date is shown by its stored date part
        // instead, so the row still appears.
        const auto readable = store::ReadableDate(rented);
        grid.Add(
            {std::to_string(film.number.Get()), film.title.Str(),
             lists::StampTime(rented) + " " + (readable ? *readable : lists::StampDate(rented)),
             lists::ReadableOrStored(film.dueBack.View())});
      }
    }
    if (!present) shop.ui.Message(lists::NotPresentText(store::kFilmFile), ui::kFatalError);
    return present;
  }
  bool OpensRows() const override { return true; }
  bool SinglePage() const override { return true; }
  void OpenRow(store::Shop& shop, const ListRow& row) override {
    // Film numbers are in column 1 from the third row on; the heading rows read as 0.
    if (const std::int64_t n = lists::RowNumber(row)) catalogue::ShowFilmNumber(shop, n);
  }

 private:
  MemberRecord member_;
  bool done_ = false;
};

}  // namespace

ListRow MemberRow(const MemberRecord& m) {
  return {std::to_string(m.number.Get()), m.lastName.Str(), TitleAndFirst(m), m.road.Str()};
}

// The widths pad but do not cut. "Mr" is filled out to five places, while a title of five letters
// runs straight into the first name, and a last name over 20 characters pushes the road to the
// right.
std::string MemberLine(const MemberRecord& m) {
  return Line("%-16lld%-5s%-6s %-20s %s T: %s", static_cast<long long>(m.number.Get()),
              m.title.Str().c_str(), m.firstName.Str().c_str(), m.lastName.Str().c_str(),
              m.road.Str().c_str(), m.telephone1.Str().c_str());
}

void OpenMemberRow(store::Shop& shop, std::int64_t number) {
  ShowMemberNumber(shop, number);
}

lists::WorkFileSource MemberWorkFile(const store::Shop& shop) {
  return {store::kMemberFile, sizeof(MemberRecord), &shop.members, lists::kMemberWorkFile,
          [](const char* bytes) {
            MemberRecord m;
            // Copied into a real record because a char pointer promises no alignment for
            // MemberRecord; the buffer must hold at least sizeof(MemberRecord) bytes.
            std::memcpy(&m, bytes, sizeof m);
            store::SortedListRecord r{};
            r.number = m.number.Get();
            r.name = m.lastName.View();
            r.second = TitleAndFirst(m);
            r.third = m.road.View();
            return r;
          }};
}

void ListMembersFrom(store::Shop& shop) {
  const auto start = lists::AskStartNumber(shop);
  if (!start) return;
  MemberList(
      shop, "Member list", *start, [](const MemberRecord&) { return true; }, MemberRow);
}

void ListMembersAlphabetically(store::Shop& shop) {
  const auto range = lists::AskCharacterRange(shop);
  if (!range || !lists::BuildWorkFile(shop, MemberWorkFile(shop), *range)) return;
  lists::WorkFileList list(
      lists::kMemberWorkFile,
      [](const store::SortedListRecord& r) {
        return ListRow{std::to_string(r.number.Get()), r.name.Str(), r.second.Str(), r.third.Str()};
      },
      OpenMemberRow);
  list.headings = kMemberHeadings;
  lists::RunList(shop, list, "Alphabetical member list");
}

// Selects any balance that is not zero, whatever its sign.
void ListMembersOweMoney(store::Shop& shop) {
  const auto start = lists::AskStartNumber(shop);
  if (!start) return;
  MemberList(
      shop, "Members with non zero credit", *start,
      [](const MemberRecord& m) { return m.balance.Get() != 0; },
      [](const MemberRecord& m) {
        ListRow row = MemberRow(m);
        // The balance goes in front of the last name because the headings have no column for it:
        // 3.5 and "Smith" read "3.50, Smith".
        row[1] = Line("%.2f, ", static_cast<double>(m.balance.Get())) + row[1];
        return row;
      });
}

// Starts at 1 without asking, so the list is not limited by a start number.
void ListMembersActive(store::Shop& shop) {
  MemberList(
      shop, "Member list active", 1, [](const MemberRecord& m) { return m.transactionOpen != 0; },
      MemberRow);
}

void ListMembersNotCategory1(store::Shop& shop) {
  const auto start = lists::AskStartNumber(shop);
  if (!start) return;
  MemberList(
      shop, "Member list not category 1", *start,
      [](const MemberRecord& m) { return m.category.Get() != 1; },
      [](const MemberRecord& m) {
        ListRow row = MemberRow(m);
        row[1] = Line("%d, ", static_cast<int>(m.category.Get())) + row[1];
        return row;
      });
}

void TransactionData(store::Shop& shop) {
  // AskMember leaves its choice in shop.currentMember, which is read below; 0 means that no member
  // was chosen.
  if (AskMember(shop, "Transaction data") == 0) return;
  MemberRecord member;
  {
    store::DataLock lock(shop.dataMutex);
    member = shop.currentMember;
  }
  if (member.transactionOpen == 0) {
    shop.ui.Message("No items on loan", ui::kProblem);
    return;
  }
  ShowCurrentItems(shop, member);
}

void ShowCurrentItems(store::Shop& shop, const MemberRecord& member) {
  CurrentItems list(member);
  lists::ListGrid grid;
  grid.title = "Current items";
  // The first page is filled before the window opens, so a film file that cannot be opened gives
  // the message and no empty window.
  if (!list.FillPage(shop, grid)) return;
  lists::ShowList(shop, list, grid);
}

void PrintMembersFrom(store::Shop& shop) {
  const auto range = MemberRange(shop);
  if (!range) return;
  MemberPrint(
      shop, "Numeric member list: ", *range, [](const MemberRecord&) { return true; }, MemberLine);
}

void PrintMembersAlphabetically(store::Shop& shop) {
  const auto range = lists::AskCharacterRange(shop);
  if (!range || !lists::BuildWorkFile(shop, MemberWorkFile(shop), *range)) return;
  lists::WorkFilePrint list(
      lists::kMemberWorkFile, "Alphabetical member list: ", [](const store::SortedListRecord& r) {
        // MemberWorkFile puts no telephone number in the sorted record, so this line cannot be the
        // one MemberLine makes.
        return Line("%-16lld  %-30s %-6s %-6s", static_cast<long long>(r.number.Get()),
                    r.name.Str().c_str(), r.second.Str().c_str(), r.third.Str().c_str());
      });
  lists::PrintList(shop, list);
}

void PrintMembersActive(store::Shop& shop) {
  const auto range = MemberRange(shop);
  if (!range) return;
  MemberPrint(
      shop, "Active member list: ", *range,
      [](const MemberRecord& m) { return m.transactionOpen != 0; }, MemberLine);
}

void PrintMembersOweMoney(store::Shop& shop) {
  const auto range = MemberRange(shop);
  if (!range) return;
  MemberPrint(
      shop, "Debit / credit member list: ", *range,
      [](const MemberRecord& m) { return m.balance.Get() != 0; },
      [](const MemberRecord& m) {
        return Line("%-16lld %s %s %s, %s, T: %s, %.2f", static_cast<long long>(m.number.Get()),
                    m.title.Str().c_str(), m.firstName.Str().c_str(), m.lastName.Str().c_str(),
                    m.road.Str().c_str(), m.telephone1.Str().c_str(),
                    static_cast<double>(m.balance.Get()));
      });
}

void PrintMembersNotCategory1(store::Shop& shop) {
  const auto range = MemberRange(shop);
  if (!range) return;
  MemberPrint(
      shop, "Non default category member list: ", *range,
      [](const MemberRecord& m) { return m.category.Get() != 1; }, MemberLine);
}

void PrintMembersNotRentedSince(store::Shop& shop) {
  const auto range = MemberRange(shop);
  if (!range) return;
  const auto entry = shop.ui.Prompt("Enter the year (YYYY):", "2000");
  if (!entry) return;
  const auto year = ui::ReadWholeNumber(*entry);
  // Years from 1 to the current one are accepted; anything else ends the command with no message.
  if (!year || *year < 1 || *year > shop.clock.Now().year) return;
  MemberPrint(
      shop, "Useage gap member list: ", *range,
      [year = *year](const MemberRecord& m) {
        const std::string_view used = m.lastUsed.View();
        // The length test runs first, so StampYear is not given a text under 13 characters;
        // members with such a short stamp are selected. The chosen year itself counts: for 2000, a
        // last use in 1998 or 2000 is listed and one in 2001 is not.
        return used.size() < 13 || lists::StampYear(used) <= year;
      },
      MemberLine);
}

}  // namespace kv::members
