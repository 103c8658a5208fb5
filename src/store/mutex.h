// The program's one mutex type for everything that is not the data files (those have the
// DataMutex): a capability, so what each one guards is GUARDED_BY it and the compiler checks
// every access (-Wthread-safety), as it does for the DataMutex.
#pragma once

#include <cassert>
#include <condition_variable>
#include <mutex>

#include "store/thread_annotations.h"

namespace kv::store {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  std::mutex mutex_;
};

// A holding of a Mutex. It can be let go and taken again, which is what a CondVar's wait does
// with it.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() {
    if (held_) mutex_.unlock();
  }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void lock() ACQUIRE() {
    assert(!held_);
    mutex_.lock();
    held_ = true;
  }
  void unlock() RELEASE() {
    assert(held_);
    mutex_.unlock();
    held_ = false;
  }

 private:
  Mutex& mutex_;
  bool held_ = true;
};

// Waits on a MutexLock: `cv.wait(lock)` lets the mutex go while it waits and holds it again
// when it returns. Test the condition in a loop around it, in the caller's own code, where the
// analysis sees the lock held.
using CondVar = std::condition_variable_any;

}  // namespace kv::store
