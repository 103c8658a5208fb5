// A counter terminal beside the main PC on the same shop, in one run, interleaved round by round:
//   - a 3-item rental as the clerk makes it (member by number, two items by number and one by
//     title, "Film number:" left empty to finish): at the terminal through RemoteRecords over the
//     loopback to the client-terminal service of this process (settings snapshot at the start and
//     before the commit, the look-ups, the commit's own look-ups and operation 7), at the main PC
//     through StoreRecords on the shop's files;
//   - the title look-up a terminal makes (operation 0 with a title prefix through RemoteRecords:
//     first match, next match, no match) against the main PC's (StoreRecords) of the same prefix.
// Each figure is the median of the rounds; each ratio is the terminal's over the main PC's of the
// figures printed. Targets: the rental within 2x, the title look-up within 1.5x at 1,000,000 films.
//
// Sizes: 10,000 and 1,000,000 films with a fifth as many members, or the comma-separated film
// counts of KV_TERMINAL_FILMS. KV_TERMINAL_ROUNDS sets the rounds (default 21).
//
// The main PC's rental saves kv.cfg after the commit (a checkpoint of the journal: the record
// files, bun4.dat, kv.cfg and its folder synced); the terminal's leaves that to the main PC, so
// its commit syncs the journal only.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "commands/command_numbers.h"
#include "commands/command_table.h"
#include "counter/rental.h"
#include "counter/store_records.h"
#include "counter_bench_shop.h"
#include "net/client_wire.h"
#include "net/remote_records.h"
#include "net/rpc/pdu.h"
#include "net/service_registration.h"
#include "shell/terminal_session.h"
#include "store/config.h"
#include "store/record_files.h"

namespace {

using namespace kv;

// Look-ups a round makes of each kind, so that one figure is not a single clock reading.
constexpr int kCallsPerRound = 100;

// The clerk of the rental: the member's number at "Rent", then the items in turn at
// "Film number:" and an empty entry to finish; a title search's first offer is taken.
class RentalClerk final : public bench::ScriptedClerk {
 public:
  std::string member;
  std::vector<std::string> items;

  void Begin() { next_ = 0; }
  std::optional<ui::NameAnswer> NamePrompt(std::string_view, std::string_view) override {
    return ui::NameAnswer{member, ""};
  }
  std::optional<std::string> Prompt(std::string_view caption, std::string_view,
                                    ui::PromptKind) override {
    if (caption != "Film number:") return std::nullopt;
    return next_ < items.size() ? items[next_++] : std::string();
  }
  ui::Answer Ask(std::string_view, std::string_view caption, ui::Buttons) override {
    return caption.starts_with("Search") ? ui::Answer::Yes : ui::Answer::Cancel;
  }
  // The rental form asks for its items as it opens, until the empty entry closes it.
  std::string Run(ui::Form& form) override {
    while (form.actionDue)
      if (form.RunDueAction()) return std::string();
    return "ok";
  }

 private:
  std::size_t next_ = 0;
};

using Shop = bench::CounterShop<RentalClerk>;

// The wire's own floor: a loopback TCP round trip of a film look-up's sizes (a 38-byte key in, a
// 264-byte record out) to a plain blocking echo in a process of its own, made before any thread
// starts.
class RawEcho {
 public:
  static constexpr std::size_t kRequest = net::rpc::kRequestHeaderSize + sizeof(net::FilmKey);
  static constexpr std::size_t kAnswer = net::rpc::kResponseHeaderSize + 264;

  RawEcho() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
        ::listen(listener, 8) != 0)
      std::abort();
    port_ = a.sin_port;
    child_ = ::fork();
    if (child_ < 0) std::abort();
    if (child_ == 0) Serve(listener);
    ::close(listener);
  }
  ~RawEcho() {
    if (fd_ >= 0) ::close(fd_);
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  RawEcho(const RawEcho&) = delete;
  RawEcho& operator=(const RawEcho&) = delete;

  // One round trip on a connection kept open, as the terminal keeps its own.
  void Call() {
    if (fd_ < 0) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = port_;
      const int on = 1;
      ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) std::abort();
    }
    char buffer[kAnswer] = {};
    if (!Exchange(fd_, buffer, kRequest, kAnswer)) std::abort();
  }

 private:
  // Sends `out` bytes and reads `in` bytes whole.
  static bool Exchange(int fd, char* buffer, std::size_t out, std::size_t in) {
    if (out > 0 && ::send(fd, buffer, out, MSG_NOSIGNAL) != static_cast<ssize_t>(out)) return false;
    for (std::size_t have = 0; have < in;) {
      const ssize_t got = ::recv(fd, buffer + have, in - have, 0);
      if (got <= 0) return false;
      have += static_cast<std::size_t>(got);
    }
    return true;
  }
  // The child: one connection at a time, each request answered until the peer closes.
  [[noreturn]] static void Serve(int listener) {
    for (;;) {
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) continue;
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      char buffer[kAnswer] = {};
      while (Exchange(fd, buffer, 0, kRequest))
        if (::send(fd, buffer, kAnswer, MSG_NOSIGNAL) != static_cast<ssize_t>(kAnswer)) break;
      ::close(fd);
    }
  }

  pid_t child_ = -1;
  int fd_ = -1;
  in_port_t port_ = 0;
};

// Wall and processor time of one call, in microseconds.
struct Sample {
  double wall = 0, cpu = 0;
};

struct Line {
  std::string name;
  std::vector<Sample> terminal, mainPc;  // one a round
};

double ProcessCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// The processor time is the whole process's, so that the service's threads count at the
// terminal's side: the two programs' work for the one call.
Sample MicrosPerCall(int calls, const std::function<void()>& call) {
  const double cpu = ProcessCpuMicros();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call();
  return Sample{bench::MillisecondsSince(start) * 1000.0 / calls,
                (ProcessCpuMicros() - cpu) / calls};
}

double Median(const std::vector<Sample>& v, double Sample::*field) {
  std::vector<double> x;
  for (const Sample& s : v) x.push_back(s.*field);
  return bench::Median(x);
}

void Print(const std::vector<Line>& lines, const std::vector<Sample>& echo) {
  const auto median = Median;
  std::printf("  %-34s %11s %11s %7s %11s %11s %7s\n", "median us a call", "term wall", "main wall",
              "ratio", "term cpu", "main cpu", "ratio");
  for (const Line& l : lines) {
    const double tw = median(l.terminal, &Sample::wall), mw = median(l.mainPc, &Sample::wall);
    const double tc = median(l.terminal, &Sample::cpu), mc = median(l.mainPc, &Sample::cpu);
    std::printf("  %-34s %11.1f %11.1f %6.2fx %11.1f %11.1f %6.2fx\n", l.name.c_str(), tw, mw,
                tw / mw, tc, mc, tc / mc);
  }
  // A terminal's look-up cannot cost less than the main PC's and one round trip.
  const double ew = median(echo, &Sample::wall);
  std::printf("  %-34s %11.1f\n", "loopback round trip, raw echo", ew);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const double tw = median(lines[i].terminal, &Sample::wall);
    const double mw = median(lines[i].mainPc, &Sample::wall);
    std::printf("  %-34s %6.2fx of main PC + raw echo (%.1f us)\n", lines[i].name.c_str(),
                tw / (mw + ew), mw + ew);
  }
  std::fflush(stdout);
}

// The machine's load averages, as /proc/loadavg gives them.
std::string Load() {
  char text[64] = "?";
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (!std::fgets(text, sizeof text, f)) text[0] = 0;
    std::fclose(f);
  }
  std::string load(text);
  for (int spaces = 0, i = 0; i < static_cast<int>(load.size()); ++i)
    if (load[static_cast<std::size_t>(i)] == ' ' && ++spaces == 3) return load.substr(0, i);
  return load;
}

// True when the member on file holds every one of `items`.
bool Holds(Shop& s, std::int64_t memberSlot, const std::vector<store::ItemNumber>& items) {
  store::DataLock lock(s.shop->dataMutex);
  store::MemberRecord m;
  if (!store::ReadMemberSlot(lock, *s.shop, memberSlot, m)) return false;
  for (store::ItemNumber item : items) {
    bool held = false;
    for (auto n : m.onLoan) held = held || n == item;
    if (!held) return false;
  }
  return true;
}

void RunSize(std::int64_t films, int rounds, RawEcho& echo) {
  Shop s(films, std::max<std::int64_t>(films / 5, 100));
  store::Shop& shop = *s.shop;
  {
    store::DataLock lock(shop.dataMutex);
    shop.config.Setting(store::setting::kAutoOfferItem) = 0;
    if (!store::SaveConfig(lock, shop)) std::abort();
  }
  shop.operatorNumber = 1;

  // The service of this shop on a loopback port, and a terminal with no files of its own.
  net::ServiceSettings settings;
  settings.localSocket = false;
  settings.tcp = {{"127.0.0.1", 0}};
  // The service's call threads are as it ships unless KV_TERMINAL_CALL_THREADS says otherwise
  // (to show what the hand-over between them costs).
  if (const char* threads = std::getenv("KV_TERMINAL_CALL_THREADS"))
    settings.tuning.callThreads = std::atoi(threads);
  std::unique_ptr<net::ClientService> service;
  if (net::RegisterClientService(shop, settings, service) != net::ServiceStart::Started)
    std::abort();
  const std::filesystem::path terminalDir = s.dir.string() + "-terminal";
  std::filesystem::create_directories(terminalDir);
  RentalClerk terminalClerk;
  store::Shop terminal(terminalDir, terminalClerk, s.clock, s.printing);
  terminal.operatorNumber = 1;
  net::ServerAddress address;
  address.host = "127.0.0.1";
  address.port = service->TcpPorts().at(0);
  net::RemoteRecords remote(terminal, address, "Till 2", terminalDir / "pictures");
  if (!remote.RefreshSettings()) std::abort();
  commands::CommandTable terminalCommands;
  shell::RegisterTerminalCommands(terminalCommands, remote);
  counter::StoreRecords local(shop);
  std::printf("%lld films, %lld members; terminal over TCP 127.0.0.1:%u; load %s\n",
              static_cast<long long>(films), static_cast<long long>(shop.members.liveCount),
              address.port, Load().c_str());

  // The rental: the last item by its title (the only one of it), the two before by number, to
  // the first member; the records put back untimed after each.
  const std::vector<store::ItemNumber> items = s.LastItems(3);
  const bench::Restore saved = bench::Save(s, items);
  for (RentalClerk* clerk : {&s.ui, &terminalClerk}) {
    clerk->member = std::to_string(saved.member.number.Get());
    clerk->items = {"THE ZZLAST", std::to_string(items[1]), std::to_string(items[2])};
  }

  const std::string prefix = "STAR KI", none = "THE HOUZ";
  auto acceptAll = [](const store::FilmRecord&) { return true; };
  store::FilmRecord film;
  counter::TitleCursor first;
  if (local.NextFilmByTitle(prefix, first, acceptAll, film) != counter::Records::Done) std::abort();
  counter::TitleCursor remoteFirst;
  if (remote.NextFilmByTitle(prefix, remoteFirst, acceptAll, film) != counter::Records::Done ||
      remoteFirst.after != first.after)
    std::abort();

  std::vector<Line> lines = {{"3-item rental, committed durably", {}, {}},
                             {"title prefix, first match", {}, {}},
                             {"title prefix, next match", {}, {}},
                             {"title prefix, no match", {}, {}}};
  std::vector<Sample> echoes;
  auto title = [&](counter::ShopRecords& records, const std::string& pattern,
                   counter::TitleCursor from, counter::Records expect) {
    return MicrosPerCall(kCallsPerRound, [&] {
      counter::TitleCursor c = from;
      if (records.NextFilmByTitle(pattern, c, acceptAll, film) != expect) std::abort();
    });
  };
  for (int round = 0; round < rounds; ++round) {
    // The terminal first on even rounds, the main PC first on odd ones.
    for (int side = 0; side < 2; ++side) {
      const bool atTerminal = (round + side) % 2 == 0;
      bench::Put(s, saved);
      (atTerminal ? terminalClerk : s.ui).Begin();
      const Sample took = MicrosPerCall(1, [&] {
        if (atTerminal)
          terminalCommands.Run(terminal, cmd::kRent);
        else
          counter::Rental(shop, counter::RateType::Normal);
      });
      if (!Holds(s, saved.memberSlot, items)) {
        std::fprintf(stderr, "the %s rental was not committed\n",
                     atTerminal ? "terminal's" : "main PC's");
        std::abort();
      }
      (atTerminal ? lines[0].terminal : lines[0].mainPc).push_back(took);
    }
    lines[1].terminal.push_back(title(remote, prefix, {}, counter::Records::Done));
    lines[1].mainPc.push_back(title(local, prefix, {}, counter::Records::Done));
    lines[2].terminal.push_back(title(remote, prefix, remoteFirst, counter::Records::Done));
    lines[2].mainPc.push_back(title(local, prefix, first, counter::Records::Done));
    lines[3].terminal.push_back(title(remote, none, {}, counter::Records::Absent));
    lines[3].mainPc.push_back(title(local, none, {}, counter::Records::Absent));
    echoes.push_back(MicrosPerCall(kCallsPerRound, [&] { echo.Call(); }));
  }
  bench::Put(s, saved);
  Print(lines, echoes);
  remote.Disconnect();
  service.reset();
  std::error_code ec;
  std::filesystem::remove_all(terminalDir, ec);
}

}  // namespace

int main() {
  std::vector<std::int64_t> sizes = {10000, 1000000};
  if (const char* env = std::getenv("KV_TERMINAL_FILMS")) {
    sizes.clear();
    for (const char* p = env; *p;) {
      char* end = nullptr;
      sizes.push_back(std::strtoll(p, &end, 10));
      if (end == p) break;
      p = *end == ',' ? end + 1 : end;
    }
  }
  const char* rounds = std::getenv("KV_TERMINAL_ROUNDS");
  RawEcho echo;
  for (std::int64_t films : sizes) RunSize(films, rounds ? std::atoi(rounds) : 21, echo);
  return 0;
}
