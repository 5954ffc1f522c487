/*
 * Measures the memory in use and the bytes read by the process, so that tests can put bounds on
 * both. AllocationPeak takes a baseline, then its thread polls allocatedBytes() and raises a
 * shared atomic peak until the destructor stops and joins it. growth() may be called from the
 * test's thread meanwhile.
 */
#include "tests/support/AllocatedBytes.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KQX_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KQX_SANITIZER_ALLOCATOR 1
#endif

#ifdef KQX_SANITIZER_ALLOCATOR
#include <sanitizer/allocator_interface.h>
#endif

namespace kqx::testing {

size_t allocatedBytes() {
#ifdef KQX_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks in use and mapped large ones
#endif
}

size_t bytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string field;
    size_t bytes = 0;
    while (io >> field >> bytes)
        if (field == "rchar:") return bytes;
    return 0;
}

AllocationPeak::AllocationPeak() : baseline_(allocatedBytes()), peak_(baseline_) {
    // Started in the body, once the peak and the stop flag it reads are initialised.
    sampler_ = std::thread([this] {
        while (!stopping_) {
            const size_t now = allocatedBytes();
            size_t seen = peak_.load();
            // A failed exchange reloads seen, so the loop ends once the stored peak is at least
            // now.
            while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

AllocationPeak::~AllocationPeak() {
    stopping_ = true;
    sampler_.join();
}

size_t AllocationPeak::growth() const {
    return std::max(peak_.load(), baseline_) - baseline_;
}

}  // namespace kqx::testing

#undef KQX_SANITIZER_ALLOCATOR
