#include "net/mail/smtp_report.h"

#include <netdb.h>

#include <array>
#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <cstdio>
#include <optional>
#include <string_view>

#include "store/config_record.h"
#include "store/dates.h"
#include "ui/captions.h"

namespace kv::net {

namespace {

constexpr std::string_view kSender = "Kavendo";
// A reply longer than this is not an SMTP reply; the pass stops reading it.
constexpr std::size_t kLongestReply = std::size_t{64} * 1024;

std::string Printf(const char* pattern, auto... values) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, values...);
  return buffer;
}

// What one receive step got.
struct Reply {
  enum class State { Ok, Closed, TimedOut } state = State::Ok;
  std::string line;  // the last line of the reply, without its line end
  bool Positive(char expected) const { return !line.empty() && line[0] == expected; }
};

}  // namespace

// One connection to the mail server, every wait bounded by the reply timeout and by the
// program's cancel.
class SmtpSession {
 public:
  SmtpSession(const MailTransport& transport, MailCancel* cancel)
      : transport_(transport), cancel_(cancel) {
    if (cancel_) {
      store::MutexLock g(cancel_->mutex_);
      cancel_->stop_ = [this] { io_.stop(); };
    }
  }
  ~SmtpSession() {
    if (cancel_) {
      store::MutexLock g(cancel_->mutex_);
      cancel_->stop_ = nullptr;
    }
  }
  SmtpSession(const SmtpSession&) = delete;
  SmtpSession& operator=(const SmtpSession&) = delete;

  // The first IPv4 address of the host, as a host-entry look-up gives it.
  std::optional<asio::ip::address_v4> Resolve(const std::string& host) {
    std::optional<asio::ip::address_v4> found;
    asio::ip::tcp::resolver resolver(io_);
    Wait(
        [&](auto done) {
          resolver.async_resolve(asio::ip::tcp::v4(), host, "",
                                 [&, done](const asio::error_code& ec, const auto& results) {
                                   if (!ec && !results.empty())
                                     found = results.begin()->endpoint().address().to_v4();
                                   done();
                                 });
        },
        [&] { resolver.cancel(); });
    return found;
  }

  bool Open() {
    asio::error_code ec;
    socket_.open(asio::ip::tcp::v4(), ec);
    return !ec;
  }

  bool Connect(const asio::ip::address_v4& address) {
    bool connected = false;
    Wait(
        [&](auto done) {
          socket_.async_connect(asio::ip::tcp::endpoint(address, transport_.port),
                                [&, done](const asio::error_code& ec) {
                                  connected = !ec;
                                  done();
                                });
        },
        [&] { CancelSocket(); });
    return connected;
  }

  bool Send(std::string_view bytes) {
    if (broken_) return false;
    bool sent = false;
    Wait(
        [&](auto done) {
          asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()),
                            [&, done](const asio::error_code& ec, std::size_t n) {
                              sent = !ec && n == bytes.size() && n > 0;
                              done();
                            });
        },
        [&] { CancelSocket(); });
    if (!sent) broken_ = true;
    return sent;
  }

  // One reply, multi-line replies ("250-...") read to their last line ("250 ...").
  Reply Receive() {
    Reply reply;
    if (broken_) {
      reply.state = Reply::State::Closed;
      return reply;
    }
    for (;;) {
      while (auto line = TakeLine()) {
        if (line->size() >= 3 && (line->size() == 3 || (*line)[3] != '-')) {
          reply.line = std::move(*line);
          return reply;
        }
      }
      if (pending_.size() > kLongestReply) {
        reply.state = Reply::State::Closed;
        return reply;
      }
      std::array<char, 4096> block;
      std::size_t got = 0;
      bool failed = false;
      const bool answered = Wait(
          [&](auto done) {
            socket_.async_read_some(asio::buffer(block),
                                    [&, done](const asio::error_code& ec, std::size_t n) {
                                      failed = ec || n == 0;
                                      got = n;
                                      done();
                                    });
          },
          [&] { CancelSocket(); });
      if (!answered) {
        reply.state = Reply::State::TimedOut;
        return reply;
      }
      if (failed) {
        broken_ = true;
        reply.state = Reply::State::Closed;
        return reply;
      }
      pending_.append(block.data(), got);
    }
  }

  void Close() {
    asio::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
  }

 private:
  // Starts an operation and runs it to its end. False when the timeout or the cancel came
  // first (the operation was cancelled).
  template <typename Start, typename Abort>
  bool Wait(Start start, Abort abort) {
    {
      // Under the cancel's lock, so a cancel cannot slip between this test and the run.
      if (cancel_) {
        store::MutexLock g(cancel_->mutex_);
        if (cancel_->cancelled_) return false;
        if (io_.stopped()) io_.restart();
      } else if (io_.stopped()) {
        io_.restart();
      }
    }
    bool finished = false;
    bool expired = false;
    asio::steady_timer timer(io_, transport_.replyTimeout);
    timer.async_wait([&](const asio::error_code& ec) {
      if (ec) return;
      expired = true;
      abort();
    });
    start([&finished, &timer] {
      finished = true;
      timer.cancel();
    });
    io_.run();
    // A cancel stops the loop with the handlers above still waiting: they are dropped with the
    // context and never run again, as no later Wait runs the loop.
    return finished && !expired;
  }

  void CancelSocket() {
    asio::error_code ec;
    socket_.cancel(ec);
  }

  std::optional<std::string> TakeLine() {
    const std::size_t end = pending_.find('\n');
    if (end == std::string::npos) return std::nullopt;
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

  MailTransport transport_;
  MailCancel* cancel_;
  asio::io_context io_;
  asio::ip::tcp::socket socket_{io_};
  std::string pending_;  // received bytes not yet taken as reply lines
  // The connection has failed: the remaining steps fail at once rather than wait on it.
  bool broken_ = false;
};

void MailCancel::Cancel() {
  store::MutexLock g(mutex_);
  cancelled_ = true;
  if (stop_) stop_();
}

bool MailCancel::Cancelled() const {
  store::MutexLock g(mutex_);
  return cancelled_;
}

void MailCancel::SetFinished() {
  store::MutexLock g(mutex_);
  finished_ = true;
}

bool MailCancel::Finished() const {
  store::MutexLock g(mutex_);
  return finished_;
}

ReportFigures ReadReportFigures(store::Shop& shop) {
  store::DataLock lock(shop.dataMutex);
  const store::ConfigRecord c = shop.config;  // a copy: the analysis follows no reference
  ReportFigures f;
  f.siteName = std::string(shop.heading.SiteName());
  f.takingsToday = c.takingsToday;
  f.rentalsToday = c.rentalsLog[0];
  f.returnsToday = c.returnsLog[0];
  f.itemsSold = c.DayFigure(store::figure::kItemsSoldToday);
  f.itemsSoldValue = c.DayFigure(store::figure::kItemsSoldValueToday);
  f.stockSales = c.DayFigure(store::figure::kStockSalesToday);
  return f;
}

std::vector<std::string> ReportMessageLines(const ReportFigures& f, const ui::LocalTime& now) {
  // "ddd MMM dd yy"
  const std::string date = Printf("%.3s %.3s %02d %02d", store::WeekdayName(now.weekday).data(),
                                  store::MonthName(now.month).data(), now.day, now.year % 100);
  return {
      Printf("Kavendo report: %d:%02d ", now.hour, now.minute) + date + "\r\n",
      Printf("Site: %s\r\n\r\n", f.siteName.c_str()),
      Printf("Today's takings: %.2f\r\n", static_cast<double>(f.takingsToday)),
      Printf("Today Rent: %lld Return: %lld\r\n", static_cast<long long>(f.rentalsToday),
             static_cast<long long>(f.returnsToday)),
      Printf("Rental items sold (%d): %.2f\r\n", static_cast<int>(f.itemsSold),
             static_cast<double>(f.itemsSoldValue)),
      Printf("Stock sales: %.2f\r\n", static_cast<double>(f.stockSales)),
      "End report",
  };
}

std::uint16_t MailServicePort() {
  servent entry{};
  servent* found = nullptr;
  std::array<char, 1024> buffer;
  if (::getservbyname_r("mail", "tcp", &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return ntohs(static_cast<std::uint16_t>(found->s_port));
  return 25;
}

MailTransport DefaultMailTransport() {
  MailTransport transport;
  transport.port = MailServicePort();
  return transport;
}

SendResult SendReport(ui::Ui& ui, const MailSettings& settings,
                      const std::vector<std::string>& messageLines, const MailTransport& transport,
                      MailCancel* cancel) {
  const std::string server = settings.smtpServer.Str();
  ui.Panel(Printf("Report to: %s", settings.target.Str().c_str()));

  SmtpSession session(transport, cancel);
  const std::optional<asio::ip::address_v4> address = session.Resolve(server);
  if (!address) {
    if (cancel && cancel->Cancelled()) return SendResult::NotStarted;
    ui.Message("Cannot find SMTP mail server", ui::kProblem);
    ui.Panel("Transmission aborted");
    ui.Panel("    ");
    return SendResult::NotStarted;
  }
  ui.Panel(Printf("Located mail server %s", server.c_str()));
  if (!session.Open()) {
    ui.Message("Cannot open mail server socket", ui::kProblem);
    return SendResult::NotStarted;
  }
  if (!session.Connect(*address)) {
    if (cancel && cancel->Cancelled()) return SendResult::NotStarted;
    ui.Message("Error connecting to the server socket", ui::kProblem);
    return SendResult::NotStarted;
  }

  bool failed = false;
  bool refused = false;
  bool silent = false;  // the server stopped answering: the pass ends
  auto error = [&](std::string_view label, std::string_view detail = {}) {
    failed = true;
    std::string line = Printf("Error: %s", std::string(label).c_str());
    if (!detail.empty()) line.append(" ").append(detail);
    ui.Panel(line);
  };
  auto send = [&](std::string_view bytes, std::string_view label) {
    if (!session.Send(bytes)) error(label);
  };
  // A receive step; `expected` is the first digit of an accepting reply.
  auto receive = [&](std::string_view label, char expected) {
    const Reply reply = session.Receive();
    switch (reply.state) {
      case Reply::State::Closed:
        error(label);
        return;
      case Reply::State::TimedOut:
        error(label, "(no reply from the mail server)");
        silent = true;
        return;
      case Reply::State::Ok:
        if (!reply.Positive(expected)) {
          error(label, reply.line);
          refused = true;
        }
        return;
    }
  };
  // Runs a step unless the server has refused or fallen silent.
  auto going = [&] { return !refused && !silent; };

  receive("recv() Reply", '2');
  if (going()) {
    send(Printf("HELO %s\r\n", server.c_str()), "send() HELO");
    receive("recv() HELO", '2');
  }
  if (going()) {
    send(Printf("MAIL FROM:<%s>\r\n", std::string(kSender).c_str()), "send() MAIL FROM");
    receive("recv() MAIL FROM", '2');
  }
  if (going()) {
    send(Printf("RCPT TO:<%s>\r\n", settings.target.Str().c_str()), "send() RCPT TO");
    receive("recv() RCPT TO", '2');
  }
  if (going()) {
    send("DATA\r\n", "send() DATA");
    receive("recv() DATA", '3');
  }
  if (going()) {
    ui.Panel("Forwarding mail");
    for (const std::string& line : messageLines) send(line, "send() message-line");
    send("\r\n.\r\n", "send() end-message");
    receive("recv() end-message", '2');
  }
  // A refused command still ends the session politely; a silent server is left.
  if (!silent) {
    send("QUIT\r\n", "send() QUIT");
    receive("recv() QUIT", '2');
  }
  session.Close();
  if (cancel && cancel->Cancelled()) return SendResult::Aborted;
  ui.Panel(failed ? "Transmission aborted" : "Transmission complete");
  ui.Panel("    ");
  // This platform keeps no dial-up connections, so there is none to hang up afterwards.
  return failed ? SendResult::Aborted : SendResult::Complete;
}

}  // namespace kv::net
