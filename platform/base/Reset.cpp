/*
 * Keeps a process-wide list of reset callbacks and runs them before emptying the scheduler and
 * main run loop, so tasks the callbacks post there go too.
 */
#include "platform/base/Reset.h"

#include <mutex>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Queue.h"
#include "platform/base/Scheduler.h"

namespace base {
namespace {

std::mutex gResetsMutex;
std::vector<std::function<void()>>& resets() {
    // Never freed, so it stays usable while other statics are destroyed.
    static auto* list = new std::vector<std::function<void()>>;
    return *list;
}

}  // namespace

void registerReset(std::function<void()> reset) {
    std::lock_guard lock(gResetsMutex);
    resets().push_back(std::move(reset));
}

void resetForTests() {
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard lock(gResetsMutex);
        // Callbacks run from a copy, unlocked, so one may call registerReset() without deadlock.
        copy = resets();
    }
    // Later singletons may depend on earlier ones: reset in reverse order of creation.
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) (*it)();
    cancelAllPerforms();
    Scheduler::instance().clear();
    RunLoop::main().clear();
}

}  // namespace base
