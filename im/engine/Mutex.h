#pragma once

#include <mutex>

#include "im/engine/IMutex.h"

namespace Vexaro {

// The engine's mutex: not recursive, so a thread that locks it twice dead-locks.
class Mutex : public IMutex {
  public:
    Mutex() = default;
    ~Mutex() override = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() override;
    void Unlock() override;

  private:
    std::mutex mutex_;
};

}  // namespace Vexaro
