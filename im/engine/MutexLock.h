#pragma once

#include "im/engine/IMutex.h"

namespace Vexaro {

// Holds the mutex for the lifetime of the guard. The mutex must outlive the guard.
class MutexLock {
  public:
    explicit MutexLock(IMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~MutexLock() { mutex_.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

  private:
    IMutex& mutex_;
};

}  // namespace Vexaro
