// kavendo-client: a terminal client of the client-terminal service and its load generator.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "client_tool.h"
#include "net/client_calls.h"
#include "net/service_registration.h"
#include "store/data_file.h"
#include "ui/char_set.h"

namespace {

using namespace kv;
using client_tool::Target;

// Goes to stderr, so the help does not mix with what a command prints on stdout. The 2 becomes the
// exit status for a bad command line.
int Usage() {
  std::cerr
      << "usage: kavendo-client (--server HOST:PORT | --local PATH | --data DIR) COMMAND ...\n"
         "  film NUMBER|PATTERN [--after N]          look a film up (pattern: ? any character)\n"
         "  member NUMBER|PATTERN [--first F] [--after N]\n"
         "  settings                                 the shop's settings snapshot\n"
         "  next-member                              the next free member number\n"
         "  fetch NAME [--out FILE]                  fetch a file of the data directory\n"
         "  add-member NUMBER FIELD=VALUE...         fields: lastName firstName title road town\n"
         "  amend-member NUMBER FIELD=VALUE...         state postCode telephone1 telephone2 pin\n"
         "                                             comment comment2 email category ...\n"
         "  rent MEMBER ITEM[:DAYS]... [--client T] [--before B] [--after A] [--value V]\n"
         "       [--takings T] [--credits C] [--offer K]\n"
         "  return MEMBER ITEM... [--client T] [--before B] [--after A] [--takings T]\n"
         "  bench [--connections N] [--seconds S] [--rounds R] [--mix film=8,member=1,settings=1]\n"
         "        [--max-film N] [--max-member N]\n"
         "  churn [--connections N] [--seconds S] [--first-member M] [--items K]\n"
         "        connection c rents and returns items c*K+1..c*K+K for member M+c\n"
         "--data DIR reads the bindings the server published in DIR/Autohandle_rpct.\n";
  return 2;
}

// The wire's texts are in the shop's 8-bit set; this terminal speaks UTF-8.
std::string Text(const char* data, std::size_t size) {
  // strnlen stops at the first NUL or at size, so a field filled to its last byte without a NUL is
  // still read within its bounds.
  return ui::ToUtf8(std::string_view(data, strnlen(data, size)));
}

template <std::size_t N>
std::string Text(const store::FixedText<N>& t) {
  return ui::ToUtf8(t.View());
}

// A text typed on this terminal (UTF-8) in the shop's set; nothing, with a message, when the
// set cannot hold it.
std::optional<std::string> ShopText(const std::string& typed) {
  std::optional<std::string> text = ui::FromUtf8(typed);
  if (!text) std::cerr << "Not in the shop's character set (Windows-1252): " << typed << "\n";
  return text;
}

// Number 0 in the answer stands for no match, so it is tested before anything is printed. The
// fields are wrappers, and printf cannot convert a class object, hence Get() for numbers and
// Text(...).c_str() for texts.
void PrintFilm(const store::FilmRecord& f) {
  if (f.number == 0) {
    std::printf("Not found\n");
    return;
  }
  std::printf("Number: %lld\nTitle: %s\nCategory: %s\nFormat: %s\nCharge band: %d\n",
              static_cast<long long>(f.number.Get()), Text(f.title).c_str(),
              Text(f.category).c_str(), Text(f.format).c_str(), f.chargeBand.Get());
  std::printf("Rentals: %d  Revenue: %.2f\nLast rental: %s\nOn loan to: %lld  Due: %s\n",
              f.rentalCount.Get(), static_cast<double>(f.totalRevenue.Get()),
              Text(f.lastRental).c_str(), static_cast<long long>(f.onLoanTo.Get()),
              Text(f.dueBack).c_str());
}

void PrintMember(const store::MemberRecord& m) {
  if (m.number == 0) {
    std::printf("Not found\n");
    return;
  }
  std::printf("Number: %lld\nName: %s %s %s\nRoad: %s\nTown: %s\nTelephone: %s\n",
              static_cast<long long>(m.number.Get()), Text(m.title).c_str(),
              Text(m.firstName).c_str(), Text(m.lastName).c_str(), Text(m.road).c_str(),
              Text(m.town).c_str(), Text(m.telephone1).c_str());
  std::printf("Balance: %.2f  Rental credits: %d  Rented: %d\nOn loan:",
              static_cast<double>(m.balance.Get()), m.rentalCredits.Get(), m.totalRented.Get());
  // The ten loan slots are tested one by one, so an empty slot (item number 0) does not hide a
  // loan in a later one. With no loans the line ends after its label.
  for (int i = 0; i < 10; ++i)
    if (m.onLoan[i] != 0)
      std::printf(" %lld (due %s)", static_cast<long long>(m.onLoan[i].Get()),
                  Text(m.onLoanDue[i]).c_str());
  std::printf("\n");
}

// Member fields settable from the command line.
bool SetMemberField(store::MemberRecord& m, const std::string& name, const std::string& v) {
  // The table is rebuilt on each call because its lambdas hold references to this call's m and v
  // and must not outlive it. Number fields go through atoi or strtof, so text that is not a number
  // sets 0.
  std::map<std::string, std::function<void()>> setters = {
      {"title", [&] { m.title = v; }},
      {"firstName", [&] { m.firstName = v; }},
      {"lastName", [&] { m.lastName = v; }},
      {"road", [&] { m.road = v; }},
      {"town", [&] { m.town = v; }},
      {"state", [&] { m.state = v; }},
      {"postCode", [&] { m.postCode = v; }},
      {"telephone1", [&] { m.telephone1 = v; }},
      {"telephone2", [&] { m.telephone2 = v; }},
      {"pin", [&] { m.pin = v; }},
      {"comment", [&] { m.comment = v; }},
      {"comment2", [&] { m.comment2 = v; }},
      {"email", [&] { m.email = v; }},
      {"creditCard", [&] { m.creditCard = v; }},
      {"ccExpiry", [&] { m.ccExpiry = v; }},
      {"family1", [&] { m.family1 = v; }},
      {"family2", [&] { m.family2 = v; }},
      {"drivingLicence", [&] { m.drivingLicence = v; }},
      {"social", [&] { m.social = v; }},
      {"dateOfBirth", [&] { m.dateOfBirth = v; }},
      {"joinDate", [&] { m.joinDate = v; }},
      {"category", [&] { m.category = std::atoi(v.c_str()); }},
      {"totalRented", [&] { m.totalRented = std::atoi(v.c_str()); }},
      {"rentalCredits", [&] { m.rentalCredits = std::atoi(v.c_str()); }},
      {"discount", [&] { m.discount = std::strtof(v.c_str(), nullptr); }},
  };
  auto it = setters.find(name);
  if (it == setters.end()) return false;
  it->second();
  return true;
}

// Reads the bindings file line by line and fills target. A local socket line ends the search at
// once, while a TCP line is only remembered, so a local socket wins even when it is listed after a
// TCP port. False means that the file could not be read or held neither kind.
bool ResolveTarget(const std::string& dataDir, Target& target) {
  auto text = store::ReadWholeFile(dataDir, net::kBindingsFile);
  if (!text) return false;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    const std::string local = "ncacn_unix_stream:[";
    const std::string tcp = "ncacn_ip_tcp:";
    // The prefix test comes first, so back() is not reached for an empty line. The path is what
    // lies between the brackets: the length leaves out the prefix and the closing bracket.
    if (line.rfind(local, 0) == 0 && line.back() == ']') {
      target.localPath = line.substr(local.size(), line.size() - local.size() - 1);
      return true;
    }
    if (line.rfind(tcp, 0) == 0 && line.back() == ']') {
      // Host and port are split at the last '['. For ncacn_ip_tcp:shop[5000] the host is shop, and
      // atoi reads 5000 and stops at the ']'.
      auto open = line.rfind('[');
      target.host = line.substr(tcp.size(), open - tcp.size());
      target.port = static_cast<std::uint16_t>(std::atoi(line.c_str() + open + 1));
    }
  }
  return !target.host.empty();
}

// Takes the first NAME VALUE pair out of args and returns the value, so that only positional words
// remain: film 7 --after 5 becomes film 7 and gives 5. Call it for each option before counting or
// indexing args. A name that is the last word has no value, is not matched and stays in args.
std::string Option(std::vector<std::string>& args, const std::string& name,
                   const std::string& fallback = {}) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == name) {
      std::string v = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i + 2));
      return v;
    }
  }
  return fallback;
}

// Turns a failed call into a message and exit status 1, so callers can return it directly. The
// fault number is shown only when the transport held. std::hex stays set on the stream, so
// std::dec puts it back.
int Failed(const net::CallOutcome& o) {
  if (!o.transportOk)
    std::cerr << "The call failed: the connection was lost.\n";
  else
    std::cerr << "The call failed with fault status " << o.fault << " (0x" << std::hex << o.fault
              << std::dec << ").\n";
  return 1;
}

// Fills a fixed text field of a request. Clearing the whole field first leaves zeros after the
// text, and copying at most size - 1 bytes keeps a final NUL: with size 8, kavendo-client becomes
// kavendo. size must be at least 1.
void CopyText(char* to, std::size_t size, const std::string& text) {
  std::memset(to, 0, size);
  std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Target target;
  // These options are taken out wherever they stand on the line, so that args[0] is the command
  // afterwards. When more than one is given, --local wins over --server and --server over --data.
  std::string server = Option(args, "--server"), local = Option(args, "--local"),
              data = Option(args, "--data");
  if (!local.empty()) {
    target.localPath = local;
  } else if (!server.empty()) {
    auto hp = net::rpc::ParseHostPort(server);
    if (!hp) return Usage();
    target.host = hp->first;
    target.port = hp->second;
  } else if (!data.empty()) {
    if (!ResolveTarget(data, target)) {
      std::cerr << "No server bindings published in " << data << "\n";
      return 1;
    }
  } else {
    target.host = "127.0.0.1";
    target.port = net::kDefaultTcpPort;
  }
  if (args.empty()) return Usage();
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "bench") return client_tool::Bench(target, args);
  if (command == "churn") return client_tool::Churn(target, args);

  std::string error;
  auto client = client_tool::Connect(target, &error);
  if (!client || !client->Bind(&error)) {
    std::cerr << "Cannot reach the server: " << error << "\n";
    return 1;
  }
  net::CallOutcome outcome;

  if (command == "film" || command == "member") {
    std::string after = Option(args, "--after", "0"), first = Option(args, "--first");
    if (args.size() != 1) return Usage();
    std::int64_t afterNumber = std::atoll(after.c_str());
    const std::optional<std::string> pattern = ShopText(args[0]), firstName = ShopText(first);
    if (!pattern || !firstName) return 2;
    if (command == "film") {
      auto film = net::CallFilmLookup(*client, net::MakeFilmKey(afterNumber, *pattern), &outcome);
      if (!film) return Failed(outcome);
      // A lookup without a match is still a completed call: Not found is printed and the exit
      // status is 0.
      PrintFilm(*film);
    } else {
      auto m = net::CallMemberLookup(*client, net::MakeMemberKey(afterNumber, *pattern, *firstName),
                                     &outcome);
      if (!m) return Failed(outcome);
      PrintMember(net::MemberFromClientImage(*m));
    }
    return 0;
  }
  if (command == "settings") {
    auto s = net::CallSettings(*client, &outcome);
    if (!s) return Failed(outcome);
    for (int i = 0; i < 6; ++i)
      std::printf("Heading %d: %s\n", i + 1, Text(s->headingLines[i], 60).c_str());
    std::printf("Return deadline: %s\nTransaction: %d\nTakings today: %.2f\nLast day: %.2f\n",
                Text(s->returnDeadline, 6).c_str(), s->transactionNumber.Get(),
                static_cast<double>(s->takingsToday.Get()),
                static_cast<double>(s->takingsLastDay.Get()));
    // Entry 0 of each log is read as the day's count, not as an item number.
    std::printf("Rentals today: %lld\nReturns today: %lld\nCurrency: %s\n",
                static_cast<long long>(s->rentalsLog[0].Get()),
                static_cast<long long>(s->returnsLog[0].Get()), Text(s->currencySymbol, 6).c_str());
    return 0;
  }
  if (command == "next-member") {
    auto n = net::CallNextMemberNumber(*client, &outcome);
    if (!n) return Failed(outcome);
    std::printf("%s\n", n->c_str());
    return 0;
  }
  if (command == "fetch") {
    std::string out = Option(args, "--out");
    if (args.size() != 1) return Usage();
    net::FileChunk chunk{};
    CopyText(chunk.name, sizeof chunk.name, args[0]);
    std::string bytes;
    std::int32_t size = -1;
    // Fetches the file in pieces, taking at most 2000 bytes from each answer. A file of 4500 bytes
    // needs three calls, at offsets 0, 2000 and 4000, which add 2000, 2000 and 500 bytes. The loop
    // has no condition because the size is known only after the first answer.
    for (std::int32_t offset = 0;;) {
      chunk.offset = offset;
      auto got = net::CallFetchFile(*client, chunk, &outcome);
      if (!got) return Failed(outcome);
      if (offset == 0) {
        // In the answer, offset carries the size of the whole file and not a position. It is read
        // once, from the first answer, and 0 means that there is nothing to fetch.
        size = got->offset;
        if (size == 0) {
          std::cerr << "Cannot fetch " << args[0] << " (missing, empty or not a plain name)\n";
          return 1;
        }
      }
      std::int32_t n = std::min<std::int32_t>(2000, size - offset);
      bytes.append(reinterpret_cast<const char*>(got->data), static_cast<std::size_t>(n));
      offset += n;
      if (offset >= size) break;
    }
    // The bytes are held back until the last piece has arrived, so a call that fails midway writes
    // no output.
    if (out.empty()) {
      std::cout << bytes;
    } else {
      std::ofstream(out, std::ios::binary) << bytes;
    }
    return 0;
  }
  if (command == "add-member" || command == "amend-member") {
    if (args.empty()) return Usage();
    const std::int64_t number = std::atoll(args[0].c_str());
    store::MemberRecord m;
    std::memset(&m, 0, sizeof m);
    if (command == "amend-member") {
      // An amendment starts from the record the server holds, so fields not named on the command
      // line go back as they were. A new member starts from zeros with category 1.
      auto current = net::CallMemberLookup(*client, net::MakeMemberKey(0, args[0]), &outcome);
      if (!current) return Failed(outcome);
      m = net::MemberFromClientImage(*current);
      if (m.number == 0) m.number = number;  // let the server answer "not found"
    } else {
      m.number = number;
      m.category = 1;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
      // Splits at the first '=', so a value may itself contain one: comment=a=b sets comment to
      // a=b. The fields are all checked before the call below, so one bad field means that nothing
      // is added or amended.
      auto eq = args[i].find('=');
      if (eq == std::string::npos) {
        std::cerr << "Unknown field: " << args[i] << "\n";
        return 2;
      }
      const std::optional<std::string> value = ShopText(args[i].substr(eq + 1));
      if (!value) return 2;
      if (!SetMemberField(m, args[i].substr(0, eq), *value)) {
        std::cerr << "Unknown field: " << args[i] << "\n";
        return 2;
      }
    }
    auto image = net::ClientImageOf(m);
    auto code = command == "add-member" ? net::CallAddMember(*client, image, &outcome)
                                        : net::CallAmendMember(*client, image, &outcome);
    if (!code) return Failed(outcome);
    std::printf("Result: %d\n", *code);
    // Exit status 0 is a result of 0, and 3 is any other result the server gave. 1 is used when no
    // result came back and 2 for bad arguments.
    return *code == 0 ? 0 : 3;
  }
  if (command == "rent" || command == "return") {
    // The options are taken out for both commands, so the words left are the member and the items.
    // A return reads --value, --credits and --offer too but does not send them.
    std::string clientText = Option(args, "--client", "kavendo-client");
    float before = std::strtof(Option(args, "--before", "0").c_str(), nullptr);
    float after = std::strtof(Option(args, "--after", "0").c_str(), nullptr);
    float takings = std::strtof(Option(args, "--takings", "0").c_str(), nullptr);
    float value = std::strtof(Option(args, "--value", "0").c_str(), nullptr);
    int credits = std::atoi(Option(args, "--credits", "0").c_str());
    int offer = std::atoi(Option(args, "--offer", "0").c_str());
    // The member and at most ten items, so slot i - 1 below runs from 0 to 9.
    if (args.empty() || args.size() > 11) return Usage();
    std::optional<std::int32_t> code;
    if (command == "rent") {
      counter::ClientRentalRequest r{};
      CopyText(r.clientText, sizeof r.clientText, clientText);
      r.member = std::atoll(args[0].c_str());
      for (std::size_t i = 1; i < args.size(); ++i) {
        auto colon = args[i].find(':');
        // atoll stops at the colon, so 512:3 gives item 512 for 3 days; a plain 512 gets 1 day.
        r.items[i - 1] = std::atoll(args[i].c_str());
        r.days[i - 1] = colon == std::string::npos ? 1 : std::atoi(args[i].c_str() + colon + 1);
      }
      r.offer = offer;
      r.balanceBefore = before;
      r.balanceAfter = after;
      r.rentalValue = value;
      r.takings = takings;
      r.rentalCredits = credits;
      code = net::CallClientRental(*client, r, &outcome);
    } else {
      counter::ClientReturnRequest r{};
      CopyText(r.clientText, sizeof r.clientText, clientText);
      r.member = std::atoll(args[0].c_str());
      for (std::size_t i = 1; i < args.size(); ++i) r.items[i - 1] = std::atoll(args[i].c_str());
      r.balanceBefore = before;
      r.balanceAfter = after;
      r.takings = takings;
      code = net::CallClientReturn(*client, r, &outcome);
    }
    if (!code) return Failed(outcome);
    std::printf("Result: %d\n", *code);
    return *code == 0 ? 0 : 3;
  }
  return Usage();
}
