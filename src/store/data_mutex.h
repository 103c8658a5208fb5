// The one lock around every data-file and index access.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>

#include "store/thread_annotations.h"

namespace kv::store {

// A capability for the thread-safety analysis: state marked GUARDED_BY(shop.dataMutex) and
// functions marked REQUIRES(shop.dataMutex) are checked against holdings of this very mutex.
class CAPABILITY("mutex") DataMutex {
 public:
  void lock() ACQUIRE() {
    mutex_.lock();
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++holding_;
  }
  void unlock() RELEASE() {
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }
  bool try_lock() TRY_ACQUIRE(true) {
    if (!mutex_.try_lock()) return false;
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++holding_;
    return true;
  }
  // Which holding of the lock this is: it changes every time the lock is taken, so what was
  // looked at in one holding can be told apart from what another saw. Read by the holder only.
  std::uint64_t Holding() const { return holding_; }
  // True when the calling thread holds the lock (used by debug checks).
  bool HeldByThisThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  }
  // Tells the analysis the lock is held where it cannot see the holding (a callback run under
  // the caller's lock); checks it in debug builds.
  void AssertHeld() const ASSERT_CAPABILITY(this) { assert(HeldByThisThread()); }

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  std::uint64_t holding_ = 0;  // written and read under mutex_
};

// A holding of the DataMutex. Functions that must run under the lock are REQUIRES(shop.dataMutex)
// and take `const DataLock&` besides, so a call reads as made under a holding.
class SCOPED_CAPABILITY DataLock {
 public:
  explicit DataLock(DataMutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~DataLock() RELEASE() {
    if (held_) mutex_.unlock();
  }
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

  // Lets go before a person is asked something, and takes it again afterwards.
  void Release() RELEASE() {
    assert(held_);
    mutex_.unlock();
    held_ = false;
  }
  void Retake() ACQUIRE() {
    assert(!held_);
    mutex_.lock();
    held_ = true;
  }
  bool Held() const { return held_; }

 private:
  DataMutex& mutex_;
  bool held_ = true;
};

// Runs `ask` (a question to a person, a message) with the mutex let go and takes it again
// afterwards, for code that must run under the lock but has no DataLock of its own to release.
// Whatever was read under the lock may have changed when it returns.
template <typename Ask>
auto WithoutLock(DataMutex& mutex, Ask ask) REQUIRES(mutex) {
  mutex.unlock();
  if constexpr (std::is_void_v<decltype(ask())>) {
    ask();
    mutex.lock();
  } else {
    auto result = ask();
    mutex.lock();
    return result;
  }
}

}  // namespace kv::store
