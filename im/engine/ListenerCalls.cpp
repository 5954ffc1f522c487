/*
 * Tracks running listener calls as entries of thread and generation: Enter adds one, Leave removes
 * it and wakes the waiters. WaitForEarlierCalls raises the generation and waits for other threads'
 * entries stamped below it. Inside a listener call the wait goes into a thread-local list instead,
 * which the thread's outermost Leave runs.
 */
#include "im/engine/ListenerCalls.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Vexaro {

struct ListenerCalls::State {
    struct Running {
        std::thread::id thread;
        uint64_t generation;
    };

    // Whether a call admitted before generation `bound` runs on another thread.
    bool RunsElsewhere(std::thread::id self, uint64_t bound) const {
        // The caller's own entries are passed over, since a thread waiting for itself would never
        // wake.
        return std::any_of(running.begin(), running.end(), [&](const Running& call) {
            return call.thread != self && call.generation < bound;
        });
    }

    void WaitUntilLeft(std::unique_lock<std::mutex>& guard, uint64_t bound) {
        const std::thread::id self = std::this_thread::get_id();
        left.wait(guard, [&] { return !RunsElsewhere(self, bound); });
    }

    std::mutex lock;
    std::condition_variable left;
    uint64_t generation = 0;
    std::vector<Running> running;
};

namespace {

// Listener calls running on this thread (every holder), and the waits put off until the
// outermost of them returns.
thread_local int tDepth = 0;
thread_local std::vector<std::function<void()>> tPutOff;

}  // namespace

ListenerCalls::ListenerCalls() : state_(std::make_shared<State>()) {}
ListenerCalls::~ListenerCalls() = default;

void ListenerCalls::Enter() {
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        state_->running.push_back({std::this_thread::get_id(), state_->generation});
    }
    ++tDepth;
}

void ListenerCalls::Leave() {
    {
        std::lock_guard<std::mutex> guard(state_->lock);
        const std::thread::id self = std::this_thread::get_id();
        auto& running = state_->running;
        // The innermost call of this thread.
        const auto mine = std::find_if(running.rbegin(), running.rend(),
                                       [&](const State::Running& call) { return call.thread == self; });
        if (mine != running.rend()) running.erase(std::next(mine).base());
    }
    state_->left.notify_all();
    if (--tDepth > 0) return;
    std::vector<std::function<void()>> putOff;
    putOff.swap(tPutOff);
    for (auto& wait : putOff) wait();
}

void ListenerCalls::WaitForEarlierCalls() {
    std::unique_lock<std::mutex> guard(state_->lock);
    // If generation was 4, bound is 5: calls stamped 4 or lower are waited for, while later ones
    // carry 5 and cannot prolong the wait.
    const uint64_t bound = ++state_->generation;
    if (tDepth == 0) {
        state_->WaitUntilLeft(guard, bound);
        return;
    }
    // Captures the shared state, not this, so the wait still works when the holder is destroyed
    // before it runs.
    tPutOff.emplace_back([state = state_, bound] {
        std::unique_lock<std::mutex> later(state->lock);
        state->WaitUntilLeft(later, bound);
    });
}

}  // namespace Vexaro
