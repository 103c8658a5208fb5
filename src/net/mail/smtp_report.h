// The e-mailed report: the day's figures as message lines, and their one-pass SMTP exchange.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/mail/mail_settings.h"
#include "store/mutex.h"
#include "store/shop.h"
#include "ui/clock.h"
#include "ui/ui.h"

namespace kv::net {

// The figures of the report, read at once under the DataMutex.
struct ReportFigures {
  std::string siteName;  // the first StoreHeading line
  float takingsToday = 0;
  std::int64_t rentalsToday = 0;
  std::int64_t returnsToday = 0;
  float itemsSold = 0;  // reported as a whole number
  float itemsSoldValue = 0;
  float stockSales = 0;
};

ReportFigures ReadReportFigures(store::Shop& shop);

// The message lines, each sent on its own; the last has no line end (the end-of-data sequence
// supplies it). The first two reach the recipient as header lines.
std::vector<std::string> ReportMessageLines(const ReportFigures& figures, const ui::LocalTime& now);

// The port of the services table's "mail" entry, 25 when there is none.
std::uint16_t MailServicePort();

// Where and how patiently the exchange talks to the server.
struct MailTransport {
  std::uint16_t port = 25;
  // The longest wait for a connection or a reply; a server silent for longer ends the pass.
  std::chrono::milliseconds replyTimeout{60000};
};
MailTransport DefaultMailTransport();

// Lets the program end a pass that is still waiting on the server (at shut-down).
class MailCancel {
 public:
  void Cancel();
  bool Cancelled() const;
  // The pass has ended (its thread can be joined without waiting).
  void SetFinished();
  bool Finished() const;

 private:
  friend class SmtpSession;
  mutable store::Mutex mutex_;
  bool cancelled_ GUARDED_BY(mutex_) = false;
  bool finished_ GUARDED_BY(mutex_) = false;
  std::function<void()> stop_ GUARDED_BY(mutex_);  // stops the pass's network wait
};

enum class SendResult {
  Complete,    // every step answered as SMTP expects
  Aborted,     // a step failed or was refused ("Transmission aborted")
  NotStarted,  // no server found, no socket or no connection (a message box said so)
};

// One pass of the sending thread: pane lines and the failure boxes through `ui` (its Panel is
// thread-safe; its message boxes are shown on the interface thread), no retry.
[[nodiscard]] SendResult SendReport(ui::Ui& ui, const MailSettings& settings,
                                    const std::vector<std::string>& messageLines,
                                    const MailTransport& transport, MailCancel* cancel = nullptr);

}  // namespace kv::net
