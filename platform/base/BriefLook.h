#pragma once

#include <chrono>
#include <thread>

namespace base {

// A short look for input without sleeping, for a thread whose peer on this machine answers
// sooner than a wake-up from sleep by another processor costs. The look tries for up to its
// window (real time), yielding the processor between tries so that a peer sharing it can
// answer. A window that passes with nothing turns looking off, so that a distant peer costs
// one window and not one per wait; a sleep that input ends within the window turns it on
// again. Looks that all gave the processor away in their yields (kSharedLooks in a row) mean
// that the peer runs on this processor, where a sleep and a wake-up cost less than looking:
// the next kRestLooks waits then sleep at once. One thread's; not shared between threads.
class BriefLook {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kSharedLooks = 16;
    static constexpr int kRestLooks = 128;

    // micros 0 or less never looks.
    explicit BriefLook(int micros)
        : window_(std::chrono::microseconds(micros > 0 ? micros : 0)), givenAway_(window_ / 10) {}

    [[nodiscard]] bool Enabled() const { return window_.count() > 0; }

    // Calls attempt() (true when input came) until it succeeds, the window ends or stop()
    // says so. False at once, without a try, while looking is off or resting.
    template <typename Attempt, typename Stop>
    bool Look(Attempt&& attempt, Stop&& stop) {
        if (!Enabled() || !useful_) return false;
        if (rest_ > 0) {
            --rest_;
            return false;
        }
        const Clock::time_point end = Clock::now() + window_;
        bool shared = false;
        for (;;) {
            if (attempt()) {
                CountShared(shared);
                return true;
            }
            const Clock::time_point before = Clock::now();
            std::this_thread::yield();
            const Clock::time_point after = Clock::now();
            shared = shared || after - before > givenAway_;
            if (stop() || after >= end) break;
        }
        CountShared(shared);
        useful_ = false;
        return false;
    }

    // After a sleep of slept: input that ended it within the window turns looking on again.
    void Slept(bool input, Clock::duration slept) {
        if (input && slept <= window_) useful_ = true;
    }

  private:
    void CountShared(bool shared) {
        sharedInARow_ = shared ? sharedInARow_ + 1 : 0;
        if (sharedInARow_ < kSharedLooks) return;
        sharedInARow_ = 0;
        rest_ = kRestLooks;
    }

    const Clock::duration window_;
    // A yield longer than this gave the processor to another thread.
    const Clock::duration givenAway_;
    bool useful_ = true;
    int sharedInARow_ = 0;
    int rest_ = 0;
};

}  // namespace base
