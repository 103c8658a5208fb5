// Operations 0-6 called through the service as a terminal calls them.
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "net/client_calls.h"
#include "service_fixture.h"
#include "shell/terminal_service.h"
#include "store/record_files.h"

namespace kv::test {
namespace {

using namespace kv::net;

// Calls the client service over a real connection and checks both the replies and what lands in
// the shop's files. SetUp fills the shop with known films, members and settings, then Serve opens
// it and connects a client, so everything has to be in place before that call. GoogleTest builds a
// new fixture for each test, so records one test adds or amends are not seen by the next. The
// ServiceRegistration tests at the end build their own shop instead, because they check starts
// that are off, refused or made through a session.
class ClientOperations : public ServedShop {
 protected:
  void SetUp() override {
    store::FilmRecord stale = DeletedFilm();
    stale.title = "STALE";  // a deleted slot that still carries a title
    // The order here is the file order the title searches rely on: the deleted slot comes first,
    // so a search that failed to skip it would stop there instead of at film 10.
    shop.films = {stale, Film(10, "STAR WARS"), Film(11, "ALIEN"), Film(12, "STARGATE"),
                  Film(13, "30000000000000 DAYS")};
    shop.members = {Member(100, "SMITH", "JOHN"), Member(101, "SMITH", "ANNE"),
                    Member(102, "JONES", "ALAN")};
    // With the start at 99 and members 100 to 102 taken, the next member number offered is 103.
    shop.config.MemberStart() = 99;
    shop.config.takingsToday = 42.5f;
    shop.config.rentalsLog[0] = 3;
    Serve();
  }

  // Returns the number of the film found, 0 when nothing matched, or -99 when the call itself
  // failed, so a broken call can't pass for "not found".
  std::int64_t FilmFound(std::int64_t after, std::string_view text) {
    auto f = CallFilmLookup(*client, MakeFilmKey(after, text));
    EXPECT_TRUE(f);
    return f ? f->number.Get() : -99;
  }
  // Works like FilmFound, but the reply is a client image that has to be turned back into a record
  // before its number can be read. Both texts match as prefixes.
  std::int64_t MemberFound(std::int64_t after, std::string_view text, std::string_view first = {}) {
    auto m = CallMemberLookup(*client, MakeMemberKey(after, text, first));
    EXPECT_TRUE(m);
    return m ? MemberFromClientImage(*m).number.Get() : -99;
  }
};

// A text that starts with a number in range is looked up by number; blanks before it, a plus sign
// and words after it are ignored. Anything else is a title search that starts behind the film
// given in after and doesn't wrap round: "ST" gives 10, then 12 after 10, then 0 after 12. A
// question mark stands for one character, so "?LIEN" finds ALIEN.
TEST_F(ClientOperations, FilmLookUpByNumberTextOrTitle) {
  struct Case {
    std::int64_t after;
    const char* text;
    std::int64_t found;
  } cases[] = {
      {0, "12", 12},    {0, "  +12 and more", 12},
      {0, "99", 0},     {0, "-12", 0},  // not a number text, and no title matches
      {0, "ST", 10},                    // first title in file order, the deleted slot skipped
      {10, "ST", 12},                   // the next match after film 10
      {12, "ST", 0},    {0, "S", 10},   // one character is searched as "S?"
      {0, "?LIEN", 11}, {0, "30000000000000", 13},  // above the client range: searched as a title
      {0, "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FilmFound(c.after, c.text), c.found) << c.text << " after " << c.after;

  auto film = CallFilmLookup(*client, MakeFilmKey(0, "10"));
  ASSERT_TRUE(film);
  EXPECT_EQ(film->title.View(), "STAR WARS");
  EXPECT_EQ(film->category.View(), "ACT");
}

TEST_F(ClientOperations, MemberLookUpByNumberTextOrNames) {
  EXPECT_EQ(MemberFound(0, "101"), 101);
  // Both prefixes must match the same member: 100 and 101 are both SMITH, but only ANNE begins
  // with "A". "JO" with "B" finds nobody, since JONES is ALAN.
  EXPECT_EQ(MemberFound(0, "SM", "A"), 101);  // skips SMITH JOHN
  EXPECT_EQ(MemberFound(0, "SM"), 100);
  EXPECT_EQ(MemberFound(100, "SM"), 101);
  EXPECT_EQ(MemberFound(0, "JO", "B"), 0);
  EXPECT_EQ(MemberFound(0, "555"), 0);
  auto m = CallMemberLookup(*client, MakeMemberKey(0, "102"));
  ASSERT_TRUE(m);
  EXPECT_EQ(MemberFromClientImage(*m).firstName.View(), "ALAN");
}

TEST_F(ClientOperations, SettingsAndNextMemberNumber) {
  auto s = CallSettings(*client);
  ASSERT_TRUE(s);
  EXPECT_STREQ(s->headingLines[0], "KAVENDO VIDEO");
  EXPECT_FLOAT_EQ(s->takingsToday, 42.5f);
  EXPECT_EQ(s->rentalsLog[0], 3);
  EXPECT_STREQ(s->returnDeadline, "20:00");
  EXPECT_EQ(CallNextMemberNumber(*client), "103");
}

TEST_F(ClientOperations, FileFetchReadsPlainNamesOnly) {
  std::string content(4500, '\0');
  // The pattern repeats every 26 bytes, which doesn't divide 2000, so the pieces start on
  // different letters ("a", "y", "w") and a piece from the wrong offset shows up in the
  // comparison.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  shop.WriteFile("notes.txt", content);
  std::filesystem::create_directories(shop.dir() / "sub");
  shop.WriteFile("sub/inner.txt", "inner");

  FileChunk chunk{};
  std::strcpy(chunk.name, "notes.txt");
  std::string fetched;
  for (std::int32_t offset : {0, 2000, 4000}) {
    chunk.offset = offset;
    auto got = CallFetchFile(*client, chunk);
    ASSERT_TRUE(got);
    // The reply to offset 0 carries the whole file size in its offset field, which is how a
    // terminal learns how much to ask for.
    if (offset == 0) {
      EXPECT_EQ(got->offset, 4500);
    }
    // The last piece is only partly filled: at offset 4000, 4500 - 4000 leaves 500 bytes to take
    // from the 2000.
    fetched.append(reinterpret_cast<const char*>(got->data), std::min(2000, 4500 - offset));
  }
  EXPECT_EQ(fetched, content);

  // The list covers a missing file, paths, a drive prefix, the service's own socket, a directory
  // and an empty name. "sub/inner.txt" does exist, so it is the path in the name that gets it
  // refused.
  for (const char* name : {"missing.txt", "../notes.txt", "sub/inner.txt", "C:notes.txt",
                           "sub\\inner.txt", "rpct", "sub", ""}) {
    FileChunk c{};
    std::strcpy(c.name, name);
    // A refused request comes back unchanged. The fill shows that no data was written, and an
    // offset still at 0 shows that no size was; serving inner.txt would have put 5 there.
    std::memset(c.data, 0x77, sizeof c.data);
    c.offset = 0;
    auto got = CallFetchFile(*client, c);
    ASSERT_TRUE(got) << name;
    EXPECT_EQ(got->offset, 0) << name;
    EXPECT_EQ(got->data[0], 0x77) << name;
  }
}

// Adding answers 0 when stored, 2 for a number outside the range (0 or 20000000000001 here) and 3
// for a number already taken.
TEST_F(ClientOperations, AddMemberCodesAndRecord) {
  auto request = [](std::int64_t number, std::string_view last) {
    store::MemberRecord m{};
    std::memset(&m, 0, sizeof m);
    m.number = number;
    m.lastName = last;
    m.firstName = "EVE";
    m.town = "LEEDS";
    m.category = 3;
    m.rentalCredits = 2;
    m.balance = 5.0f;  // not taken from a terminal
    m.onLoan[0] = 10;
    m.hasPhoto = 1;
    return ClientImageOf(m);
  };
  EXPECT_EQ(CallAddMember(*client, request(0, "ZERO")), 2);
  EXPECT_EQ(CallAddMember(*client, request(20000000000001LL, "BIG")), 2);
  EXPECT_EQ(CallAddMember(*client, request(100, "OTHER")), 3);
  // The refused add for number 100 must leave the existing member in slot 0 as it was.
  EXPECT_EQ(shop.ReadMember(0).lastName.View(), "SMITH");

  const auto live = shop.shop().members.liveCount;
  EXPECT_EQ(CallAddMember(*client, request(200, "NEWMAN")), 0);
  // Slots 0 to 2 hold the members from SetUp, so the new one is appended as slot 3.
  store::MemberRecord stored = shop.ReadMember(3);
  EXPECT_EQ(stored.number, 200);
  EXPECT_EQ(stored.lastName.View(), "NEWMAN");
  EXPECT_EQ(stored.town.View(), "LEEDS");
  EXPECT_EQ(stored.category, 3);
  EXPECT_EQ(stored.rentalCredits, 2);
  EXPECT_EQ(stored.lastUsed.View(), "NEW");
  EXPECT_EQ(stored.balance, 0.0f);
  EXPECT_EQ(stored.onLoan[0], 0);
  EXPECT_EQ(stored.hasPhoto, 0);
  EXPECT_EQ(shop.shop().members.liveCount, live + 1);
  EXPECT_EQ(shop.shop().config.NewMembersToday(), 1);
  EXPECT_EQ(MemberFound(0, "NEWM"), 200);
  // Still 103 although 200 is now taken: the number offered is the first free one above the start,
  // not the highest plus one.
  EXPECT_EQ(CallNextMemberNumber(*client), "103");

  // Control characters a terminal sends become blanks, so no log line can carry them.
  EXPECT_EQ(CallAddMember(*client, request(201, "EVIL\r\nX\tY")), 0);
  // Each control character becomes one blank, so the CR and LF leave two blanks and the tab one.
  EXPECT_EQ(shop.ReadMember(4).lastName.View(), "EVIL  X Y");
}

TEST_F(ClientOperations, AmendMemberKeepsLoansBalanceFiguresAndPhoto) {
  {
    store::MemberRecord m = shop.ReadMember(0);
    m.totalRented = 40;
    m.rentalCredits = 3;
    m.balance = 7.0f;
    m.onLoan[3] = 11;
    m.transactionOpen = 2;
    m.hasPhoto = 1;
    std::string bytes(reinterpret_cast<const char*>(&m), sizeof m);
    std::string file = shop.ReadFile("member.dat");
    // Overwrites slot 0 directly in the file with a record of the same length, so the slots behind
    // it stay where they are. The amend below must then keep these figures rather than those in
    // the request.
    file.replace(0, sizeof m, bytes);
    shop.WriteFile("member.dat", file);
  }
  store::MemberRecord request{};
  std::memset(&request, 0, sizeof request);
  request.number = 100;
  request.lastName = "SMYTHE";
  request.road = "1 NEW ROAD";
  request.balance = 0.0f;
  // What the terminal read before the rentals counted since.
  request.totalRented = 35;
  // The request says 5 credits while the file holds 3, and 3 must survive.
  request.rentalCredits = 5;
  EXPECT_EQ(CallAmendMember(*client, ClientImageOf(request)), 0);
  store::MemberRecord stored = shop.ReadMember(0);
  EXPECT_EQ(stored.lastName.View(), "SMYTHE");
  EXPECT_EQ(stored.road.View(), "1 NEW ROAD");
  // The request left the first name empty, and the empty text replaces JOHN: texts are taken over
  // as sent, not merged.
  EXPECT_EQ(stored.firstName.View(), "");
  EXPECT_EQ(stored.balance, 7.0f);
  EXPECT_EQ(stored.totalRented, 40);
  EXPECT_EQ(stored.rentalCredits, 3);
  EXPECT_EQ(stored.onLoan[3], 11);
  EXPECT_EQ(stored.transactionOpen, 2);
  EXPECT_EQ(stored.hasPhoto, 1);
  EXPECT_EQ(MemberFound(0, "SMY"), 100);  // the name prefix follows the new name

  // For an amend, 3 means that no member has this number; for an add it means the number is taken.
  // A number out of range gives 2 in both.
  request.number = 999;
  EXPECT_EQ(CallAmendMember(*client, ClientImageOf(request)), 3);
  request.number = -5;
  EXPECT_EQ(CallAmendMember(*client, ClientImageOf(request)), 2);
}

// The wire carries the shop's 8-bit text as it is: what a terminal amends is stored byte for
// byte, found again by its name and read back the same; nothing is guessed from the bytes.
TEST_F(ClientOperations, AmendedTextsCrossTheWireOneByteACharacter) {
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\x80" directly before "5" would be read as one longer escape.
  struct Case {
    const char* what;
    std::string name;
  } cases[] = {
      {"plain", "BROWN"},
      {"accented", "JOS\xC9 M\xDCLLER"},
      {"euro sign",
       "CAF\xC9 \x80"
       "5"},
      // A terminal's bytes of a character outside the set are three characters of it.
      {"outside the set",
       "A\xE2\x86\x92"
       "B"},
      {"bytes that happen to form UTF-8", "\xC3\xA9TOILE"},
      {"a field-full of accented letters", std::string(29, '\xC9')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fetched by number each time, because the name changes with every case.
    auto current = CallMemberLookup(*client, MakeMemberKey(0, "102"));
    ASSERT_TRUE(current);
    store::MemberRecord m = MemberFromClientImage(*current);
    m.lastName = c.name;
    m.road = c.name;
    // Makes sure the field holds the whole name, 29 characters in the longest case, before it is
    // sent; otherwise a later mismatch could come from cutting rather than from the wire.
    ASSERT_EQ(m.lastName.View(), c.name);
    EXPECT_EQ(CallAmendMember(*client, ClientImageOf(m)), 0);
    EXPECT_EQ(shop.ReadMember(2).lastName.View(), c.name);
    EXPECT_EQ(MemberFound(0, c.name), 102);
    auto back = CallMemberLookup(*client, MakeMemberKey(0, "102"));
    ASSERT_TRUE(back);
    EXPECT_EQ(MemberFromClientImage(*back).lastName.View(), c.name);
    EXPECT_EQ(MemberFromClientImage(*back).road.View(), c.name);
  }
}

TEST_F(ClientOperations, FaultsForUnreadableStubsAndUnknownOperations) {
  const auto live = shop.shop().members.liveCount;
  std::vector<std::uint8_t> shortMember(1000, 1);
  auto r = client->Call(5, shortMember);
  // A fault is a proper reply, so the transport counts as working even though the call was
  // refused.
  ASSERT_TRUE(r.transportOk);
  EXPECT_EQ(r.fault, 1783u);
  EXPECT_EQ(shop.shop().members.liveCount, live);  // not run
  // The operations run from 0 to 6, so 9 and 0xffff both get the fault for an unknown number,
  // whatever the body holds.
  r = client->Call(9, std::vector<std::uint8_t>(38));
  EXPECT_EQ(r.fault, 0x1c010002u);
  r = client->Call(0xffff, {});
  EXPECT_EQ(r.fault, 0x1c010002u);
  // The connection still serves.
  EXPECT_EQ(FilmFound(0, "11"), 11);
}

TEST_F(ClientOperations, LocalSocketBindingsAndPanel) {
  const std::string path = (shop.dir() / "rpct").string();
  struct stat st {};
  // lstat doesn't follow links, so this checks that the path itself is the socket. Mode 0660 lets
  // the owner and group connect and nobody else.
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0660u);
  std::string bindings = shop.ReadFile("Autohandle_rpct");
  // The service was asked for port 0, meaning any free port, so the expected line is built from
  // the port it actually got.
  EXPECT_NE(bindings.find("ncacn_ip_tcp:127.0.0.1[" + std::to_string(service->TcpPorts()[0]) + "]"),
            std::string::npos);
  EXPECT_NE(bindings.find("ncacn_unix_stream:[" + path + "]"), std::string::npos);
  auto panel = shop.ui.PanelLines();
  ASSERT_GE(panel.size(), 2u);
  EXPECT_EQ(panel[panel.size() - 2], "Server service initialized.");
  EXPECT_EQ(panel.back(), "    ");

  std::string error;
  auto local = rpc::RpcClient::ConnectLocal(path, &error);
  ASSERT_TRUE(local) << error;
  ASSERT_TRUE(local->Bind(&error)) << error;
  auto film = CallFilmLookup(*local, MakeFilmKey(0, "12"));
  ASSERT_TRUE(film);
  EXPECT_EQ(film->title.View(), "STARGATE");

  // A second server on the same data directory finds the socket in use.
  std::unique_ptr<ClientService> second;
  ServiceSettings settings;
  // Port 0 gives the second server a free TCP port of its own, so the socket path is what it
  // collides on.
  settings.tcp = {{"127.0.0.1", 0}};
  shop.ui.ExpectMessage("Invalid NP", "Problem");
  EXPECT_EQ(RegisterClientService(shop.shop(), settings, second), ServiceStart::Failed);
  EXPECT_FALSE(second);

  // Stopping removes both the socket and the bindings file.
  service->Stop();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(shop.dir() / "Autohandle_rpct"));
}

TEST_F(ClientOperations, BindingsThatCannotBeRemovedAreLogged) {
  // Something else in the bindings file's place: it cannot be taken away at the stop.
  std::filesystem::remove(shop.dir() / "Autohandle_rpct");
  // The directory needs something inside it, since a plain remove would also take away an empty
  // one.
  std::filesystem::create_directories(shop.dir() / "Autohandle_rpct" / "kept");
  service->Stop();
  EXPECT_NE(shop.ReadFile("bun4.dat").find("  Unable to remove Autohandle_rpct.\r\n"),
            std::string::npos);
}

TEST(ServiceRegistration, OffOptionAndRefusedEndpoints) {
  TempShop shop;
  shop.config.Option(store::option::kServerOff) = 1;
  ASSERT_TRUE(shop.Open());
  std::unique_ptr<ClientService> service;
  EXPECT_EQ(RegisterClientService(shop.shop(), {}, service), ServiceStart::Off);
  EXPECT_FALSE(service);
  EXPECT_TRUE(shop.ui.PanelLines().empty());

  // Set on the open shop's configuration, because the shop has already been opened from the values
  // the test built.
  shop.shop().config.Option(store::option::kServerOff) = 0;
  ServiceSettings wide;
  wide.tcp = {{"0.0.0.0", 0}};  // another address without an allow-list
  shop.ui.ExpectMessage("Invalid NP", "Problem");
  EXPECT_EQ(RegisterClientService(shop.shop(), wide, service), ServiceStart::Failed);
  shop.ui.Verify();
}

TEST(ServiceRegistration, TheCounterStartUpStartsTheService) {
  TempShop shop;
  ASSERT_TRUE(shop.Open());
  ServiceSettings settings;
  settings.tcp = {{"127.0.0.1", 0}};
  {
    // The session lives only in this block. Leaving it ends the service, which is why the socket
    // is gone at the check below.
    shell::Session session(shop.shop());
    session.SetClientServiceFactory(shell::TerminalServiceFactory(settings));
    ASSERT_TRUE(session.StartClientService());
    EXPECT_TRUE(std::filesystem::exists(shop.dir() / "Autohandle_rpct"));
    auto panel = shop.ui.PanelLines();
    EXPECT_EQ(std::count(panel.begin(), panel.end(), "Server service initialized."), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(shop.dir() / "rpct"));
}

}  // namespace
}  // namespace kv::test
