// The one lock around every data-file and index access.
#pragma once

#include <atomic>
#include <cassert>
#include <mutex>
#include <thread>

namespace kv::store {

class DataMutex {
 public:
  void lock() {
    mutex_.lock();
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  void unlock() {
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }
  bool try_lock() {
    if (!mutex_.try_lock()) return false;
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    return true;
  }
  // True when the calling thread holds the lock (used by debug checks).
  bool HeldByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
};

// A holding of the DataMutex. Functions that must run under the lock take `const DataLock&`.
class DataLock {
 public:
  explicit DataLock(DataMutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~DataLock() {
    if (held_) mutex_.unlock();
  }
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

  // Lets go before a person is asked something, and takes it again afterwards.
  void Release() {
    assert(held_);
    mutex_.unlock();
    held_ = false;
  }
  void Retake() {
    assert(!held_);
    mutex_.lock();
    held_ = true;
  }
  bool Held() const { return held_; }

 private:
  DataMutex& mutex_;
  bool held_ = true;
};

}  // namespace kv::store
