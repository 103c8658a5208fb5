/*
 * Prints a reminder or a final notice to a member with overdue items. The work is split in two:
 * ReadOverdueLetter gathers everything the letter needs into an OverdueLetter, and
 * DrawOverdueLetter lays that out without going back to the shop. The film records are thus read
 * in one holding of the data lock, and none is held by this code while drawing. PrintForMember is
 * the entry point by kind of printout and passes the other member printouts on to the members
 * code.
 */
#include "counter/overdue_letters.h"

#include "counter/pricing.h"
#include "lists/index_walk.h"
#include "lists/list_text.h"
#include "members/member_letters.h"
#include "members/member_search.h"
#include "printing/print_job.h"
#include "store/dates.h"
#include "ui/captions.h"

namespace kv::counter {

using lists::Line;

// Answers nothing only when the film file is not present, and the user has then already been told,
// so callers just stop.
std::optional<OverdueLetter> ReadOverdueLetter(store::Shop& shop, const store::MemberRecord& member,
                                               OverdueLetterKind kind) {
  OverdueLetter letter;
  letter.kind = kind;
  letter.member = member;
  letter.head = lists::LetterheadOf(shop);
  // The time is read once, so the overdue test and the date printed on the letter agree.
  letter.today = shop.clock.Now();
  // The outcome is carried out of the locked block so that the message is shown after the lock has
  // been released.
  bool present = true;
  {
    store::DataLock lock(shop.dataMutex);
    auto reader = store::FilmSlotReader::Open(lock, shop);
    present = reader.has_value();
    store::FilmRecord film;
    for (int i = 0; present && i < 10; ++i) {
      const std::int64_t number = member.onLoan[i].Get();
      // A return clears its slot in place, so an empty slot may lie between occupied ones and the
      // loop has to go on to the tenth.
      if (number == 0) continue;
      // An item no longer on file is left out.
      const auto slot = store::FindFilmSlot(lock, shop, number);
      if (!slot || !reader->Read(*slot, film)) continue;
      // Items on loan but not overdue are left out. The test reads shop.config, so it belongs
      // inside the lock.
      if (OverdueDays(shop.config, film.dueBack.View(), letter.today) == 0) continue;
      const std::string_view rented = member.onLoanRented[i].View();
      letter.itemLines.push_back(Line("%-6lld %-35s rented at %s on %s",
                                      static_cast<long long>(film.number.Get()),
                                      film.title.Str().c_str(), lists::StampTime(rented).c_str(),
                                      lists::StampDate(rented).c_str()));
    }
  }
  if (!present) {
    shop.ui.Message(lists::NotPresentText(store::kFilmFile), ui::kFatalError);
    return std::nullopt;
  }
  return letter;
}

void DrawOverdueLetter(ui::Canvas& canvas, const OverdueLetter& letter) {
  lists::LetterPage page(canvas, true);
  page.DrawLetterhead(letter.head);
  const bool final = letter.kind == OverdueLetterKind::FinalNotice;
  // From here on, line is a running position: the address block sets it, and each part moves it
  // on. The final notice takes two lines more for its heading, and everything below shifts with
  // it.
  int line = members::DrawAddressBlock(page, 7 + 8, letter.member);
  page.Text(line, members::ShortDate(letter.today), ui::Align::Right);
  line += 4;
  if (final) {
    page.Text(line, "                               FINAL NOTICE");
    line += 2;
  }
  page.Text(line, Line("Dear Sir / Madam,           Member number: %lld",
                       static_cast<long long>(letter.member.number.Get())));
  line += 2;
  page.Text(line, final ? "Despite our previous reminder(s) the following items rented on your card"
                        : "According to our records the following item(s) rented on your card are");
  page.Text(line + 1, final ? "are still overdue:" : "now overdue:");
  line += 3;
  for (const std::string& item : letter.itemLines) page.Text(line++, item);
  line += 1;
  if (final) {
    page.Text(line, "If not returned in 48 hours the item(s) must be reported to the police");
    // The increment also counts this second closing line, so the signature keeps the same distance
    // from the text in both kinds of letter.
    page.Text(++line, "as stolen. We may also start court proceedings to recover our costs.");
  } else {
    page.Text(line, "Please return at your earliest convenience. Thank you.");
  }
  members::DrawSignature(page, line + 2);
}

void PrintOverdueLetter(store::Shop& shop, OverdueLetterKind kind) {
  // 0 means that no member was chosen; otherwise the member is picked up from shop.currentMember.
  if (members::AskMember(shop, "Please enter the member") == 0) return;
  store::MemberRecord member;
  {
    store::DataLock lock(shop.dataMutex);
    // Copied under the lock, so the letter keeps to this member even if shop.currentMember changes
    // later.
    member = shop.currentMember;
  }
  PrintOverdueLetterFor(shop, member, kind);
}

void PrintOverdueLetterFor(store::Shop& shop, const store::MemberRecord& member,
                           OverdueLetterKind kind) {
  // Checked before any film record is read; a member without an open transaction gets a message
  // and no letter.
  if (member.transactionOpen == 0) {
    shop.ui.Message("No films on loan", ui::kProblem);
    return;
  }
  const auto letter = ReadOverdueLetter(shop, member, kind);
  if (!letter) return;
  // The letter is captured by reference and belongs to this function, so all pages have to be
  // drawn before the print call returns.
  printing::PagedPrintJob(
      shop, [&letter](ui::Canvas& canvas, int&) { DrawOverdueLetter(canvas, *letter); });
}

void PrintForMember(store::Shop& shop, MemberPrintout kind) {
  switch (kind) {
    case MemberPrintout::OverdueLetter1:
      PrintOverdueLetter(shop, OverdueLetterKind::Reminder);
      break;
    case MemberPrintout::OverdueLetter2:
      PrintOverdueLetter(shop, OverdueLetterKind::FinalNotice);
      break;
    case MemberPrintout::MembershipForm:
      members::MembershipForm(shop);
      break;
    case MemberPrintout::Details:
      members::MemberDetails(shop);
      break;
    case MemberPrintout::Rented:
      members::RentedBySpecificMember(shop);
      break;
  }
}

}  // namespace kv::counter
