// "Email report": the settings, then a worker thread that sends the day's figures.
#pragma once

#include <list>
#include <memory>
#include <thread>

#include "net/mail/smtp_report.h"
#include "store/mutex.h"
#include "store/shop.h"

namespace kv::net {

// The sending threads of one program run. Nothing waits for a report, but the threads must not
// outlive the shop they read: the owner (the command table) ends and joins them when it goes,
// cancelling any wait on a server first.
class MailWorkers {
 public:
  MailWorkers() = default;
  MailWorkers(const MailWorkers&) = delete;
  MailWorkers& operator=(const MailWorkers&) = delete;
  ~MailWorkers();

  // Starts one pass on its own thread; false when the thread cannot be started.
  [[nodiscard]] bool Start(store::Shop& shop, const MailSettings& settings,
                           const MailTransport& transport);
  // Waits for every pass started so far (tests).
  void JoinAll();

 private:
  struct Worker {
    MailCancel cancel;
    std::thread thread;
  };
  store::Mutex mutex_;
  std::list<Worker> workers_ GUARDED_BY(mutex_);
};

// Reads kvmail.cfg (running Email setup first when it is missing) and starts the pass.
void EmailReport(store::Shop& shop, MailWorkers& workers,
                 const MailTransport& transport = DefaultMailTransport());

}  // namespace kv::net
