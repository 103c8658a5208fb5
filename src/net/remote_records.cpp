/*
 * Serves a terminal's film, member, settings and picture requests by calling the main PC. Run
 * carries the remote calls: it connects on demand, replaces a dropped connection and asks the
 * clerk before trying further. The look-ups and writes turn its outcome into the counter's own
 * result codes. Rental and return commits go through SendCommit; when their answer is lost, they
 * read the member again and compare the loans before deciding whether to send a second time. The
 * calls share one connection, client_, which a transport failure clears.
 */
#include "net/remote_records.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include "counter/client_transactions.h"
#include "counter/loan_records.h"
#include "counter/pricing.h"
#include "counter/store_records.h"
#include "net/service_registration.h"
#include "store/config.h"
#include "store/dates.h"
#include "store/settings_entry.h"
#include "store/time_stamp.h"
#include "ui/captions.h"
#include "ui/text.h"
#include "ui/typed_numbers.h"

namespace kv::net {

using counter::Records;
using store::FilmRecord;
using store::MemberRecord;

std::string ServerAddress::Text() const {
  if (!localSocket.empty()) return localSocket.string();
  return host + ":" + std::to_string(port);
}

// Text without a colon is a host name alone and takes the default port; with a colon,
// ParseHostPort must accept it or there is no address. localSocket stays empty, so an address
// parsed here is reached over TCP.
std::optional<ServerAddress> ParseServerAddress(const std::string& text) {
  if (text.empty()) return std::nullopt;
  ServerAddress a;
  if (text.find(':') == std::string::npos) {
    a.host = text;
    a.port = kDefaultTcpPort;
    return a;
  }
  auto parsed = rpc::ParseHostPort(text);
  if (!parsed) return std::nullopt;
  a.host = parsed->first;
  a.port = parsed->second;
  return a;
}

std::string ServerDownText(const ServerAddress& address) {
  return "The main PC (" + address.Text() + ") cannot be reached. OK to try again.";
}

// Nothing is connected here: the first call through Run does that, so a terminal can start while
// the main PC is down.
RemoteRecords::RemoteRecords(store::Shop& shop, ServerAddress address, std::string clientText,
                             std::filesystem::path pictureDir)
    : shop_(shop),
      address_(std::move(address)),
      clientText_(std::move(clientText)),
      pictureDir_(std::move(pictureDir)) {}

RemoteRecords::~RemoteRecords() = default;

bool RemoteRecords::Connect() {
  if (client_) return true;
  std::string error;
  client_ = address_.localSocket.empty()
                ? rpc::RpcClient::ConnectTcp(address_.host, address_.port, &error)
                : rpc::RpcClient::ConnectLocal(address_.localSocket.string(), &error);
  // A connection that cannot be bound is dropped at once, so a non-null client_ is both connected
  // and bound, and the test at the top can rely on it.
  if (client_ && !client_->Bind(&error)) client_.reset();
  return client_ != nullptr;
}

// Repeats the call until it is answered, the service faults, the clerk gives up or, for a commit,
// the connection drops during the call. With commit set, GaveUp means that no connection could be
// made, so this run sent nothing.
template <typename T>
RemoteRecords::Reached RemoteRecords::Run(
    const std::function<std::optional<T>(rpc::RpcClient&, CallOutcome*)>& call,
    std::optional<T>& answer, bool commit) {
  // A connection the main PC has dropped meanwhile (a restart) is made again without a word.
  bool silent = client_ != nullptr;
  for (;;) {
    if (Connect()) {
      CallOutcome outcome;
      answer = call(*client_, &outcome);
      if (answer) return Reached::Answered;
      // The transport worked but there is no answer: the call itself failed on the other side, and
      // a new connection would not help.
      if (outcome.transportOk) return Reached::Faulted;
      client_.reset();
      // A commit may have been made before the connection dropped: the caller looks it up.
      if (commit) return Reached::Lost;
      // Allows one retry without a question, and only if a connection existed on entry. A failure
      // on a newly made connection goes to the clerk.
      if (std::exchange(silent, false)) continue;
    }
    if (shop_.ui.Ask(ServerDownText(address_), kServerCaption, ui::Buttons::OkCancel) !=
        ui::Answer::Ok)
      return Reached::GaveUp;
  }
}

// Sends through Run with commit set, so a drop during the call comes back as Lost instead of being
// repeated blindly. When afterCommitSent is set, the request still goes out but its answer is
// thrown away.
template <typename Request, typename Call>
RemoteRecords::Reached RemoteRecords::SendCommit(const Request& request, Call call,
                                                 std::optional<std::int32_t>& code) {
  return Run<std::int32_t>(
      [&](rpc::RpcClient& c, CallOutcome* o) -> std::optional<std::int32_t> {
        if (!afterCommitSent) return call(c, request, o);
        // The request goes out, and the answer is lost on the way back.
        (void)call(c, request, o);
        afterCommitSent();
        // Makes Run see a dropped connection, whatever the call returned, and so takes the caller
        // down its lost-answer path.
        if (o) o->transportOk = false;
        return std::nullopt;
      },
      code, true);
}

bool RemoteRecords::RefreshSettings() {
  std::optional<ConfigSnapshot> snapshot;
  const Reached r = Run<ConfigSnapshot>(
      [](rpc::RpcClient& c, CallOutcome* o) { return CallSettings(c, o); }, snapshot);
  if (r != Reached::Answered) return false;
  // Locked only once the answer is here, so the mutex is not held during the network wait or the
  // clerk's question. afterSnapshot runs under this lock.
  store::DataLock lock(shop_.dataMutex);
  ReadConfigSnapshot(*snapshot, shop_.heading, shop_.config);
  if (afterSnapshot) afterSnapshot(shop_.config);
  return true;
}

Records RemoteRecords::LookUpFilm(const FilmKey& key, FilmRecord& film) {
  std::optional<FilmRecord> found;
  switch (Run<FilmRecord>(
      [&key](rpc::RpcClient& c, CallOutcome* o) { return CallFilmLookup(c, key, o); }, found)) {
    case Reached::Answered:
      break;
    case Reached::Faulted:
      return Records::ReadFailed;
    case Reached::GaveUp:
    case Reached::Lost:
      return Records::Unreachable;
  }
  // Number 0 in the answer means that no film matched. The caller's film is written only on Done.
  if (found->number == 0) return Records::Absent;
  film = *found;
  return Records::Done;
}

Records RemoteRecords::LookUpMember(const MemberKey& key, MemberRecord& member) {
  std::optional<ClientMemberImage> found;
  switch (Run<ClientMemberImage>(
      [&key](rpc::RpcClient& c, CallOutcome* o) { return CallMemberLookup(c, key, o); }, found)) {
    case Reached::Answered:
      break;
    case Reached::Faulted:
      return Records::ReadFailed;
    case Reached::GaveUp:
    case Reached::Lost:
      return Records::Unreachable;
  }
  MemberRecord m = MemberFromClientImage(*found);
  if (m.number == 0) return Records::Absent;
  member = m;
  return Records::Done;
}

// Sends the number as text in the key's pattern, with 0 as the place to search from: film 1234
// goes out as "1234".
Records RemoteRecords::FindFilm(store::ItemNumber number, FilmRecord& film) {
  // The service reads larger numbers as titles.
  if (number < 1 || number > store::kMaxClientNumber) return Records::Absent;
  return LookUpFilm(MakeFilmKey(0, std::to_string(number)), film);
}

Records RemoteRecords::NextFilmByTitle(std::string_view pattern, counter::TitleCursor& cursor,
                                       const std::function<bool(const FilmRecord&)>& accept,
                                       FilmRecord& film) {
  for (;;) {
    FilmRecord found;
    const Records r = LookUpFilm(MakeFilmKey(cursor.after, pattern), found);
    if (r != Records::Done) return r;
    // The cursor moves past rejected films too, so the loop advances and the next call continues
    // after the film returned here. A failed look-up leaves it where it was, and the search can be
    // resumed.
    cursor.after = found.number;
    // Films out on loan are skipped before accept is asked. Each skipped film costs one more call
    // to the main PC.
    if (found.onLoanTo == 0 && accept(found)) {
      film = found;
      return Records::Done;
    }
  }
}

Records RemoteRecords::FindMember(store::MemberNumber number, MemberRecord& member) {
  if (number < 1 || number > store::kMaxClientNumber) return Records::Absent;
  return LookUpMember(MakeMemberKey(0, std::to_string(number)), member);
}

// One step of a search: the caller passes the number of the last member found as `after` to get
// the next.
Records RemoteRecords::NextMemberByName(std::string_view lastPattern, std::string_view firstPattern,
                                        store::MemberNumber after, MemberRecord& member) {
  return LookUpMember(MakeMemberKey(after, lastPattern, firstPattern), member);
}

namespace {

// Whole days from the rental stamp to the due stamp, as the main PC counts from its own day.
std::int32_t DaysBetween(std::string_view rented, std::string_view due) {
  // Skips the first five characters of the stamp to reach its date. The min matters for a shorter
  // stamp, where substr would throw; it gives an empty date text instead.
  auto day = [](std::string_view stamp) {
    const store::DayMonthYear d =
        store::SplitBareDate(stamp.substr(std::min<std::size_t>(5, stamp.size())));
    return store::DayNumber(d.year, d.month, d.day);
  };
  const long days = day(due) - day(rented);
  // A due date before the rental date counts as 0 days: a difference of -1 gives 0, while 30 June
  // to 2 July gives 2.
  return static_cast<std::int32_t>(days < 0 ? 0 : days);
}

// Clears the field first, so no old bytes go out, and copies at most size - 1 characters, so a
// zero always ends the text: a 10-byte field takes 9. The size must be at least 1, or size - 1
// wraps round.
void CopyText(char* to, std::size_t size, std::string_view text) {
  std::memset(to, 0, size);
  std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}

// The main PC's answers to a commit, as the counter's own checks would have reported them.
Records FromClientCode(std::int32_t code) {
  using namespace counter::client_code;
  // Codes that are not listed also end as Moved, through the default.
  switch (code) {
    case kCommitted:
      return Records::Done;
    case kOutOfRange:
      return Records::MemberNotPresent;
    case kFileError:
      return Records::FilmNotPresent;
    case kNotFound:   // deleted meanwhile
    case kLimit:      // the member's loans changed
    case kLoanState:  // an item went out, or came back, meanwhile
    default:
      return Records::Moved;
  }
}

// Compares slot by slot, so the same items in other slots count as a change.
bool SameLoans(const MemberRecord& m, const std::array<std::int64_t, counter::kLoanSlots>& loans) {
  for (int s = 0; s < counter::kLoanSlots; ++s)
    if (m.onLoan[s] != loans[static_cast<std::size_t>(s)]) return false;
  return true;
}

bool HoldsItem(const MemberRecord& m, store::ItemNumber item) {
  for (int s = 0; s < counter::kLoanSlots; ++s)
    if (m.onLoan[s] == item) return true;
  return false;
}

}  // namespace

// Reads the member and the newly chosen films again without writing anything. A record that is now
// absent becomes Moved, since it was there when the rental was put together; other failures are
// passed on.
Records RemoteRecords::CheckRental(const counter::RentalCommit& rental) {
  const counter::RentalTransaction& t = rental.t;
  MemberRecord stored;
  if (Records r = FindMember(rental.member.number, stored); r != Records::Done)
    return r == Records::Absent ? Records::Moved : r;
  if (!SameLoans(stored, t.loanSnapshot)) return Records::Moved;
  for (int s = 0; s < counter::kLoanSlots; ++s) {
    // Slots filled by earlier rentals are skipped: their films are rightly on loan and would fail
    // the test below.
    if (!t.newSlot[static_cast<std::size_t>(s)]) continue;
    FilmRecord film;
    const Records r = FindFilm(rental.member.onLoan[s], film);
    if (r == Records::Absent) return Records::Moved;  // deleted meanwhile
    if (r != Records::Done) return r;
    if (film.onLoanTo != 0) return Records::Moved;
  }
  return Records::Done;
}

// Builds one request and sends it until its fate is known. Each resend uses the same request, so
// amounts and items cannot differ between tries.
Records RemoteRecords::CommitRental(counter::RentalCommit& rental) {
  const counter::RentalTransaction& t = rental.t;
  const MemberRecord& m = rental.member;
  counter::ClientRentalRequest request;
  std::memset(&request, 0, sizeof request);
  CopyText(request.clientText, sizeof request.clientText, clientText_);
  request.member = m.number;
  std::vector<store::ItemNumber> items;
  int i = 0;
  // Packs the new items to the front of the request: new slots 2 and 5 become entries 0 and 1. The
  // unused entries stay zero from the memset.
  for (int s = 0; s < counter::kLoanSlots; ++s) {
    if (!t.newSlot[static_cast<std::size_t>(s)]) continue;
    request.items[i] = m.onLoan[s];
    // The main PC dates the loan from its own day; the period is the terminal's.
    request.days[i] = t.rate == counter::RateType::DayReturn
                          ? 0
                          : DaysBetween(m.onLoanRented[s].View(), m.onLoanDue[s].View());
    // Kept for the check after a lost answer, which must ask about the new items only.
    items.push_back(m.onLoan[s]);
    ++i;
  }
  request.offer = counter::OfferNumber(t.rate);
  request.balanceBefore = static_cast<float>(t.balanceBefore);
  request.balanceAfter = m.balance.Get();
  // Only what this rental adds: a total of 12.50 with 8.00 from before sends 4.50.
  request.rentalValue = static_cast<float>(store::AsDouble(m.transactionTotal) - t.previousValue);
  request.takings = static_cast<float>(t.takings);
  request.rentalCredits = m.rentalCredits.Get();

  for (;;) {
    std::optional<std::int32_t> code;
    const Reached r = SendCommit(request, CallClientRental, code);
    if (r == Reached::Answered) return FromClientCode(*code);
    if (r == Reached::Faulted) return Records::WriteFailed;
    if (r == Reached::GaveUp) return Records::Unreachable;
    // The answer was lost: the items on loan to the member now tell whether it was made.
    afterCommitSent = nullptr;
    MemberRecord now;
    const Records found = FindMember(m.number, now);
    if (found == Records::Unreachable) return Records::Unreachable;
    if (found != Records::Done) return Records::Moved;
    int held = 0;
    for (store::ItemNumber item : items) held += HoldsItem(now, item) ? 1 : 0;
    // Every new item is on loan to the member, so the commit was made. An empty list would match 0
    // with 0 and prove nothing, hence the second test.
    if (held == static_cast<int>(items.size()) && !items.empty()) return Records::Done;
    // With three new items, one or two held means that something else happened meanwhile. Only
    // none held and loans equal to the snapshot lets the loop send again.
    if (held != 0 || !SameLoans(now, t.loanSnapshot)) return Records::Moved;
    // Not made: send it again.
  }
}

// Checks the member and films afresh, works out late charges, lets the caller settle the money,
// then sends the return. Nothing is sent before settle has run, because the request carries the
// amounts it leaves in `back`.
Records RemoteRecords::CommitReturn(counter::ReturnCommit& back) {
  MemberRecord stored;
  if (Records r = FindMember(back.memberNumber, stored); r != Records::Done)
    return r == Records::Absent ? Records::Moved : r;
  if (!SameLoans(stored, back.snapshot)) return Records::Moved;

  // One copy of the settings serves the whole return, so a refresh in between cannot change the
  // charges halfway.
  const store::ConfigRecord config = store::SettingsSnapshot(shop_);
  std::vector<FilmRecord> films;
  for (store::ItemNumber item : back.ticked) {
    FilmRecord film;
    const Records r = FindFilm(item, film);
    if (r == Records::Unreachable) return r;
    // The service takes back only items on loan to the member: anything else moved meanwhile.
    if (r != Records::Done || film.onLoanTo != stored.number) return Records::Moved;
    films.push_back(film);
  }

  // The late charges as the counter's own return finds them; the money goes with the return.
  back.late.clear();
  // Counted from zero on each call, so a repeated attempt does not add the same charges twice.
  back.overdue = 0;
  for (const FilmRecord& film : films)
    if (auto late = counter::LateCharge(config, film, back.now)) {
      back.overdue += static_cast<double>(late->charge);
      back.late.push_back(*late);
    }
  // These values stand if settle is not run: the balance is unchanged and no money is taken.
  back.balanceBefore = stored.balance.Get();
  back.balanceAfter = back.balanceBefore;
  back.takings = 0;
  // settle is skipped when there is no late charge and the stored balance is not above zero. It
  // sees the member as just read.
  if (back.settle && (back.overdue != 0 || stored.balance > 0)) {
    back.member = stored;
    back.settle(back);
  }

  counter::ClientReturnRequest request;
  std::memset(&request, 0, sizeof request);
  CopyText(request.clientText, sizeof request.clientText, clientText_);
  request.member = stored.number;
  // The second bound keeps the loop inside the request's item array.
  for (std::size_t i = 0; i < back.ticked.size() && i < counter::kLoanSlots; ++i)
    request.items[i] = back.ticked[i];
  request.balanceBefore = back.balanceBefore;
  request.balanceAfter = back.balanceAfter;
  request.takings = static_cast<float>(back.takings);

  for (;;) {
    std::optional<std::int32_t> code;
    const Reached r = SendCommit(request, CallClientReturn, code);
    if (r == Reached::Answered) {
      if (*code != counter::client_code::kCommitted) return FromClientCode(*code);
      break;
    }
    if (r == Reached::Faulted) return Records::WriteFailed;
    if (r == Reached::GaveUp) return Records::Unreachable;
    // Cleared so that a resend takes the plain path in SendCommit and its answer counts.
    afterCommitSent = nullptr;
    MemberRecord now;
    const Records found = FindMember(stored.number, now);
    if (found == Records::Unreachable) return Records::Unreachable;
    if (found != Records::Done) return Records::Moved;
    int held = 0;
    for (store::ItemNumber item : back.ticked) held += HoldsItem(now, item) ? 1 : 0;
    // The reverse of the rental check: with two items ticked, none held means the return was made,
    // both held with unchanged loans means send again, and one held means Moved.
    if (held == 0) break;  // it was made
    if (held != static_cast<int>(back.ticked.size()) || !SameLoans(now, back.snapshot))
      return Records::Moved;
  }

  // What the main PC wrote, as the counter's own return makes it, for the steps that follow.
  store::ConfigRecord figures = config;
  const std::string stamp = store::MakeTimeStamp(back.now);
  // Starts from the record read before the send, not from a new look-up. figures is a local copy,
  // so nothing done to it here reaches shop_.config.
  MemberRecord updated = stored;
  updated.balance = counter::ClientBalance(stored.balance, back.balanceBefore, back.balanceAfter);
  for (const FilmRecord& film : films) {
    back.titles.push_back(film.title.Str());
    counter::RecordItemReturn(figures, updated, film.number, film.lastRental.View(), stamp);
  }
  if (!counter::HoldsItems(updated)) updated.transactionOpen = 0;
  // Callers get the member as he stands after the return only on Done; the earlier exits leave
  // this step out.
  back.member = updated;
  return Records::Done;
}

std::optional<store::MemberNumber> RemoteRecords::NextMemberNumber() {
  std::optional<std::string> text;
  if (Run<std::string>([](rpc::RpcClient& c, CallOutcome* o) { return CallNextMemberNumber(c, o); },
                       text) != Reached::Answered)
    return std::nullopt;
  // The number arrives as text; a value below 1 counts as no number.
  const store::MemberNumber n = ui::LeadingNumber(*text);
  if (n < 1) return std::nullopt;
  return n;
}

counter::MemberWrite RemoteRecords::AddMember(const MemberRecord& member) {
  std::optional<std::int32_t> code;
  // Built once before Run, so a repeated call sends the same image.
  const ClientMemberImage image = ClientImageOf(member);
  switch (Run<std::int32_t>(
      [&](rpc::RpcClient& c, CallOutcome* o) { return CallAddMember(c, image, o); }, code)) {
    case Reached::Answered:
      // The false tells MemberWriteFromCode that the code answers an addition; AmendMember passes
      // true.
      return counter::MemberWriteFromCode(*code, false);
    case Reached::Faulted:
      return counter::MemberWrite::FileError;
    case Reached::GaveUp:
    case Reached::Lost:
      break;
  }
  return counter::MemberWrite::Unreachable;
}

counter::MemberWrite RemoteRecords::AmendMember(const MemberRecord& member) {
  std::optional<std::int32_t> code;
  const ClientMemberImage image = ClientImageOf(member);
  switch (Run<std::int32_t>(
      [&](rpc::RpcClient& c, CallOutcome* o) { return CallAmendMember(c, image, o); }, code)) {
    case Reached::Answered:
      return counter::MemberWriteFromCode(*code, true);
    case Reached::Faulted:
      return counter::MemberWrite::FileError;
    case Reached::GaveUp:
    case Reached::Lost:
      break;
  }
  return counter::MemberWrite::Unreachable;
}

std::optional<std::filesystem::path> RemoteRecords::FetchPicture(std::string_view name) {
  // A name of 39 characters passes and one of 40 does not. Separators and colons are refused
  // because the name is joined to pictureDir_ below.
  if (name.empty() || name.size() >= 40 || name.find_first_of("/\\:") != std::string_view::npos)
    return std::nullopt;
  std::string bytes;
  // -1 means that the size is not known yet; the first answer sets it.
  std::int32_t size = -1;
  for (;;) {
    FileChunk chunk;
    std::memset(&chunk, 0, sizeof chunk);
    CopyText(chunk.name, sizeof chunk.name, name);
    // Asks for the part that follows the bytes already held.
    chunk.offset = static_cast<std::int32_t>(bytes.size());
    std::optional<FileChunk> got;
    if (Run<FileChunk>(
            [&chunk](rpc::RpcClient& c, CallOutcome* o) { return CallFetchFile(c, chunk, o); },
            got) != Reached::Answered)
      return std::nullopt;
    // In an answer, offset carries the size of the whole file, and zero or less means there is no
    // picture. The size from the first answer holds for the whole fetch.
    if (size < 0) {
      size = got->offset;
      if (size <= 0) return std::nullopt;
    } else if (got->offset == 0) {
      return std::nullopt;  // gone meanwhile
    }
    // Cuts the last block to what is still missing: with blocks of 4096 bytes, a file of 10000 is
    // taken as 4096, 4096 and 1808.
    const std::size_t take =
        std::min<std::size_t>(sizeof got->data, static_cast<std::size_t>(size) - bytes.size());
    bytes.append(reinterpret_cast<const char*>(got->data), take);
    if (bytes.size() >= static_cast<std::size_t>(size)) break;
  }
  std::error_code ec;
  std::filesystem::create_directories(pictureDir_, ec);
  const std::filesystem::path path = pictureDir_ / std::string(name);
  // Opened only when all bytes are in, so a fetch that breaks off leaves an earlier copy of the
  // picture untouched. A folder that could not be made shows up as a failed open.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) return std::nullopt;
  return path;
}

}  // namespace kv::net
