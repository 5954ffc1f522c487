/*
 * Counts down on a button's title and then makes the button usable again. The counter lives in a
 * shared State that the timer's handler changes on a global queue, while title changes are posted
 * to the main queue. This object holds the lasting reference to State and the closures hold weak
 * ones, so dropping it ends the work.
 */
#include "Classes/Kit/forms/KQCodeCountdown.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/base/Queue.h"
#include "platform/ui/Button.h"

struct KQCodeCountdown::State {
    std::weak_ptr<ui::Button> button;
    std::string restoredTitle;
    // Touched only by the timer's handler; the lock keeps ticks in order should the clock
    // jump by several seconds at once.
    std::mutex tickMutex;
    int counter = kStart;
    std::atomic<bool> finished{false};
    // Main thread only.
    std::unique_ptr<base::DispatchTimer> timer;
};

KQCodeCountdown::KQCodeCountdown(std::string restoredTitle) : restoredTitle_(std::move(restoredTitle)) {}

KQCodeCountdown::~KQCodeCountdown() {
    if (state_) {
        state_->finished = true;
        state_->timer.reset();
    }
}

std::string KQCodeCountdown::titleFor(int counter) {
    char digits[16];
    // The precision pads to two digits: 5 gives "05", and 60 gives "00" because of the modulo.
    std::snprintf(digits, sizeof digits, "%.2d", counter % 60);
    return std::string(digits) + "秒后重新发送";
}

bool KQCodeCountdown::isRunning() const {
    return state_ && state_->timer != nullptr;
}

void KQCodeCountdown::start(const std::shared_ptr<ui::Button>& button) {
    // Setting the flag first makes a tick that is already waiting for the lock return without
    // posting anything.
    if (state_) {
        state_->finished = true;
        state_->timer.reset();
    }
    auto state = std::make_shared<State>();
    state->button = button;
    state->restoredTitle = restoredTitle_;
    state_ = state;
    // State owns the timer and the timer owns this handler, so a strong capture would be a cycle.
    std::weak_ptr<State> weak = state;
    auto tick = [weak] {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->tickMutex);
        if (self->finished) return;
        if (self->counter >= 1) {
            std::string title = titleFor(self->counter);
            base::mainQueue().async([weak, title = std::move(title)] {
                auto s = weak.lock();
                if (!s) return;
                if (auto b = s->button.lock()) {
                    b->setTitle(title);
                    b->setUserInteractionEnabled(false);
                }
            });
            --self->counter;
            return;
        }
        // Keeps further ticks from posting the restore again before the main queue gets to drop
        // the timer.
        self->finished = true;
        base::mainQueue().async([weak] {
            auto s = weak.lock();
            if (!s) return;
            s->timer.reset();
            if (auto b = s->button.lock()) {
                b->setTitle(s->restoredTitle);
                b->setUserInteractionEnabled(true);
            }
        });
    };
    state->timer = std::make_unique<base::DispatchTimer>(base::globalQueue(), 1.0, tick);
}
