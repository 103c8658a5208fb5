// A gate for a test's threads: a thread that comes to it waits there until the test opens it,
// and the test can wait until so many have come, as when a call or a sync is to be held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kv::test {

class Gate {
 public:
  // Waits at the gate until it is open.
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  // True once `count` threads have come to the gate; false when `limit` passed first.
  [[nodiscard]] bool WaitFor(int count,
                             std::chrono::steady_clock::duration limit = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return arrived_ >= count; });
  }
  // Lets every thread at the gate, and every one that comes later, through.
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool open_ = false;
};

}  // namespace kv::test
