/*
 * Four threads each add 10,000 to one plain counter while holding the guard, so a total of exactly
 * 40,000 shows that no increment was lost.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "im/engine/Mutex.h"
#include "im/engine/MutexLock.h"

namespace {

TEST(Mutex, TheGuardSerialisesThreads) {
    Vexaro::Mutex mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10'000; ++i) {
                Vexaro::MutexLock lock(mutex);
                ++counter;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, 40'000);
}

}  // namespace
