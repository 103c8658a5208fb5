/*
 * Sends the day's figures by mail on worker threads, so the caller does not wait for the server.
 * MailWorkers keeps each thread with its cancel flag in a list guarded by mutex_; ended passes are
 * joined at the next Start, the rest by JoinAll or the destructor.
 */
#include "net/mail/mail_report.h"

#include <system_error>

#include "ui/captions.h"

namespace kv::net {

MailWorkers::~MailWorkers() {
  std::list<Worker> ending;
  {
    store::MutexLock g(mutex_);
    ending.swap(workers_);
  }
  // All are cancelled before the first join, so the waits end together instead of one after
  // another. Swapping the list keeps its nodes in place, so the threads' cancel pointers stay
  // valid.
  for (Worker& w : ending) w.cancel.Cancel();
  for (Worker& w : ending)
    if (w.thread.joinable()) w.thread.join();
}

bool MailWorkers::Start(store::Shop& shop, const MailSettings& settings,
                        const MailTransport& transport) {
  store::MutexLock g(mutex_);
  // Passes that have ended are joined here, so the list does not grow with every report.
  workers_.remove_if([](Worker& w) {
    if (!w.cancel.Finished()) return false;
    w.thread.join();
    return true;
  });
  Worker& worker = workers_.emplace_back();
  try {
    worker.thread = std::thread([&shop, settings, transport, cancel = &worker.cancel] {
      // The figures are read once, under the lock, before anything is sent.
      const ReportFigures figures = ReadReportFigures(shop);
      const std::vector<std::string> lines = ReportMessageLines(figures, shop.clock.Now());
      (void)SendReport(shop.ui, settings, lines, transport, cancel);
      // Must come last: Start joins finished passes while holding mutex_.
      cancel->SetFinished();
    });
  } catch (const std::system_error&) {
    workers_.pop_back();
    return false;
  }
  return true;
}

void MailWorkers::JoinAll() {
  std::list<Worker> ending;
  {
    store::MutexLock g(mutex_);
    ending.swap(workers_);
  }
  for (Worker& w : ending)
    if (w.thread.joinable()) w.thread.join();
}

void EmailReport(store::Shop& shop, MailWorkers& workers, const MailTransport& transport) {
  std::optional<MailSettings> settings = LoadMailSettings(shop);
  if (!settings) settings = EmailSetup(shop);
  if (!settings) return;
  if (!workers.Start(shop, *settings, transport))
    shop.ui.Message("Unable to start thread", ui::kProblem);
}

}  // namespace kv::net
