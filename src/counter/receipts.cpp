/*
 * Prints a rental's receipt in one of six layouts and runs the cash tendered form that offers
 * them. PrintReceipt first gathers settings, heading and new items into a ReceiptPage under the
 * data lock; drawing then works from that copy with the lock released. Each layout places text by
 * line number, mostly passing a running `n` from one block to the next. A layout that lists items
 * reports false when the film file could not be opened, and PrintReceipt then stops after that
 * copy and shows the message.
 */
#include "counter/receipts.h"

#include <algorithm>

#include "counter/tax_settings.h"
#include "members/member_display.h"
#include "printing/cash_tendered.h"
#include "printing/print_job.h"
#include "printing/receipt_layout.h"
#include "printing/receipt_parts.h"
#include "store/dates.h"
#include "store/file_names.h"
#include "store/settings_entry.h"
#include "store/slot_reader.h"
#include "store/tax.h"
#include "ui/captions.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::counter {

using store::MoneyText;
using ui::AsLongLong;

namespace {

const std::string kRule(67, '-');

// Character i of a stamp, a blank where it has none.
char Ch(std::string_view s, std::size_t i) {
  // A zero byte counts as missing too, so short or empty stamps print as blanks and are never read
  // past their end.
  return i < s.size() && s[i] != 0 ? s[i] : ' ';
}

// The month of a stamp's date ("hh:mmDD/MM/YYYY") as "Jan"; "Jan" outside 1-12.
std::string_view StampMonth(std::string_view stamp) {
  // Blanks fall outside the range as well: two of them give -16 * 10 - 16 = -176, hence "Jan".
  const int month = (Ch(stamp, 8) - '0') * 10 + (Ch(stamp, 9) - '0');
  return store::MonthName(month >= 1 && month <= 12 ? month : 1).substr(0, 3);
}

// What the receipts show as arrears paid: only when no credit settlement took cash.
bool ShowsArrears(const ReceiptFigures& f) {
  return f.tenderAmount == 0 && f.arrearsPaid != 0;
}

// Layouts that print this line unconditionally show 0.00 when arrears are hidden, which keeps the
// line in step with totals that leave them out.
std::string LateFeesText(const ReceiptFigures& f) {
  return ShowsArrears(f) ? MoneyText(store::AsDouble(f.arrearsPaid)) : "0.00";
}

// Draws one page. `n` is a text line number that the layouts carry themselves; nothing here
// remembers the last line used, so each block must return or advance it for the next one not to
// overprint.
class Drawer {
 public:
  Drawer(ui::Canvas& canvas, const ReceiptPage& page)
      : lines_(canvas), p_(page), terms_(printing::ReadReceiptTerms(page.config)) {}

  void Centre(int n, std::string_view text) { lines_.Centre(n, text); }
  void Left(int n, std::string_view text, int x = 0) { lines_.Left(n, text, x); }
  void Right(int n, std::string_view text) { lines_.Right(n, text); }

  // `k` counts from 1, unlike the array behind it.
  std::string Heading(int k) const { return p_.heading.lines[k - 1].Str(); }

  // --- the shared summary lines -------------------------------------------------------------
  std::string LateFees() const { return "Late fees: " + LateFeesText(p_.figures); }
  // Once either tax is non-zero the amount before tax is shown, as the taxes get lines of their
  // own; otherwise the rental cost is shown.
  std::string Rentals() const {
    const ReceiptFigures& f = p_.figures;
    const bool taxed = ui::LeadingAmount(f.tax1Text) != 0 || ui::LeadingAmount(f.tax2Text) != 0;
    return "Rentals: " + (taxed ? f.subTotalText : MoneyText(store::AsDouble(f.rentalCost)));
  }
  std::string SundriesLine() const { return "Sundries: " + p_.figures.sundriesText; }
  // "<tax name>: <text> (<rate>%)".
  std::string Tax(int k) const {
    const std::string& text = k == 1 ? p_.figures.tax1Text : p_.figures.tax2Text;
    // Rates are held in hundredths of a percent: 1750 prints as 17.50%.
    const double rate = static_cast<double>(k == 1 ? terms_.tax1Rate : terms_.tax2Rate) / 100;
    return ui::Format("%s: %s (%.2f%%)", printing::TaxName(terms_, k).c_str(), text.c_str(), rate);
  }
  // Built from the rental cost, not by adding up the sub total and tax lines above it. The tender
  // amount and the owed part do not enter here, unlike in TwoPerPage2Copy and TotalDue.
  std::string Total() const {
    const ReceiptFigures& f = p_.figures;
    double total = store::AsDouble(f.rentalCost) + store::AsDouble(f.sundries);
    if (ShowsArrears(f)) total += store::AsDouble(f.arrearsPaid);
    return printing::TotalLine(terms_, total);
  }
  const std::string& ByLine() const { return terms_.footer; }

  // The summary block from line n on; returns the last line drawn.
  int Summary(int n, bool byLine) {
    // Lines that do not apply take no space. From n = 10 with arrears, one tax and no sundries:
    // late fees on 10, rentals on 11, tax on 12, total on 13, footer on 15, and 15 is returned.
    const ReceiptFigures& f = p_.figures;
    if (ShowsArrears(f)) Centre(n++, LateFees());
    Centre(n++, Rentals());
    if (f.sundries != 0) Centre(n++, SundriesLine());
    if (ui::LeadingAmount(f.tax1Text) != 0) Centre(n++, Tax(1));
    if (ui::LeadingAmount(f.tax2Text) != 0) Centre(n++, Tax(2));
    Centre(n, Total());
    if (byLine) {
      n += 2;
      Centre(n, ByLine());
    }
    return n;
  }

  // --- item lines ----------------------------------------------------------------------------
  std::string LongItem(const ReceiptItem& item) const {
    // Reads the stamp by position: hour at 0, minute at 3, day at 5. "14:0503/06/2024" prints as
    // "at 14:05 Jun 03". The time after "due" is the return deadline from the settings, not the
    // hour in the due stamp. The title is padded to 35 characters but not cut, so a longer one
    // pushes the rest to the right.
    const std::string& r = item.rented;
    const std::string& d = item.due;
    return ui::Format("%-6lld %-35s at %c%c:%c%c %s %c%c due %s %s %c%c", AsLongLong(item.number),
                      item.title.c_str(), Ch(r, 0), Ch(r, 1), Ch(r, 3), Ch(r, 4),
                      std::string(StampMonth(r)).c_str(), Ch(r, 5), Ch(r, 6),
                      p_.config.returnDeadline.Str().c_str(), std::string(StampMonth(d)).c_str(),
                      Ch(d, 5), Ch(d, 6));
  }
  std::string ShortItem(const ReceiptItem& item) const {
    // The title is cut to ten characters to keep the line short.
    const std::string title = item.title.substr(0, 10);
    const std::string& d = item.due;
    const std::string deadline = p_.config.returnDeadline.Str();
    const int hour = (Ch(deadline, 0) - '0') * 10 + (Ch(deadline, 1) - '0');
    // From 12 on, the hour is turned into a pm time: "18:30" becomes 6:30pm and "12:00" stays
    // 12:00pm. Earlier deadlines are printed as stored, with "am" added.
    if (hour > 11)
      return ui::Format("%lld %s due %s %c%c at %d:%c%cpm", AsLongLong(item.number), title.c_str(),
                        std::string(StampMonth(d)).c_str(), Ch(d, 5), Ch(d, 6),
                        hour == 12 ? 12 : hour - 12, Ch(deadline, 3), Ch(deadline, 4));
    return ui::Format("%lld %s due %s %c%c at %sam", AsLongLong(item.number), title.c_str(),
                      std::string(StampMonth(d)).c_str(), Ch(d, 5), Ch(d, 6), deadline.c_str());
  }

  // The member's name line and the non-empty address lines, left; returns the last line.
  int NameAndAddress(int n, const std::string& nameLine) {
    // Empty address fields take no line, so the block closes up and its height varies; callers
    // must go on from the returned line.
    const store::MemberRecord& m = p_.figures.member;
    Left(n, nameLine);
    for (const auto* field : {&m.road, &m.town, &m.state})
      if (!field->Empty()) Left(++n, field->Str());
    if (!m.postCode.Empty()) Left(++n, m.postCode.Str());
    return n;
  }
  std::string TitleName() const {
    const store::MemberRecord& m = p_.figures.member;
    return ui::Format("%s %s %s", m.title.Str().c_str(), m.firstName.Str().c_str(),
                      m.lastName.Str().c_str());
  }
  std::string Clock() const {
    return ui::Format("%02d:%02d %s", p_.now.hour, p_.now.minute, p_.date.c_str());
  }

  // --- layouts -------------------------------------------------------------------------------
  bool Standard() {
    // The letterhead gets a box a quarter of the page wide, with height three quarters of that
    // width. At width 800 it runs from 10 to 210 across and the headings start at 220. When no
    // picture is drawn, the headings are centred instead.
    const int quarter = lines_.Width() / 4;
    const bool letter =
        !p_.letterPath.empty() &&
        lines_.Canvas().Picture(p_.letterPath, {10, 10, 10 + quarter, 10 + quarter * 3 / 4});
    for (int k = 1; k <= 6; ++k) {
      if (letter)
        Left(k + 1, Heading(k), quarter + 20);
      else
        Centre(k + 1, Heading(k));
    }
    int n = NameAndAddress(7 + 8, TitleName());
    Right(++n, p_.date);
    Centre(n += 2, "RECEIPT");
    Left(n += 4, "Items:");
    // Stops with the heading and "Items:" already on the page; the false result tells PrintReceipt
    // that the copy is incomplete.
    if (p_.filmMissing) return false;
    n += 1;
    for (const ReceiptItem& item : p_.items) Left(++n, LongItem(item));
    n = Summary(n + 2, true);
    Left(n + 4, "Signed .....................");
    return true;
  }

  // Lists no items, so a missing film file does not matter and the result is true.
  bool Compact() {
    lines_.CentredHeading(p_.heading);
    int n = 7;
    Centre(n += 2, "========================");
    Centre(++n, ui::Format("Sales Receipt # %d", p_.config.transactionNumber.Get()));
    Centre(++n, p_.date);
    Centre(++n, "------------------------");
    n = Summary(n + 2, false);
    Centre(++n, "========================");
    Centre(n += 2, ByLine());
    Centre(n + 2, "  ");
    return true;
  }

  bool CompactAdjusted() {
    lines_.CentredHeading(p_.heading);
    int n = 7;
    Centre(n += 2, p_.date);
    Centre(n += 2, "RECEIPT");
    Centre(n += 2, ui::Format("Member: %lld", AsLongLong(p_.figures.member.number)));
    if (p_.filmMissing) return false;
    for (const ReceiptItem& item : p_.items) Centre(++n, ShortItem(item));
    n = Summary(n + 1, true);
    Centre(n + 2, "  ");
    return true;
  }

  // Packs five of the six heading lines into three rows; heading 5 is not printed. Returns the
  // last row used.
  int TwoPerPageHeading(int n) {
    Left(n, Heading(1));
    Left(++n, ui::Format("%s     Inquires  Call: %s", Heading(2).c_str(), Heading(6).c_str()));
    Left(++n, ui::Format("%s, %s", Heading(3).c_str(), Heading(4).c_str()));
    return n;
  }

  // Draws one copy starting at line `n`, so the same code serves both halves of the page.
  // Positions must stay relative to `n`, or the second copy would land on the first.
  bool TwoPerPage1Copy(int n) {
    const store::MemberRecord& m = p_.figures.member;
    n = TwoPerPageHeading(n);
    Left(n += 2, ui::Format("Account %lld %s, %s     %s", AsLongLong(m.number),
                            m.lastName.Str().c_str(), m.firstName.Str().c_str(), p_.date.c_str()));
    Left(++n, kRule);
    if (p_.filmMissing) return false;
    for (const ReceiptItem& item : p_.items) Left(++n, LongItem(item));
    n = Summary(n + 2, true);
    Left(++n, kRule);
    Left(++n, "Authorized by: .....................");
    Left(++n, "ID Source: [ ]Driver Lic_________________[ ]SigCard [ ]Known [ ]");
    NameAndAddress(n + 2, TitleName());
    return true;
  }

  bool TwoPerPage2Copy(int n) {
    const ReceiptFigures& f = p_.figures;
    const store::MemberRecord& m = f.member;
    n = TwoPerPageHeading(n);
    Left(n += 2, Clock());
    Left(++n, kRule);
    n = NameAndAddress(++n,
                       ui::Format("%lld, %s %s %s", AsLongLong(m.number), m.title.Str().c_str(),
                                  m.firstName.Str().c_str(), m.lastName.Str().c_str()));
    Left(++n, ui::Format("Beginning balance: %.2f    Late fees paid: ",
                         store::AsDouble(f.balanceBefore)) +
                  LateFeesText(f));
    // A non-zero tender amount takes the place of the rental cost, here and in the total below.
    const double rentals =
        f.tenderAmount != 0 ? store::AsDouble(f.tenderAmount) : store::AsDouble(f.rentalCost);
    Left(++n, ui::Format("Rentals: %s    Sales: %.2f", MoneyText(rentals).c_str(),
                         store::AsDouble(f.sundries)));
    // The same sum as TotalDue, so paper and form agree; change both together. Arrears of 5, a
    // rental of 12, sundries of 3 and 4 left owing, with no tender amount, give 16.00.
    double total = (ShowsArrears(f) ? store::AsDouble(f.arrearsPaid) : 0) + rentals +
                   store::AsDouble(f.sundries);
    if (f.owedPart > 0) total -= store::AsDouble(f.owedPart);
    // A balance of 0 or below, which is credit and not debt, shows as 0.00.
    Left(++n, ui::Format("Total: %s      Remaining balance: ", MoneyText(total).c_str()) +
                  (f.balance > 0 ? MoneyText(store::AsDouble(f.balance)) : "0.00"));
    Left(++n, kRule);
    return true;
  }

  int SecondCopyLine() const { return lines_.Canvas().PageSize().height / 2 / lines_.Height() + 1; }

  bool Custom() {
    const store::ConfigRecord& c = p_.config;
    const ReceiptFigures& f = p_.figures;
    int last = 0;
    // The index `i` ties three things together: the entry in kCustomReceiptItems, the stored line
    // number and the case below. Reordering the cases would put other text on the lines a shop has
    // already chosen.
    for (std::size_t i = 0; i < kCustomReceiptItems.size(); ++i) {
      const int line = c.customReceipt[i];
      // A line number outside 1 to kCustomReceiptLines, such as 0, leaves the entry off the
      // receipt. Two entries given the same line are both drawn there.
      if (line < 1 || line > kCustomReceiptLines) continue;
      // Entries may be placed in any order, so the lowest line on the page is tracked separately
      // from the loop.
      last = std::max(last, line);
      std::string text;
      switch (i) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
          text = Heading(static_cast<int>(i) + 1);
          break;
        case 6:
          text = Clock();
          break;
        case 7:
          text = ByLine();
          break;
        case 8:
          text = ui::Format("Member: %lld", AsLongLong(f.member.number));
          break;
        case 9:
          text = ui::Format("%s %s", f.member.firstName.Str().c_str(),
                            f.member.lastName.Str().c_str());
          break;
        case 10:
          text = LateFees();
          break;
        case 11:
          text = Rentals();
          break;
        case 12:
          text = Tax(1);
          break;
        case 13:
          text = Tax(2);
          break;
        case 14:
          text = Total();
          break;
        case 15:
          text = SundriesLine();
          break;
        default:
          break;
      }
      Centre(line, text);
    }
    Centre(last + 2, "  ");
    return true;
  }

 private:
  printing::ReceiptLines lines_;
  // Held by reference, so the page must outlive the drawer.
  const ReceiptPage& p_;
  printing::ReceiptTerms terms_;
};

// The receipt's page, with the items read from film.dat under the lock.
ReceiptPage GatherPage(store::Shop& shop, const ReceiptFigures& figures) {
  ReceiptPage page;
  page.figures = figures;
  page.now = shop.clock.Now();
  page.date = ReceiptDate(page.now);
  page.letterPath = (shop.dataDir / "letter.bmp").string();
  // Held until the function returns, so settings, heading and film titles belong to one state of
  // the data, and no printing happens under the lock.
  store::DataLock lock(shop.dataMutex);
  page.config = shop.config;
  page.heading = shop.heading;
  auto reader = store::FilmSlotReader::Open(lock, shop);
  if (!reader) {
    // The page is still returned, without items; whether that matters is left to the layout.
    page.filmMissing = true;
    return page;
  }
  const store::MemberRecord& m = figures.member;
  for (int s = 0; s < kLoanSlots; ++s) {
    // Only the slots filled by this rental are listed, not what the member already had on loan.
    if (!figures.newSlot[static_cast<std::size_t>(s)]) continue;
    ReceiptItem item;
    item.number = m.onLoan[s];
    item.rented = std::string(m.onLoanRented[s].View());
    item.due = std::string(m.onLoanDue[s].View());
    store::FilmRecord film;
    // An item whose film record is not found or not read still gets its line, with number and
    // dates but an empty title.
    if (auto slot = store::FindFilmSlot(lock, shop, item.number); slot && reader->Read(*slot, film))
      item.title = film.title.Str();
    page.items.push_back(item);
  }
  return page;
}

}  // namespace

// False means that the layout needed the item list and the film file could not be opened.
bool DrawReceipt(ui::Canvas& canvas, const ReceiptPage& page, ReceiptLayout layout) {
  Drawer d(canvas, page);
  switch (layout) {
    case ReceiptLayout::Standard:
      return d.Standard();
    case ReceiptLayout::Compact:
      return d.Compact();
    case ReceiptLayout::CompactAdjusted:
      return d.CompactAdjusted();
    case ReceiptLayout::TwoPerPage1:
      // The second copy is skipped when the first is incomplete.
      return d.TwoPerPage1Copy(2) && d.TwoPerPage1Copy(d.SecondCopyLine());
    case ReceiptLayout::TwoPerPage2:
      return d.TwoPerPage2Copy(2) && d.TwoPerPage2Copy(d.SecondCopyLine());
    case ReceiptLayout::Custom:
      return d.Custom();
  }
  return true;
}

void PrintReceipt(store::Shop& shop, const ReceiptFigures& figures, ReceiptLayout layout) {
  auto setup = printing::ReceiptPrinter(shop);
  if (!setup) return;
  // Gathered once for the whole run, so the copies carry the same time, items and settings.
  const ReceiptPage page = GatherPage(shop, figures);
  bool complete = true, released = true;
  // A copy count of 0 or less still prints one receipt.
  const int copies = std::max(1, setup->copies);
  for (int copy = 0; copy < copies && released; ++copy) {
    auto doc = shop.printing.Open(*setup, "Kavendo");
    if (!doc) {
      released = false;
      break;
    }
    // An incomplete page is still ended and the document finished before the loop stops, so the
    // printer is released before a message waits for the clerk.
    complete = DrawReceipt(doc->StartPage(), page, layout);
    doc->EndPage();
    released = doc->Finish();
    if (!complete) break;
  }
  if (!complete) shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
  if (!released) shop.ui.Message("Unable to release printer", ui::kProblem);
}

// The cash to take now. A tender amount replaces the rental cost and also hides the arrears:
// tender 8, rental 12, sundries 3 and arrears 5 give 11. What stays owing is taken off.
Money TotalDue(const ReceiptFigures& f) {
  double due =
      (ShowsArrears(f) ? store::AsDouble(f.arrearsPaid) : 0) +
      (f.tenderAmount != 0 ? store::AsDouble(f.tenderAmount) : store::AsDouble(f.rentalCost)) +
      store::AsDouble(f.sundries);
  if (f.owedPart > 0) due -= store::AsDouble(f.owedPart);
  return static_cast<Money>(due);
}

void CashTendered(store::Shop& shop, const ReceiptFigures& f) {
  const store::ConfigRecord config = store::SettingsSnapshot(shop);
  const auto shown = [](Money amount) { return MoneyText(store::AsDouble(amount)); };
  printing::CashTenderedSetup setup;
  // Figures that do not apply get an empty text instead of 0.00; the rental is shown in any case.
  setup.figures = {
      {"Arrears to remain", f.balance > 0 ? shown(f.balance) : "", "arrearsToRemain"},
      {"Arrears paid", ShowsArrears(f) ? shown(f.arrearsPaid) : "", "arrearsPaid"},
      {"Rental", shown(f.tenderAmount != 0 ? f.tenderAmount : f.rentalCost), "rental"},
      {"Sundries", f.sundries != 0 ? shown(f.sundries) : "", "sundries"},
  };
  setup.totalDue = TotalDue(f);
  const std::pair<const char*, ReceiptLayout> layouts[] = {
      {"Standard receipt", ReceiptLayout::Standard},
      {"Compact receipt", ReceiptLayout::Compact},
      {"Compact paper adjusted", ReceiptLayout::CompactAdjusted},
      {"Two per page receipt 1", ReceiptLayout::TwoPerPage1},
      {"Two per page receipt 2", ReceiptLayout::TwoPerPage2},
      {"Custom receipt", ReceiptLayout::Custom}};
  for (const auto& button : layouts) {
    const ReceiptLayout layout = button.second;
    // `shop` and `f` are captured by reference, so the buttons must not be used after this
    // function returns. `layout` is copied because it ends with each pass of the loop.
    setup.receipts.push_back({button.first, [&shop, &f, layout] { PrintReceipt(shop, f, layout); },
                              "print" + std::to_string(static_cast<int>(layout))});
  }
  setup.note.clear();
  setup.noClose = true;

  // The automatic receipt prints before the form opens. The setting's number is cast straight to
  // ReceiptLayout, so the enum's values must keep matching settings 1 to 6; any other number
  // prints nothing by itself.
  const int style = config.Option(store::option::kAutoReceipt);
  if (style >= 1 && style <= 6) {
    PrintReceipt(shop, f, static_cast<ReceiptLayout>(style));
    // Repeats the whole print run, on top of the printer's own copy count: a count of 2 gives 4
    // receipts.
    if (config.Option(store::option::kTwoCopies) == 2)
      PrintReceipt(shop, f, static_cast<ReceiptLayout>(style));
  }
  printing::CashTendered(shop.ui, setup);
}

}  // namespace kv::counter
