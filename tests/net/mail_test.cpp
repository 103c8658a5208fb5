// The e-mailed report: kvmail.cfg, the setup dialog, and the SMTP exchange against Debian's
// aiosmtpd (through tests/net/smtp_server.py) and against servers that fail.
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "net/mail/mail_report.h"
#include "net/mail/mail_settings.h"
#include "net/mail/smtp_report.h"
#include "support/temp_shop.h"

namespace kv::net {
namespace {

using namespace std::chrono_literals;

// The test server as a child process: started by the constructor, waited for by Finish.
class SmtpServer {
 public:
  // Reading the first line blocks until the script prints its port, so a client can connect as
  // soon as the constructor returns. If the script fails to start or prints something else, port_
  // stays 0, which the tests check before going on.
  SmtpServer(const std::string& mode, const std::filesystem::path& record) : record_(record) {
    // The command goes through a shell as plain words, so mode and record must not contain spaces.
    const std::string command = std::string(KV_SYSTEM_PYTHON) + " " + KV_SMTP_SERVER_SCRIPT + " " +
                                mode + " " + record.string();
    pipe_ = ::popen(command.c_str(), "r");
    char line[64] = {};
    if (pipe_ && std::fgets(line, sizeof line, pipe_)) std::sscanf(line, "PORT %hu", &port_);
  }
  ~SmtpServer() { Finish(); }
  std::uint16_t port() const { return port_; }
  // What the client sent, once the server has ended.
  std::string Received() {
    // The record is complete only when the child has exited, so it is waited for before the file
    // is opened.
    Finish();
    std::ifstream in(record_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  // pclose blocks until the child ends. Clearing pipe_ makes a second call do nothing, which
  // matters because the destructor runs Finish again after Received.
  void Finish() {
    if (pipe_) ::pclose(pipe_);
    pipe_ = nullptr;
  }
  std::filesystem::path record_;
  FILE* pipe_ = nullptr;
  std::uint16_t port_ = 0;
};

// The exit status is 0 only when the import works. The accept and refuse tests are skipped without
// the module, whereas the close test runs without asking.
bool AiosmtpdPresent() {
  const std::string command =
      std::string(KV_SYSTEM_PYTHON) + " -c 'import aiosmtpd' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Starting from the empty settings leaves the reserved parts blank, so only server and target
// differ between tests.
MailSettings Settings(std::string_view server, std::string_view target) {
  MailSettings s = EmptyMailSettings();
  s.smtpServer = server;
  s.target = target;
  return s;
}

class MailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These figures come back in the report text, for example 12.5 as "12.50" and the count 3.0 as
    // "(3)". A change here has to be made in the expected mail too.
    t.config.takingsToday = 123.45f;
    t.config.RentalsToday() = 7;
    t.config.ReturnsToday() = 5;
    t.config.DayFigure(store::figure::kItemsSoldToday) = 3.0f;
    t.config.DayFigure(store::figure::kItemsSoldValueToday) = 12.5f;
    t.config.DayFigure(store::figure::kStockSalesToday) = 4.75f;
    ASSERT_TRUE(t.Open());
    // The heading is set on the open shop and supplies the "Site:" line.
    t.shop().heading.lines[0] = "KAVENDO TEST";
  }
  MailTransport Transport(std::uint16_t port, std::chrono::milliseconds timeout = 10s) {
    MailTransport m;
    m.port = port;
    m.replyTimeout = timeout;
    return m;
  }
  // ASSERT_TRUE leaves only this helper on failure. The calling test carries on, already marked as
  // failed.
  void WriteSettings(const MailSettings& s) { ASSERT_TRUE(SaveMailSettings(t.shop(), s)); }

  test::TempShop t;
};

TEST_F(MailTest, SetupWritesTheWhole560ByteBlockAndOffersItAgain) {
  MailSettings old = EmptyMailSettings();
  // Byte 7 of reserved is also byte 7 of the file, as the check below shows, so the block begins
  // with the reserved bytes.
  old.reserved[7] = 0x5a;  // reserved bytes are kept as the file holds them
  old.reservedText = "keep";
  WriteSettings(old);
  t.ui.ExpectForm("SMTP").Answer([](ui::Form& f) {
    EXPECT_EQ(f.caption, "Email target");
    EXPECT_EQ(f["server"].label, "SMTP server");
    // Each text has 80 bytes in the file, so 79 characters leave room for the closing zero.
    EXPECT_EQ(f["target"].limit, 79);
    f["server"].text = "Mail.Example.NET";
    f["target"].text = "Owner.Name@Example.com";
    return "ok";
  });
  ASSERT_TRUE(EmailSetup(t.shop()));

  const std::string bytes = t.ReadFile("kvmail.cfg");
  ASSERT_EQ(bytes.size(), 560u);
  EXPECT_EQ(bytes[7], 0x5a);
  // Building the string from a pointer stops at the first zero byte, so this also shows that the
  // text is terminated. Server, target and reserved text start at 320, 400 and 480.
  EXPECT_EQ(std::string(bytes.data() + 320), "Mail.Example.NET");
  EXPECT_EQ(std::string(bytes.data() + 400), "Owner.Name@Example.com");
  EXPECT_EQ(std::string(bytes.data() + 480), "keep");
  // The server name is 16 characters long. Finding nothing but zeros from 336 up to 400 proves
  // that the rest of its field is cleared.
  EXPECT_EQ(bytes.find_first_not_of('\0', 320 + 16), 400u);

  // The next setup shows what is stored; Cancel leaves the file as it is.
  t.ui.ExpectForm("SMTP").Answer([](ui::Form& f) {
    EXPECT_EQ(f["server"].text, "Mail.Example.NET");
    EXPECT_EQ(f["target"].text, "Owner.Name@Example.com");
    f["server"].text = "changed";
    return "cancel";
  });
  EXPECT_FALSE(EmailSetup(t.shop()));
  EXPECT_EQ(t.ReadFile("kvmail.cfg"), bytes);
}

TEST_F(MailTest, ReportWithoutSettingsAsksFirstAndCancelSendsNothing) {
  t.ui.ExpectForm("SMTP").Cancel();
  MailWorkers workers;
  // The port is never tried, because cancelling the setup ends the report before a worker has
  // anything to send.
  EmailReport(t.shop(), workers, Transport(1));
  // Waiting first means that lines from a worker, had one been started, would already be in the
  // panel when it is checked.
  workers.JoinAll();
  EXPECT_FALSE(std::filesystem::exists(t.dir() / "kvmail.cfg"));
  EXPECT_TRUE(t.ui.PanelLines().empty());
}

TEST_F(MailTest, ReportReachesARealServerByteForByte) {
  if (!AiosmtpdPresent()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  SmtpServer server("accept", t.dir() / "received");
  ASSERT_NE(server.port(), 0);
  WriteSettings(Settings("127.0.0.1", "owner@example.com"));
  {
    MailWorkers workers;
    EmailReport(t.shop(), workers, Transport(server.port()));
    // The report is sent by a worker, so it has to be finished before the server's record and the
    // panel are read.
    workers.JoinAll();
  }
  EXPECT_EQ(server.Received(),
            "HELO 127.0.0.1\r\n"
            "MAIL FROM:<Kavendo>\r\n"
            "RCPT TO:<owner@example.com>\r\n"
            "DATA\r\n"
            "Kavendo report: 10:30 Tue Dec 15 26\r\n"
            "Site: KAVENDO TEST\r\n\r\n"
            "Today's takings: 123.45\r\n"
            "Today Rent: 7 Return: 5\r\n"
            "Rental items sold (3): 12.50\r\n"
            "Stock sales: 4.75\r\n"
            "End report\r\n.\r\n"
            "QUIT\r\n");
  EXPECT_EQ(t.ui.PanelLines(), (std::vector<std::string>{
                                   "Report to: owner@example.com", "Located mail server 127.0.0.1",
                                   "Forwarding mail", "Transmission complete", "    "}));
}

TEST_F(MailTest, RefusedRecipientEndsTheExchangeAndSaysAborted) {
  if (!AiosmtpdPresent()) GTEST_SKIP() << "python3-aiosmtpd is not installed";
  SmtpServer server("refuse", t.dir() / "received");
  ASSERT_NE(server.port(), 0);
  const auto lines = ReportMessageLines(ReadReportFigures(t.shop()), t.clock.Now());
  EXPECT_EQ(SendReport(t.ui, Settings("127.0.0.1", "nobody@example.com"), lines,
                       Transport(server.port())),
            SendResult::Aborted);
  // After the refusal the client goes straight to QUIT: no DATA and no message text may reach the
  // server.
  EXPECT_EQ(server.Received(),
            "HELO 127.0.0.1\r\nMAIL FROM:<Kavendo>\r\nRCPT TO:<nobody@example.com>\r\nQUIT\r\n");
  EXPECT_EQ(t.ui.PanelLines(),
            (std::vector<std::string>{
                "Report to: nobody@example.com", "Located mail server 127.0.0.1",
                "Error: recv() RCPT TO 550 5.1.1 <nobody@example.com>: Recipient address rejected",
                "Transmission aborted", "    "}));
}

TEST_F(MailTest, ServerThatClosesAfterTheGreetingIsNotReportedAsSent) {
  SmtpServer server("close", t.dir() / "received");
  ASSERT_NE(server.port(), 0);
  const auto lines = ReportMessageLines(ReadReportFigures(t.shop()), t.clock.Now());
  EXPECT_EQ(
      SendReport(t.ui, Settings("127.0.0.1", "owner@example.com"), lines, Transport(server.port())),
      SendResult::Aborted);
  const auto pane = t.ui.PanelLines();
  // Every step after the greeting fails with its own line (sending HELO may still reach the
  // closed socket's buffer); the exchange runs to its end.
  std::vector<std::string> expected = {"Error: recv() HELO",      "Error: send() MAIL FROM",
                                       "Error: recv() MAIL FROM", "Error: send() RCPT TO",
                                       "Error: recv() RCPT TO",   "Error: send() DATA",
                                       "Error: recv() DATA",      "Forwarding mail"};
  // One failure for each message line: heading, site, takings, rentals, items sold, stock sales
  // and end. The blank line after the site belongs to the site line and is not counted.
  expected.insert(expected.end(), 7, "Error: send() message-line");
  for (const char* line :
       {"Error: send() end-message", "Error: recv() end-message", "Error: send() QUIT",
        "Error: recv() QUIT", "Transmission aborted", "    "})
    expected.push_back(line);
  // The two opening lines come first, and a send() HELO error may or may not follow them. Only the
  // fixed tail is compared, so either outcome passes.
  ASSERT_GE(pane.size(), 2 + expected.size());
  EXPECT_EQ(std::vector<std::string>(pane.end() - static_cast<long>(expected.size()), pane.end()),
            expected);
}

TEST_F(MailTest, FailuresBeforeTheExchangeShowTheirBox) {
  const auto lines = ReportMessageLines(ReadReportFigures(t.shop()), t.clock.Now());
  // Nothing listens on a port just given back.
  std::uint16_t closedPort = 0;
  {
    asio::io_context io;
    // Port 0 lets the system pick a free port. The acceptor closes at the end of the block, so a
    // connection to that port is refused.
    asio::ip::tcp::acceptor probe(io, {asio::ip::make_address("127.0.0.1"), 0});
    closedPort = probe.local_endpoint().port();
  }
  t.ui.ExpectMessage("Error connecting to the server socket", "Problem");
  EXPECT_EQ(SendReport(t.ui, Settings("127.0.0.1", "a@b"), lines, Transport(closedPort)),
            SendResult::NotStarted);
  t.ui.ExpectMessage("Cannot find SMTP mail server", "Problem");
  // Names under .invalid are reserved and never resolve, so this fails at the lookup, before a
  // port matters.
  EXPECT_EQ(SendReport(t.ui, Settings("no-such-host.invalid", "a@b"), lines, Transport(closedPort)),
            SendResult::NotStarted);
  // A refused connection adds nothing after "Located mail server", its box being the only report,
  // while a failed lookup also writes the aborted line.
  EXPECT_EQ(t.ui.PanelLines(),
            (std::vector<std::string>{"Report to: a@b", "Located mail server 127.0.0.1",
                                      "Report to: a@b", "Transmission aborted", "    "}));
}

TEST_F(MailTest, SilentServerTimesOutAndShutdownDoesNotWaitForIt) {
  asio::io_context io;
  // Connections complete in the backlog and are never answered.
  asio::ip::tcp::acceptor silent(io, {asio::ip::make_address("127.0.0.1"), 0});
  const auto lines = ReportMessageLines(ReadReportFigures(t.shop()), t.clock.Now());
  // The system completes the connection although accept is never called, so the client gets
  // through and then waits 200 ms for a greeting that does not come.
  EXPECT_EQ(SendReport(t.ui, Settings("127.0.0.1", "a@b"), lines,
                       Transport(silent.local_endpoint().port(), 200ms)),
            SendResult::Aborted);
  const auto pane = t.ui.PanelLines();
  EXPECT_EQ(std::vector<std::string>(pane.end() - 3, pane.end()),
            (std::vector<std::string>{"Error: recv() Reply (no reply from the mail server)",
                                      "Transmission aborted", "    "}));

  // A pass still waiting when the program ends is cancelled, not waited for.
  WriteSettings(Settings("127.0.0.1", "a@b"));
  const auto started = std::chrono::steady_clock::now();
  {
    MailWorkers workers;
    // With a 60 second reply timeout, only cancelling can end the worker soon enough for the check
    // below.
    EmailReport(t.shop(), workers, Transport(silent.local_endpoint().port(), 60s));
    // Gives the worker time to connect and start waiting. The block then ends without JoinAll,
    // leaving the destructor to cancel the pass.
    std::this_thread::sleep_for(100ms);
  }
  // The limit lies far below the 60 second timeout and far above a normal shutdown, so a slow
  // machine does not fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
}

TEST(MailServicePort, IsTheServicesTableEntryOr25) {
  EXPECT_EQ(MailServicePort(), 25);  // "mail" is an alias of smtp, 25/tcp
}

}  // namespace
}  // namespace kv::net
