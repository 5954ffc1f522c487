#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace kqx::testing {

// The allocator's own count of the bytes in use right now: the sanitizer's allocator in a
// sanitized build, glibc's otherwise.
[[nodiscard]] size_t allocatedBytes();

// The bytes this process has read so far through read(2) and its kin, from sockets too
// (/proc/self/io): what its transfers took in, counted whatever their pace.
[[nodiscard]] size_t bytesReadByThisProcess();

// The most bytes in use seen while it lives, sampled every millisecond on a thread of its
// own, above what was in use when it started. A bound on it shows that memory stays flat
// while a peer sends without end.
class AllocationPeak {
  public:
    AllocationPeak();
    ~AllocationPeak();
    AllocationPeak(const AllocationPeak&) = delete;
    AllocationPeak& operator=(const AllocationPeak&) = delete;

    // The highest count seen so far, less the count at the start (0 when it never rose).
    [[nodiscard]] size_t growth() const;

  private:
    const size_t baseline_;
    std::atomic<size_t> peak_;
    std::atomic<bool> stopping_{false};
    std::thread sampler_;
};

}  // namespace kqx::testing
