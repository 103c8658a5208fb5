/*
 * Prints the single-member sheets, the blank application form and the mailmerge letters. The Draw
 * functions only place text on a canvas from values handed to them; the functions around them
 * collect those values first and let go of shop.dataMutex before a message or a print call. A
 * chosen member travels as a copy, from the question to the page. The address block and the sheet
 * head hand back the last line written, and the text below them counts from there.
 */
#include "members/member_letters.h"

#include "lists/index_walk.h"
#include "lists/list_text.h"
#include "lists/printed_list.h"
#include "members/member_search.h"
#include "printing/print_job.h"
#include "store/data_file.h"
#include "store/dates.h"
#include "ui/captions.h"
#include "ui/char_set.h"
#include "ui/form.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::members {

namespace {

using lists::Line;
using store::MemberRecord;

// The body is cut to this many characters. A loaded file may be slightly longer: one of 1000
// characters is accepted and loses its last two, one of 1001 is refused.
constexpr std::size_t kMailmergeLimit = 998;
constexpr std::size_t kMailmergeFileLimit = 1000;

// The sheet's head: number on line 4, the name two lines down, the address and the telephone.
int DrawSheetHead(lists::LetterPage& page, const MemberRecord& m) {
  page.Text(4, Line("Member number: %lld", static_cast<long long>(m.number.Get())));
  // `line` is the last line written, so the telephone moves down first. With a full address the
  // name is on 6, the post code on 10 and the telephone on 11, and 11 is returned.
  int line = DrawAddressBlock(page, 6, m);
  if (!m.telephone1.Empty()) page.Text(++line, "Tel. " + m.telephone1.Str());
  return line;
}

// Relies on AskMember leaving its choice in the current member; 0 means none was chosen. The
// record is copied out under the lock, so the drawing works on a fixed copy.
std::optional<MemberRecord> AskLetterMember(store::Shop& shop) {
  if (AskMember(shop, "Please enter the member") == 0) return std::nullopt;
  store::DataLock lock(shop.dataMutex);
  return shop.currentMember;
}

// "%-16I64d, %s" of each film of the member's history still on file: previous items, then the
// last items. Nothing when film.dat cannot be opened.
std::optional<std::vector<std::string>> RentedLines(store::Shop& shop, const MemberRecord& m) {
  std::vector<std::string> lines;
  bool present = true;
  {
    // The lock is confined to this block, so it is released before the message below waits for the
    // clerk.
    store::DataLock lock(shop.dataMutex);
    auto reader = store::FilmSlotReader::Open(lock, shop);
    present = reader.has_value();
    store::FilmRecord film;
    auto add = [&](std::int64_t number) {
      shop.dataMutex.AssertHeld();  // called only below, within this holding
      // 0 marks an unused place in the history. A film that is gone from the index or cannot be
      // read is skipped too, without a message.
      if (number == 0) return;
      const auto slot = store::FindFilmSlot(lock, shop, number);
      if (!slot || !reader->Read(*slot, film)) return;
      lines.push_back(
          Line("%-16lld, %s", static_cast<long long>(film.number.Get()), film.title.Str().c_str()));
    };
    // `present` guards the use of `reader` inside add: without an open file neither loop runs.
    for (int i = 0; present && i < 10; ++i) add(m.previousItems[i].Get());
    for (int i = 0; present && i < 10; ++i) add(m.lastItems[i].Get());
  }
  if (!present) {
    shop.ui.Message(lists::NotPresentText(store::kFilmFile), ui::kFatalError);
    return std::nullopt;
  }
  return lines;
}

// The file the clerk chose is opened as named: choosing it is the point of the dialog. It holds
// 8-bit text as "Save" writes it; a UTF-8 text (another editor's) is converted when the shop's
// character set can hold it, and the limits count characters.
void LoadMailmergeText(store::Shop& shop, const std::string& path, std::string& text) {
  const std::filesystem::path file(path);
  std::optional<std::string> bytes =
      store::ReadWholeFile(file.parent_path(), file.filename().string());
  if (!bytes) {
    shop.ui.Message("File not present.", ui::kFatalError);
    return;
  }
  ui::OutsideTextScan scan;
  scan.Feed(*bytes);
  const ui::OutsideText kind = scan.Result();
  if (const std::optional<std::string> refused = ui::RefusalOf(kind)) {
    shop.ui.Message(*refused, ui::kProblem);
    return;
  }
  if (kind.kind == ui::OutsideText::Kind::Utf8) {
    std::string_view utf8 = *bytes;
    // The mark is taken off so that it neither counts towards the limit nor ends up in the letter.
    if (utf8.starts_with(ui::kUtf8Mark)) utf8.remove_prefix(ui::kUtf8Mark.size());
    bytes = ui::FromUtf8(utf8);  // the scan found it convertible
  }
  // Tested after the conversion, so the limits apply to 8-bit characters. CR LF still counts as
  // two here, because the line ends are changed only after the cut. A refused file leaves `text`
  // as it was.
  if (!bytes || bytes->empty() || bytes->size() > kMailmergeFileLimit)
    shop.ui.Message("File of incorrect type", ui::kProblem);
  else
    text = ui::WithLineEnds(bytes->substr(0, kMailmergeLimit), "\n");  // as the text box holds them
}

void SaveMailmergeText(store::Shop& shop, const std::string& path, const std::string& typed) {
  const std::filesystem::path file(path);
  const std::string text = ui::WithLineEnds(typed, "\r\n");
  if (!store::WriteWholeFile(file.parent_path(), file.filename().string(), text.data(),
                             text.size()))
    shop.ui.Message("File failure.", ui::kFatalError);
}

// `draw` is held by reference, as are the values inside the callers' lambdas, so all of them must
// outlive the job.
void PrintOnePage(store::Shop& shop, const std::function<void(ui::Canvas&)>& draw) {
  printing::PagedPrintJob(shop, [&draw](ui::Canvas& canvas, int&) { draw(canvas); });
}

}  // namespace

int DrawAddressBlock(lists::LetterPage& page, int line, const MemberRecord& m) {
  page.Text(line, Line("%s %s %s", m.title.Str().c_str(), m.firstName.Str().c_str(),
                       m.lastName.Str().c_str()));
  for (const auto* field : {&m.road, &m.town, &m.state})
    if (!field->Empty()) page.Text(++line, field->Str());
  if (!m.postCode.Empty()) page.Text(++line, m.postCode.Str());
  return line;
}

// Leaves five empty lines for the handwritten signature and ends on line + 7, so the caller needs
// that much room below `line`.
void DrawSignature(lists::LetterPage& page, int line) {
  page.Text(line, "Yours sincerely,");
  page.Text(line + 6, "-------------------");
  page.Text(line + 7, "Manager");
}

std::string ShortDate(const ui::LocalTime& day) {
  return Line("%s %d %d", std::string(store::MonthName(day.month).substr(0, 3)).c_str(), day.day,
              day.year);
}

void DrawMemberDetails(ui::Canvas& canvas, const MemberRecord& m) {
  lists::LetterPage page(canvas, true);
  int line = DrawSheetHead(page, m);
  // Advances `line` only when something is printed, so absent values leave no gaps. The view is
  // copied into a string because %s needs a terminated text; a pattern must hold exactly one %s.
  auto optional = [&](const char* pattern, std::string_view value) {
    if (!value.empty()) page.Text(++line, Line(pattern, std::string(value).c_str()));
  };
  optional("Comment: %s", m.comment.View());
  optional("Comment 2: %s", m.comment2.View().substr(0, 31));
  optional("Credit card: %s", m.creditCard.View());
  optional("Family 1: %s", m.family1.View());
  optional("Family 2: %s", m.family2.View());
  optional("DL: %s", m.drivingLicence.View());
  optional("Social: %s", m.social.View());
  optional("Born: %s", m.dateOfBirth.View());
  optional("Joined: %s", m.joinDate.View());
  optional("Last rented: %s", m.lastUsed.View());
  page.Text(++line, Line("Rented: %d", static_cast<int>(m.totalRented.Get())));
  page.Text(++line, Line("Category: %d", static_cast<int>(m.category.Get())));
  page.Text(++line, Line("Owed: %.2f", static_cast<double>(m.balance.Get())));
}

void DrawRentedList(ui::Canvas& canvas, const MemberRecord& m,
                    const std::vector<std::string>& filmLines) {
  lists::LetterPage page(canvas, true);
  // Here `line` becomes the next free line, not the last one written. A head ending on 10 puts the
  // heading on 11 and the first film on 13, with 12 left empty.
  int line = DrawSheetHead(page, m) + 1;
  page.Text(line++, "Previously rented:");
  ++line;
  for (const std::string& film : filmLines) page.Text(line++, film);
}

void DrawMembershipForm(ui::Canvas& canvas, const lists::Letterhead& head) {
  lists::LetterPage page(canvas, true);
  page.DrawLetterhead(head);
  int line = 15;
  page.Text(line, "Application form", ui::Align::Centre);
  // `down` is the distance from the entry above, so an inserted row pushes the rest down. Starting
  // at 15, the rules heading falls on 19 and the last row on 51.
  static constexpr struct {
    int down;
    const char* text;
  } kRules[] = {
      {4, "Rules and conditions of membership"},
      {4, "1. All members must be aged 18 or over"},
      {2, "2. The membership is not transferable"},
      {2, "3. Overdue items will be charged at the applicable daily rate"},
      {2, "4. If the membership card is lost or stolen you must"},
      {2, "   report it to us immediately otherwise fraudulent use"},
      {2, "   will be your responsibility"},
      {2, "5. Copyright exists in the material in the rental items"},
      {2, "6. The library reserves the right to alter these conditions"},
      {4, "Name ..................................................."},
      {2, "Address................................................."},
      {2, ".......................    Telephone...................."},
      {2, "Signed.................................Date............."},
      {2, "Proof of identity......................................."},
      {2, "Membership number.................Accepted by..........."},
  };
  for (const auto& rule : kRules) {
    line += rule.down;
    page.Text(line, rule.text);
  }
}

void DrawMailmergeLetter(ui::Canvas& canvas, const MailmergeLetter& letter) {
  lists::LetterPage page(canvas, false);
  for (std::size_t i = 0; i < letter.heading.size(); ++i)
    page.Text(static_cast<int>(i) + 2, letter.heading[i], ui::Align::Centre);
  // The address starts on 11 whatever the heading holds. The date shares the last address line, at
  // the right: with a full address that is 15, the greeting follows on 19 and the body on 21.
  int line = DrawAddressBlock(page, 7 + 4, letter.member);
  page.Text(line,
            Line("%d %s %d", letter.today.day,
                 std::string(store::MonthName(letter.today.month).substr(0, 3)).c_str(),
                 letter.today.year),
            ui::Align::Right);
  line += 4;
  page.Text(line, Line("Dear Sir / Madam,           Member number: %lld",
                       static_cast<long long>(letter.member.number.Get())));
  line = page.Body(line + 2, letter.body);
  DrawSignature(page, line);
}

void MemberDetails(store::Shop& shop) {
  if (const auto member = AskLetterMember(shop)) PrintMemberDetails(shop, *member);
}

void PrintMemberDetails(store::Shop& shop, const MemberRecord& member) {
  PrintOnePage(shop, [&member](ui::Canvas& canvas) { DrawMemberDetails(canvas, member); });
}

void RentedBySpecificMember(store::Shop& shop) {
  if (const auto member = AskLetterMember(shop)) PrintRentedList(shop, *member);
}

void PrintRentedList(store::Shop& shop, const MemberRecord& member) {
  const auto lines = RentedLines(shop, member);
  // RentedLines has already told the clerk. An empty list is a different case: the sheet is still
  // printed, with its heading and no films.
  if (!lines) return;
  PrintOnePage(shop, [&](ui::Canvas& canvas) { DrawRentedList(canvas, member, *lines); });
}

void MembershipForm(store::Shop& shop) {
  const lists::Letterhead head = lists::LetterheadOf(shop);
  PrintOnePage(shop, [&head](ui::Canvas& canvas) { DrawMembershipForm(canvas, head); });
}

bool MailmergeSelects(const MemberRecord& m, MailmergeSelection selection, int currentYear) {
  switch (selection) {
    case MailmergeSelection::All:
      return true;
    case MailmergeSelection::OweMoney:
      return m.balance.Get() > 0;
    case MailmergeSelection::NotRentedThisYear: {
      const std::string_view used = m.lastUsed.View();
      // Stamps of up to 11 characters, such as "NEW" or an empty one, count as not rented this
      // year and are not handed to StampYear. A longer stamp from 2023 selects the member in 2024.
      return used.size() <= 11 || lists::StampYear(used) != currentYear;
    }
  }
  return true;
}

void PrintMailmerge(store::Shop& shop, std::int64_t first, std::int64_t last,
                    MailmergeSelection selection, const std::string& body) {
  auto setup = shop.printing.PrintDialog();
  if (!setup) return;
  MailmergeLetter letter;
  letter.body = body;
  // Taken once, so a run past midnight keeps one date on the letters and one year for the
  // selection.
  letter.today = shop.clock.Now();
  {
    store::DataLock lock(shop.dataMutex);
    for (std::size_t i = 0; i < letter.heading.size(); ++i)
      letter.heading[i] = shop.heading.lines[i].Str();
  }
  // Kept outside the loop so that each walk resumes behind the member printed last.
  std::int64_t next = first;
  for (;;) {
    // One member at a time: the lock is taken only while its record is read.
    std::optional<MemberRecord> member;
    lists::WalkEnd end;
    {
      store::DataLock lock(shop.dataMutex);
      end = lists::WalkIndex<MemberRecord>(lock, shop, shop.members, next, last,
                                           [&](const MemberRecord& m) {
                                             if (!MailmergeSelects(m, selection, letter.today.year))
                                               return lists::Step::Next;
                                             // The copy outlives the walk and the lock. Stopping
                                             // at the first match lets its letter be printed while
                                             // the data is free for others; if nothing matches,
                                             // `member` stays empty and the run ends.
                                             member = m;
                                             return lists::Step::StopAfter;
                                           });
    }
    if (end == lists::WalkEnd::NotPresent || end == lists::WalkEnd::ReadFailed) {
      shop.ui.Message(lists::NotPresentText(store::kMemberFile), ui::kFatalError);
      return;
    }
    if (!member) return;
    letter.member = *member;
    if (!printing::PrintPages(shop, *setup, [&letter](ui::Canvas& canvas, int&) {
          DrawMailmergeLetter(canvas, letter);
        }))
      return;  // cancelled
  }
}

void Mailmerge(store::Shop& shop) {
  std::int64_t lowest = 1;
  std::int64_t highest = 1;
  {
    store::DataLock lock(shop.dataMutex);
    const std::size_t first = shop.members.FirstLive();
    if (first < shop.members.Size()) lowest = shop.members.At(first).number;
    // Never below the start, so the proposed range passes the test after the form closes. With no
    // members it is 1 to 1.
    highest = std::max<std::int64_t>(lists::HighestNumber(shop.members), lowest);
  }
  ui::Form form;
  form.id = "BODYEDIT";
  form.caption = "Mailmerge";
  ui::Field start;
  start.id = "start";
  start.label = "Start member";
  start.kind = ui::FieldKind::Number;
  start.text = std::to_string(lowest);
  start.limit = 19;
  form.Add(start);
  ui::Field end = start;
  end.id = "end";
  end.label = "End member";
  end.text = std::to_string(highest);
  form.Add(end);
  ui::Field selection;
  selection.id = "selection";
  selection.label = "Selection";
  selection.kind = ui::FieldKind::Radio;
  // The choice is read back as a position after the form closes, so the order here and the mapping
  // there belong together.
  selection.choices = {"All", "Owe money", "Not rented this year"};
  selection.choice = 0;
  form.Add(selection);
  ui::Field body;
  body.id = "body";
  body.label = "Type text to go between 'Dear .. Yours sincerely'";
  body.kind = ui::FieldKind::MultiLine;
  body.limit = static_cast<int>(kMailmergeLimit);
  form.Add(body);
  form.AddButton("load", "Load");
  form.AddButton("save", "Save");
  form.AddOkCancel();
  // Load and save return false, as the form is to stay open; other buttons return true and end it.
  // The body text is handed to LoadMailmergeText by reference, so a loaded text replaces the typed
  // one directly.
  form.onButton = [&shop](ui::Form& f, const ui::Button& b) {
    if (b.id == "load") {
      if (const auto path =
              shop.ui.ChooseFile({.mode = ui::FileChoice::Mode::Open, .caption = "Load"}))
        LoadMailmergeText(shop, *path, f["body"].text);
      return false;
    }
    if (b.id == "save") {
      if (const auto path =
              shop.ui.ChooseFile({.mode = ui::FileChoice::Mode::Save, .caption = "Save"}))
        SaveMailmergeText(shop, *path, f["body"].text);
      return false;
    }
    return true;
  };
  if (shop.ui.Run(form) != "ok") return;
  const auto first = ui::ReadWholeNumber(form["start"].text);
  const auto last = ui::ReadWholeNumber(form["end"].text);
  // An unreadable number, a start below 1 or an end before the start prints nothing: 20 to 10
  // stops here.
  if (!first || !last || *first < 1 || *last < *first) return;
  const int choice = form["selection"].choice;
  // Any other position, including no selection, means all members.
  const auto chosen = choice == 1   ? MailmergeSelection::OweMoney
                      : choice == 2 ? MailmergeSelection::NotRentedThisYear
                                    : MailmergeSelection::All;
  // The letter ends its lines on CR LF, whatever line ends the text box handed over.
  PrintMailmerge(shop, *first, *last, chosen,
                 ui::WithLineEnds(form["body"].text, "\r\n").substr(0, kMailmergeLimit));
}

}  // namespace kv::members
