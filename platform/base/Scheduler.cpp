/*
 * Keeps delayed calls in a map ordered by due time and hands each one to its queue once it is due.
 * schedule() adds an entry and wakes a background thread that sleeps towards the earliest one;
 * fireDue() does the same handover on the caller's thread. Both take entries out under the one
 * mutex, so an entry is handed over once.
 */
#include "platform/base/Scheduler.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Queue.h"

namespace base {

struct Scheduler::State {
    std::mutex mutex;
    std::condition_variable cv;
    struct Entry {
        Queue* queue;
        std::shared_ptr<DelayedCallState> call;
    };
    std::multimap<double, Entry> entries;  // by due uptime, in scheduling order within one time
    std::thread thread;
};

Scheduler& Scheduler::instance() {
    static Scheduler* scheduler = new Scheduler;
    return *scheduler;
}

Scheduler::Scheduler() : state_(new State) {
    state_->thread = std::thread([s = state_] {
        std::unique_lock lock(s->mutex);
        for (;;) {
            if (s->entries.empty()) {
                s->cv.wait_for(lock, std::chrono::milliseconds(200));
                continue;
            }
            // Under the manual clock, Clock::advance() fires what it passes; this thread
            // picks up only what was scheduled already due (a step's next tick, say).
            const double due = s->entries.begin()->first;
            const double now = Clock::uptime();
            if (!Clock::isDue(due, now)) {
                const double wait = due - now;
                // The wait is cut into steps: a call due in 2.5 s is waited for at most 1 s at a
                // time, then the first entry is read anew. A manual clock does not move with real
                // time, so it is polled every 20 ms.
                s->cv.wait_for(lock, std::chrono::duration<double>(Clock::isManual() ? 0.02 : std::min(wait, 1.0)));
                continue;
            }
            auto entry = s->entries.begin()->second;
            s->entries.erase(s->entries.begin());
            // Handing over outside the lock lets code reached through async() call schedule()
            // without deadlocking on this mutex.
            lock.unlock();
            if (!entry.call->cancelled) {
                entry.queue->async([call = entry.call] {
                    // Checked again because the call may be cancelled while it sits in the queue.
                    if (!call->cancelled) call->task();
                });
            }
            lock.lock();
        }
    });
    state_->thread.detach();
}

void Scheduler::schedule(double due, Queue* queue, std::shared_ptr<DelayedCallState> call) {
    {
        std::lock_guard lock(state_->mutex);
        state_->entries.emplace(due, State::Entry{queue, std::move(call)});
    }
    // The new entry may be due before the one the thread sleeps on.
    state_->cv.notify_all();
}

// Drops cancelled entries from the front only; those behind a live entry stay until they get
// there.
double Scheduler::nextDue() {
    std::lock_guard lock(state_->mutex);
    while (!state_->entries.empty() && state_->entries.begin()->second.call->cancelled)
        state_->entries.erase(state_->entries.begin());
    return state_->entries.empty() ? -1.0 : state_->entries.begin()->first;
}

void Scheduler::fireDue() {
    // Due entries are gathered under the lock and handed over after it is released, in order of
    // due time.
    std::vector<State::Entry> due;
    {
        std::lock_guard lock(state_->mutex);
        const double now = Clock::uptime();
        while (!state_->entries.empty() && Clock::isDue(state_->entries.begin()->first, now)) {
            due.push_back(state_->entries.begin()->second);
            state_->entries.erase(state_->entries.begin());
        }
    }
    for (auto& entry : due) {
        if (entry.call->cancelled) continue;
        entry.queue->async([call = entry.call] {
            if (!call->cancelled) call->task();
        });
    }
}

void Scheduler::wake() { state_->cv.notify_all(); }

// Calls already handed to a queue are no longer in the map, so they are not cancelled here.
void Scheduler::clear() {
    std::lock_guard lock(state_->mutex);
    for (auto& [due, entry] : state_->entries) entry.call->cancelled = true;
    state_->entries.clear();
}

}  // namespace base
