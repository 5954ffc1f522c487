#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace kqx::testing {

// The process's file-creation mask, for one scope: modes of created files are checked under
// a known mask, whatever the shell running the tests has set.
class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

  private:
    mode_t previous_;
};

}  // namespace kqx::testing
