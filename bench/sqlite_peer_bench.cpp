// The shop's look-ups and its durable rental beside SQLite holding the same films and members
// (number as the row id, an index on the title and on the last name, WAL, synchronous=FULL), in
// one run, interleaved round by round; each figure is the median of the rounds, and each ratio is
// ours over SQLite's of the figures printed.
//
// Sizes: 100,000 and 1,000,000 films with a fifth as many members, or the comma-separated film
// counts of KV_PEER_FILMS. KV_PEER_ROUNDS sets the rounds (default 15). Built only where the
// SQLite development files are installed.
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "counter/rental.h"
#include "counter_bench_shop.h"
#include "net/client_service.h"
#include "store/record_files.h"
#include "store/slot_reader.h"
#include "store/time_stamp.h"

namespace {

using namespace kv;

// Look-ups a round makes of each kind, so that one figure is not a single clock reading.
constexpr int kCallsPerRound = 200;

void Check(int rc, sqlite3* db, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::fprintf(stderr, "sqlite: %s: %s\n", what, sqlite3_errmsg(db));
  std::abort();
}

// A prepared statement, reset after each use.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    Check(sqlite3_prepare_v2(db, sql, -1, &s_, nullptr), db, sql);
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& Text(int i, const std::string& t) {
    sqlite3_bind_text(s_, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Int(int i, std::int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Statement& Blob(int i, const void* p, std::size_t n) {
    sqlite3_bind_blob(s_, i, p, static_cast<int>(n), SQLITE_STATIC);
    return *this;
  }
  // Runs to the first row; the row's number and a copy of its record, or number 0 for none.
  std::int64_t Row(void* record, std::size_t bytes) {
    const int rc = sqlite3_step(s_);
    Check(rc, db_, "step");
    std::int64_t number = 0;
    if (rc == SQLITE_ROW) {
      number = sqlite3_column_int64(s_, 0);
      const void* blob = sqlite3_column_blob(s_, 1);
      if (blob && record) std::memcpy(record, blob, bytes);
    }
    sqlite3_reset(s_);
    return number;
  }
  void Run() {
    Check(sqlite3_step(s_), db_, "step");
    sqlite3_reset(s_);
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
};

// The same films and members as the shop, read from its files.
struct Peer {
  std::filesystem::path path;
  sqlite3* db = nullptr;

  explicit Peer(store::Shop& shop) {
    path = std::filesystem::temp_directory_path() /
           ("kv-peer-" + std::to_string(::getpid()) + ".sqlite");
    std::filesystem::remove(path);
    Check(sqlite3_open(path.c_str(), &db), db, "open");
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("CREATE TABLE film(number INTEGER PRIMARY KEY, title TEXT, rec BLOB)");
    Exec("CREATE TABLE member(number INTEGER PRIMARY KEY, last TEXT, first TEXT, rec BLOB)");
    Exec("CREATE TABLE log(id INTEGER PRIMARY KEY, line TEXT)");
    Exec("CREATE TABLE config(id INTEGER PRIMARY KEY, rec BLOB)");
    Exec("BEGIN");
    {
      store::DataLock lock(shop.dataMutex);
      Statement film(db, "INSERT INTO film VALUES(?1, ?2, ?3)");
      auto films = store::FilmSlotReader::Open(lock, shop);
      if (!films || !films->ForEach(0, [&](std::int64_t, const store::FilmRecord& f) {
            if (f.number > 0)
              film.Int(1, f.number).Text(2, f.title.Str()).Blob(3, &f, sizeof f).Run();
            return true;
          }))
        std::abort();
      Statement member(db, "INSERT INTO member VALUES(?1, ?2, ?3, ?4)");
      auto members = store::MemberSlotReader::Open(lock, shop);
      if (!members || !members->ForEach(0, [&](std::int64_t, const store::MemberRecord& m) {
            if (m.number > 0)
              member.Int(1, m.number)
                  .Text(2, m.lastName.Str())
                  .Text(3, m.firstName.Str())
                  .Blob(4, &m, sizeof m)
                  .Run();
            return true;
          }))
        std::abort();
      Statement config(db, "INSERT INTO config VALUES(1, ?1)");
      config.Blob(1, &shop.config, sizeof shop.config).Run();
    }
    Exec("COMMIT");
    Exec("CREATE INDEX film_title ON film(title)");
    Exec("CREATE INDEX member_last ON member(last)");
    Exec("ANALYZE");
  }
  ~Peer() {
    sqlite3_close(db);
    std::filesystem::remove(path);
    std::filesystem::remove(path.string() + "-wal");
    std::filesystem::remove(path.string() + "-shm");
  }
  void Exec(const char* sql) { Check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql); }
};

// The first key after every key that begins with `prefix`.
std::string PastPrefix(std::string prefix) {
  ++prefix.back();
  return prefix;
}

// Wall and processor time of one call, in microseconds.
struct Sample {
  double wall = 0, cpu = 0;
};

struct Line {
  std::string name;
  std::vector<Sample> ours, peer;  // one a round
};

double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// On a shared machine the wall time of a few microseconds carries the waits for a core; the
// processor time of the calling thread is printed beside it.
void Print(const std::vector<Line>& lines) {
  auto median = [](const std::vector<Sample>& v, double Sample::*field) {
    std::vector<double> x;
    for (const Sample& s : v) x.push_back(s.*field);
    return bench::Median(x);
  };
  std::printf("  %-36s %11s %11s %7s %11s %11s %7s\n", "median us a call", "ours wall",
              "SQLite wall", "ratio", "ours cpu", "SQLite cpu", "ratio");
  for (const Line& l : lines) {
    const double ow = median(l.ours, &Sample::wall), pw = median(l.peer, &Sample::wall);
    const double oc = median(l.ours, &Sample::cpu), pc = median(l.peer, &Sample::cpu);
    std::printf("  %-36s %11.2f %11.2f %6.2fx %11.2f %11.2f %6.2fx\n", l.name.c_str(), ow, pw,
                ow / pw, oc, pc, oc / pc);
  }
  std::fflush(stdout);
}

Sample MicrosPerCall(int calls, const std::function<void()>& call) {
  const double cpu = ThreadCpuMicros();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < calls; ++i) call();
  return Sample{bench::MillisecondsSince(start) * 1000.0 / calls,
                (ThreadCpuMicros() - cpu) / calls};
}

net::FilmKey FilmKeyOf(std::int64_t after, const std::string& text) {
  net::FilmKey k{};
  k.number = after;
  std::strncpy(k.text, text.c_str(), sizeof k.text - 1);
  return k;
}

void RunSize(std::int64_t films, int rounds) {
  bench::BenchShop s(films, std::max<std::int64_t>(films / 5, 100));
  store::Shop& shop = *s.shop;
  const auto built = std::chrono::steady_clock::now();
  Peer peer(shop);
  std::printf("%lld films, %lld members (SQLite built in %.1f s)\n", static_cast<long long>(films),
              static_cast<long long>(shop.members.liveCount), bench::SecondsSince(built));

  // A prefix many titles begin with, the same with nothing after it, and a last name that
  // shares its first letters with a fifth of the members.
  const std::string prefix = "STAR KI", none = "THE HOUZ", nobody = "SMITHZ";
  Statement first(peer.db,
                  "SELECT number, rec FROM film WHERE title >= ?1 AND title < ?2 "
                  "ORDER BY title, number LIMIT 1");
  Statement next(peer.db,
                 "SELECT number, rec FROM film WHERE title >= ?1 AND title < ?2 "
                 "AND (title, number) > (?3, ?4) ORDER BY title, number LIMIT 1");
  Statement member(peer.db,
                   "SELECT number, rec FROM member WHERE last >= ?1 AND last < ?2 "
                   "ORDER BY last, number LIMIT 1");
  store::FilmRecord film{};
  store::MemberRecord m{};

  const store::FilmRecord ourFirst = net::FilmLookup(shop, FilmKeyOf(0, prefix));
  first.Text(1, prefix).Text(2, PastPrefix(prefix));
  const std::int64_t peerFirst = first.Row(&film, sizeof film);
  const std::string peerFirstTitle = film.title.Str();
  if (ourFirst.number <= 0 || peerFirst <= 0) std::abort();

  std::vector<Line> lines = {{"title prefix, first match", {}, {}},
                             {"title prefix, next match", {}, {}},
                             {"title prefix, no match", {}, {}},
                             {"member name, no match", {}, {}},
                             {"10-item rental, committed durably", {}, {}},
                             {"  the same, SQLite reading its rows", {}, {}},
                             {"  10 items spread over the catalogue", {}, {}}};
  // The rental: ten items out to the first member and put back between rounds. The last ten
  // sit side by side, in one or two of SQLite's pages; a member's pick from the shelves is
  // spread over the catalogue.
  const bench::Restore last = bench::Save(s, s.LastItems(10));
  const bench::Restore spread = bench::Save(s, s.SpreadItems(10));
  Statement updateFilm(peer.db, "UPDATE film SET rec = ?2 WHERE number = ?1");
  Statement updateMember(peer.db, "UPDATE member SET rec = ?2 WHERE number = ?1");
  Statement log(peer.db, "INSERT INTO log(line) VALUES(?1)");
  Statement config(peer.db, "UPDATE config SET rec = ?1 WHERE id = 1");
  // The rental reads the member and each item to check them before it writes them; SQLite's
  // second figure does so too, inside its transaction.
  Statement readFilm(peer.db, "SELECT number, rec FROM film WHERE number = ?1");
  Statement readMember(peer.db, "SELECT number, rec FROM member WHERE number = ?1");

  for (int round = 0; round < rounds; ++round) {
    lines[0].ours.push_back(MicrosPerCall(kCallsPerRound, [&] {
      if (net::FilmLookup(shop, FilmKeyOf(0, prefix)).number <= 0) std::abort();
    }));
    lines[0].peer.push_back(MicrosPerCall(kCallsPerRound, [&] {
      if (first.Text(1, prefix).Text(2, PastPrefix(prefix)).Row(&film, sizeof film) <= 0)
        std::abort();
    }));
    lines[1].ours.push_back(MicrosPerCall(kCallsPerRound, [&] {
      if (net::FilmLookup(shop, FilmKeyOf(ourFirst.number, prefix)).number <= 0) std::abort();
    }));
    lines[1].peer.push_back(MicrosPerCall(kCallsPerRound, [&] {
      if (next.Text(1, prefix)
              .Text(2, PastPrefix(prefix))
              .Text(3, peerFirstTitle)
              .Int(4, peerFirst)
              .Row(&film, sizeof film) <= 0)
        std::abort();
    }));
    lines[2].ours.push_back(MicrosPerCall(kCallsPerRound, [&] {
      if (net::FilmLookup(shop, FilmKeyOf(0, none)).number != 0) std::abort();
    }));
    lines[2].peer.push_back(MicrosPerCall(kCallsPerRound, [&] {
      if (first.Text(1, none).Text(2, PastPrefix(none)).Row(&film, sizeof film) != 0) std::abort();
    }));
    lines[3].ours.push_back(MicrosPerCall(kCallsPerRound, [&] {
      net::MemberKey k{};
      std::strncpy(k.text, nobody.c_str(), sizeof k.text - 1);
      const net::ClientMemberImage image = net::MemberLookup(shop, k);
      std::int64_t number = 0;
      std::memcpy(&number, image.bytes, sizeof number);
      if (number != 0) std::abort();
    }));
    lines[3].peer.push_back(MicrosPerCall(kCallsPerRound, [&] {
      if (member.Text(1, nobody).Text(2, PastPrefix(nobody)).Row(&m, sizeof m) != 0) std::abort();
    }));

    // Durable rentals of each, timed alone, the records put back untimed.
    const std::string stamp = store::MakeTimeStamp(s.clock.Now());
    auto rental = [&](const bench::Restore& saved) {
      bench::Put(s, saved);
      shop.currentMember = saved.member;
      counter::RentalTransaction t;
      for (int i = 0; i < 10; ++i) {
        shop.currentMember.onLoan[i] = saved.films[static_cast<std::size_t>(i)].second.number;
        shop.currentMember.onLoanRented[i] = stamp;
        shop.currentMember.onLoanDue[i] = stamp;
        t.newSlot[static_cast<std::size_t>(i)] = true;
      }
      t.added = 10;
      return MicrosPerCall(1, [&] {
        if (!counter::CommitRental(shop, t)) std::abort();
      });
    };
    auto peerRental = [&](const bench::Restore& saved, bool readFirst) {
      peer.Exec("BEGIN IMMEDIATE");
      if (readFirst) {
        store::MemberRecord held{};
        if (readMember.Int(1, saved.member.number).Row(&held, sizeof held) <= 0) std::abort();
        for (const auto& [slot, f] : saved.films) {
          store::FilmRecord item{};
          if (readFilm.Int(1, f.number).Row(&item, sizeof item) <= 0) std::abort();
        }
      }
      for (const auto& [slot, f] : saved.films) {
        store::FilmRecord out = f;
        out.onLoanTo = saved.member.number.Get();
        updateFilm.Int(1, f.number).Blob(2, &out, sizeof out).Run();
      }
      updateMember.Int(1, saved.member.number)
          .Blob(2, &shop.currentMember, sizeof shop.currentMember)
          .Run();
      log.Text(1, stamp + " rental of 10 items").Run();
      config.Blob(1, &shop.config, sizeof shop.config).Run();
      peer.Exec("COMMIT");
    };
    lines[4].ours.push_back(rental(last));
    lines[4].peer.push_back(MicrosPerCall(1, [&] { peerRental(last, false); }));
    lines[5].ours.push_back(rental(last));
    lines[5].peer.push_back(MicrosPerCall(1, [&] { peerRental(last, true); }));
    lines[6].ours.push_back(rental(spread));
    lines[6].peer.push_back(MicrosPerCall(1, [&] { peerRental(spread, true); }));
  }
  bench::Put(s, last);
  bench::Put(s, spread);
  Print(lines);
}

}  // namespace

int main() {
  std::vector<std::int64_t> sizes = {100000, 1000000};
  if (const char* env = std::getenv("KV_PEER_FILMS")) {
    sizes.clear();
    for (const char* p = env; *p;) {
      char* end = nullptr;
      sizes.push_back(std::strtoll(p, &end, 10));
      p = *end == ',' ? end + 1 : end;
      if (end == p && *p) break;
    }
  }
  const char* rounds = std::getenv("KV_PEER_ROUNDS");
  for (std::int64_t films : sizes) RunSize(films, rounds ? std::atoi(rounds) : 15);
  return 0;
}
