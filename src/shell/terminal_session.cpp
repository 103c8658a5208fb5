/*
 * Runs a counter terminal's commands against the main PC's records, reached through a ShopRecords
 * reference. The file-local functions look a member or film up, show a form and send the result
 * back, leaving the chosen record in `shop.currentMember` or `shop.currentFilm` for later
 * commands. RegisterTerminalCommands binds them, and the shared rental and return code, to command
 * numbers. TerminalSession adds logon, exit, help and the printer forms, and lays its own printer
 * settings over each settings snapshot. The records object must outlive both the command table and
 * the session.
 */
#include "shell/terminal_session.h"

#include <optional>
#include <variant>

#include "catalogue/film_display.h"
#include "commands/command_numbers.h"
#include "counter/rental.h"
#include "counter/return_items.h"
#include "members/member_display.h"
#include "members/member_form.h"
#include "members/member_photo.h"
#include "members/member_search.h"
#include "printing/printer_settings.h"
#include "printing/till.h"
#include "shell/conveniences.h"
#include "shell/operators.h"
#include "store/config.h"
#include "store/file_names.h"
#include "store/member_record.h"
#include "ui/captions.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::shell {

using counter::Records;
using counter::ShopRecords;
using store::MemberRecord;
using ui::AsLongLong;

namespace {

// The member's photograph, fetched from the main PC where the member forms look for it.
void FetchPhoto(ShopRecords& records, const MemberRecord& m) {
  // The result is dropped, so a picture that cannot be fetched does not undo the choice of member.
  if (m.hasPhoto != 0) (void)records.FetchPicture(members::PhotoFileName(m.number));
}

// Words only the two file failures. Absent and the other results pass without a message, so a
// caller that wants one for Absent gives it itself.
void ReportMemberLookup(store::Shop& shop, Records r) {
  if (r == Records::MemberNotPresent) shop.ui.Message(store::kMemberNotPresent, ui::kFatalError);
  if (r == Records::ReadFailed) shop.ui.Message("Member.dat", ui::kProblem);
}

// A member by number or by name pattern ("Yes to accept, No to continue" through the matches),
// made the current member. False when none was chosen.
bool ChooseMember(store::Shop& shop, ShopRecords& records, const ui::NameAnswer& answer) {
  // The entry reads as a number, a name or neither; neither falls to the last branch and counts as
  // no choice.
  const members::MemberRequest request = members::ReadMemberEntry(answer);
  MemberRecord m;
  if (const auto* number = std::get_if<store::MemberNumber>(&request)) {
    const Records r = records.FindMember(*number, m);
    // Absent gets its own message here because ReportMemberLookup has none for it.
    if (r == Records::Absent)
      shop.ui.Message(ui::Format("Member %lld does not exist", AsLongLong(*number)), ui::kProblem);
    ReportMemberLookup(shop, r);
    if (r != Records::Done) return false;
  } else if (const auto* name = std::get_if<members::NameRequest>(&request)) {
    // `after` is the number of the match last declined, and 0 before the first. Declining member
    // 12 makes the next search go on from 12; without that step the same match would be offered
    // again.
    for (store::MemberNumber after = 0;;) {
      const Records r = records.NextMemberByName(name->last, name->first, after, m);
      // Reached both when nothing matches and when the last match has been declined, with the same
      // message.
      if (r == Records::Absent) {
        shop.ui.Message("No match found", "Finished");
        return false;
      }
      if (r != Records::Done) {
        ReportMemberLookup(shop, r);
        return false;
      }
      const ui::Answer a =
          shop.ui.Ask(ui::Format("%lld, %s %s", AsLongLong(m.number), m.firstName.Str().c_str(),
                                 m.lastName.Str().c_str()),
                      "Search: Yes to accept, No to continue", ui::Buttons::YesNoCancel);
      if (a == ui::Answer::Yes) break;
      // Cancel ends the search with the current member as it was.
      if (a != ui::Answer::No) return false;
      after = m.number;
    }
  } else {
    return false;
  }
  // Both ways of searching arrive here with `m` filled by a successful read. Nothing before this
  // line touches the current member, so a failed or abandoned search keeps the old one.
  shop.currentMember = m;
  FetchPhoto(records, m);
  return true;
}

// With `chosen` set the member is read by that number and no prompt appears; otherwise the clerk
// is asked. True means `shop.currentMember` holds a record just read.
bool AskMember(store::Shop& shop, ShopRecords& records, std::string_view caption,
               std::optional<store::MemberNumber> chosen = std::nullopt) {
  if (chosen) {
    MemberRecord m;
    // A failed read of a known number gives no message here, and the current member stays as it
    // was.
    if (records.FindMember(*chosen, m) != Records::Done) return false;
    shop.currentMember = m;
    FetchPhoto(records, m);
    return true;
  }
  auto answer = shop.ui.NamePrompt(caption, "Number / Last name / fragment");
  return answer && ChooseMember(shop, records, *answer);
}

// Unreachable is passed over in silence, as is Written. There is no default case, so a compiler
// that checks switches can point out a result added later.
void ReportMemberWrite(store::Shop& shop, counter::MemberWrite w) {
  switch (w) {
    case counter::MemberWrite::Written:
    case counter::MemberWrite::Unreachable:
      break;
    case counter::MemberWrite::InUse:
      shop.ui.Message("Number in use.", ui::kProblem);
      break;
    case counter::MemberWrite::OutOfRange:
      shop.ui.Message("Outside range", ui::kProblem);
      break;
    case counter::MemberWrite::NotFound:
      shop.ui.Message("Update by client", ui::kProblem);
      break;
    case counter::MemberWrite::FileError:
      shop.ui.Message("Not able to write to member.dat", ui::kProblem);
      break;
  }
}

// "NEW MEMBER": the next number from the main PC, the form, the add.
void NewMember(store::Shop& shop, ShopRecords& records) {
  // The refresh comes first, so the form is built after the main PC's settings have been asked
  // for. Without them or a proposed number no form is opened.
  if (!records.RefreshSettings()) return;
  auto proposed = records.NextMemberNumber();
  if (!proposed) return;
  ui::Form form =
      members::MemberForm(shop, store::NewMemberRecord(), members::MemberFormMode::New, *proposed);
  // No operation of the main PC's takes a membership fee apart: it is taken there.
  if (ui::Field* fee = form.Find("fee")) fee->visible = false;
  // The same form goes round the loop, so a refused entry can be corrected. Failing the entry
  // check or a number in use brings it back; any other result of the write ends the command.
  for (;;) {
    const std::string button = shop.ui.Run(form);
    if (button != "ok" && button != "next") return;
    // Started from a blank record on each pass, so nothing read from a refused entry is carried
    // into the next.
    MemberRecord m = store::NewMemberRecord();
    members::ReadMemberForm(form, m);
    if (auto problem = members::CheckMemberEntry(m)) {
      shop.ui.Message(*problem, ui::kProblem);
      members::ReshowAsAmend(form);
      continue;
    }
    const counter::MemberWrite w = records.AddMember(m);
    ReportMemberWrite(shop, w);
    // The proposed number was only a proposal: another member may hold it by the time the form is
    // accepted, and the clerk can then type a different one.
    if (w == counter::MemberWrite::InUse) {
      members::ReshowAsAmend(form);
      continue;
    }
    // The member becomes current only once the main PC has written it.
    if (w == counter::MemberWrite::Written) {
      shop.currentMember = m;
      shop.ui.Panel(
          ui::Format("New member %lld, %s", AsLongLong(m.number), m.lastName.Str().c_str()));
      shop.ui.Panel("  ");
    }
    return;
  }
}

// "Amend member": the member's form, its personal fields written back.
void AmendMember(store::Shop& shop, ShopRecords& records, bool current) {
  // The current member is read again by number rather than taken from the copy in `shop`, which
  // may be out of date. With no current member (number 0) the clerk is prompted, as for the plain
  // command.
  const bool chosen = current && shop.currentMember.number > 0
                          ? AskMember(shop, records, "", shop.currentMember.number)
                          : AskMember(shop, records, "Amend member");
  if (!chosen) return;
  MemberRecord m = shop.currentMember;
  ui::Form form = members::MemberForm(shop, m, members::MemberFormMode::Amend);
  for (;;) {
    if (shop.ui.Run(form) != "ok") return;
    // Each pass starts from the record as it was read, so fields the form does not carry keep
    // their values and a refused entry leaves no trace.
    MemberRecord amended = m;
    members::ReadMemberForm(form, amended);
    // The number says which record is being amended, so a changed one is turned back before
    // anything is sent.
    if (amended.number != m.number) {
      shop.ui.Message("Number cannot be changed", ui::kProblem);
      continue;
    }
    if (auto problem = members::CheckMemberEntry(amended)) {
      shop.ui.Message(*problem, ui::kProblem);
      continue;
    }
    const counter::MemberWrite w = records.AmendMember(amended);
    ReportMemberWrite(shop, w);
    // After a failed write the current member stays as it was read, without the clerk's changes.
    if (w == counter::MemberWrite::Written) shop.currentMember = amended;
    return;
  }
}

void FindMember(store::Shop& shop, ShopRecords& records) {
  if (!AskMember(shop, records, "Find member")) return;
  ui::Form form = members::MemberDisplayForm(shop, shop.currentMember);
  shop.ui.Run(form);
}

// Film look-up: by number, or the titles that begin with the entry, one after another.
void FindFilm(store::Shop& shop, ShopRecords& records) {
  auto entry = shop.ui.Prompt("Find film", "");
  if (!entry || entry->empty()) return;
  // A leading number above 0 makes this a look-up by number; otherwise the whole entry is used to
  // search the titles.
  const store::ItemNumber number = ui::LeadingNumber(*entry);
  store::FilmRecord film;
  // Kept outside the loop so that "next" goes on from the title last shown instead of starting
  // again.
  counter::TitleCursor cursor;
  auto any = [](const store::FilmRecord&) { return true; };
  for (;;) {
    Records r;
    if (number > 0) {
      r = records.FindFilm(number, film);
    } else {
      // Items on loan are shown too: the look-up is read-only.
      r = Records::Absent;
      for (store::FilmRecord f;;) {
        r = records.NextFilmByTitle(*entry, cursor, any, f);
        if (r != Records::Done) break;
        film = f;
        break;
      }
    }
    // In a title search this also ends the list after its last match, hence the "Finished"
    // caption; for a number it means there is no such film.
    if (r == Records::Absent) {
      shop.ui.Message(number > 0 ? ui::Format("Film %lld does not exist", AsLongLong(number))
                                 : std::string("No match found"),
                      number > 0 ? ui::kProblem : "Finished");
      return;
    }
    if (r != Records::Done) {
      if (r == Records::FilmNotPresent) shop.ui.Message(store::kFilmNotPresent, ui::kFatalError);
      return;
    }
    shop.currentFilm = film;
    ui::Form form = catalogue::FilmDisplayForm(catalogue::FilmLayout::Film);
    catalogue::FillFilmFields(form, catalogue::FormatFilm(film, shop.clock.Now()));
    // Only a title search goes on, and only on "next"; a number names one film, so its form is
    // shown once.
    if (shop.ui.Run(form) != "next" || number > 0) return;
  }
}

}  // namespace

// The handlers keep `records` by reference, so it must outlive the table. `openHelp` is copied
// into the hooks, and the rental and return handlers each carry a copy of those.
void RegisterTerminalCommands(commands::CommandTable& t, ShopRecords& records,
                              const std::function<void()>& openHelp) {
  counter::RentalHooks hooks;
  hooks.records = &records;
  hooks.openHelp = openHelp;
  // A sale has no operation of the main PC's: no retail inside a terminal's rental.
  hooks.retail = [](store::Shop& shop) -> std::optional<stock::RetailSale> {
    shop.ui.Message("Retail sales are made at the main PC", ui::kProblem);
    return std::nullopt;
  };
  // The rental code picks its member through this hook: a number it already knows skips the
  // prompt, none brings up the "Rent" prompt.
  hooks.chooseMember = [&records](store::Shop& shop, std::optional<store::MemberNumber> chosen) {
    return AskMember(shop, records, "Rent", chosen);
  };
  // Makes one handler per rate, so the rental commands differ only in the rate they pass on.
  auto rental = [hooks](counter::RateType rate) {
    return [hooks, rate](store::Shop& shop) { counter::Rental(shop, rate, std::nullopt, hooks); };
  };
  t.Register(cmd::kRent, rental(counter::RateType::Normal));
  t.Register(cmd::kOfferRental1, rental(counter::RateType::Offer1));
  t.Register(cmd::kOfferRental2, rental(counter::RateType::Offer2));
  t.Register(cmd::kOfferRental3, rental(counter::RateType::Offer3));
  t.Register(cmd::kOfferRental4, rental(counter::RateType::Offer4));
  t.Register(cmd::kDayReturnRental, rental(counter::RateType::DayReturn));
  t.Register(cmd::kReturn, [hooks](store::Shop& shop) { counter::ReturnItems(shop, hooks); });
  t.Register(cmd::kReturnThenRent,
             [hooks](store::Shop& shop) { counter::ReturnThenRent(shop, hooks); });
  for (int add : {cmd::kNewMember, cmd::kAddMember})
    t.Register(add, [&records](store::Shop& shop) { NewMember(shop, records); });
  for (int amend : {cmd::kAmendMember, cmd::kAmendMemberButton})
    t.Register(amend, [&records](store::Shop& shop) { AmendMember(shop, records, false); });
  t.Register(cmd::kAmendCurrentMember,
             [&records](store::Shop& shop) { AmendMember(shop, records, true); });
  t.Register(cmd::kFindMember, [&records](store::Shop& shop) { FindMember(shop, records); });
  t.Register(cmd::kFindFilm, [&records](store::Shop& shop) { FindFilm(shop, records); });
  t.Register(cmd::kOpenTill, [](store::Shop& shop) { printing::OpenTillDrawer(shop); });
}

TerminalSession::TerminalSession(store::Shop& shop, net::RemoteRecords& records,
                                 FrontEndHooks hooks, TerminalPrinter printer,
                                 std::function<void(const TerminalPrinter&)> savePrinter)
    : shop_(shop),
      records_(records),
      hooks_(std::move(hooks)),
      printer_(std::move(printer)),
      savePrinter_(std::move(savePrinter)) {
  // Reads `printer_` at the time of each snapshot, so a setting changed in PrinterForm holds from
  // the next one on. The hook keeps `this`, which is why the destructor must clear it.
  records_.afterSnapshot = [this](store::ConfigRecord& config) {
    ApplyTerminalPrinter(printer_, config);
  };
  Register();
}

TerminalSession::~TerminalSession() {
  // The records object outlives the session; a snapshot arriving later would otherwise call into a
  // destroyed one.
  records_.afterSnapshot = nullptr;
}

// Compares the settings before and after the form to find what the clerk changed. The lock is
// taken for each reading only, not while the form is open.
void TerminalSession::PrinterForm(void (*form)(store::Shop&)) {
  auto current = [this] {
    store::DataLock lock(shop_.dataMutex);
    return TerminalPrinterOf(shop_.config);
  };
  const TerminalPrinter shown = current();
  form(shop_);
  const TerminalPrinter chosen = current();
  // Only what the clerk changed becomes the terminal's own; the rest goes on following the
  // main PC.
  bool changed = false;
  // Both maps come from TerminalPrinterOf and must hold the same names, as `at` throws for one
  // that is missing. If one value of several differs, only that name is added to `printer_`.
  for (const auto& [name, value] : chosen)
    if (shown.at(name) != value) {
      printer_[name] = value;
      changed = true;
    }
  // `printer_` has to be up to date before the refresh below, whose snapshot has these settings
  // laid over it; in the other order the old values would cover the clerk's change.
  if (changed && savePrinter_) savePrinter_(printer_);
  // The receipt footer and every other setting stay the main PC's.
  (void)records_.RefreshSettings();
}

// The handlers keep `this`, so the table must not outlive the session. Each front-end hook is
// tested when it is called, since any of them may be empty.
void TerminalSession::Register() {
  RegisterTerminalCommands(commands_, records_, [this] {
    if (hooks_.openHelp) hooks_.openHelp();
  });
  commands_.Register(cmd::kExit, [this](store::Shop&) {
    exitRequested_ = true;
    if (hooks_.requestExit) hooks_.requestExit();
  });
  commands_.Register(cmd::kLogOff, [this](store::Shop&) { LogOff(); });
  for (int help : {cmd::kHelpContents, cmd::kUsingHelp})
    commands_.Register(help, [this](store::Shop&) {
      if (hooks_.openHelp) hooks_.openHelp();
    });
  commands_.Register(cmd::kReceipts,
                     [this](store::Shop&) { PrinterForm(printing::ReceiptPrinterSettings); });
  commands_.Register(cmd::kTillConfiguration,
                     [this](store::Shop&) { PrinterForm(printing::TillConfiguration); });
  commands_.Register(cmd::kCalendar, Calendar);
  commands_.Register(cmd::kAbout, About);
}

void TerminalSession::SetTitle(const std::string& title) {
  if (hooks_.setTitle) hooks_.setTitle(title);
}

// Returns only when someone is logged on or the terminal is to close. Both ways of returning false
// set `exitRequested_` first, so a caller may ignore the result.
bool TerminalSession::LogonLoop() {
  for (;;) {
    // Names and passwords as the main PC has them now.
    if (!records_.RefreshSettings()) {
      exitRequested_ = true;
      if (hooks_.requestExit) hooks_.requestExit();
      return false;
    }
    switch (TryLogon(shop_, false)) {
      case LogonResult::LoggedOn:
        SetTitle(WindowTitle(shop_));
        if (hooks_.refreshMenus) hooks_.refreshMenus();
        return true;
      case LogonResult::Refused:
        // Continues the outer loop, not the switch, so the settings are fetched again before the
        // next try.
        continue;
      case LogonResult::Closed:
        exitRequested_ = true;
        if (hooks_.requestExit) hooks_.requestExit();
        return false;
    }
  }
}

// The result can be dropped because a logon that fails for good leaves `exitRequested_` set, and
// Run then refuses further commands.
void TerminalSession::LogOff() {
  SetTitle("Kavendo SC");
  (void)LogonLoop();
}

void TerminalSession::Run(int command) {
  // Once exit is requested, commands that still arrive from the front end are ignored.
  if (exitRequested_) return;
  commands_.Run(shop_, command);
}

}  // namespace kv::shell
