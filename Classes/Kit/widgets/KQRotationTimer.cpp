/*
 * Repeats a step on the main run loop for as long as a weakly held owner lives. Both constructors
 * end in one timer block that checks the owner at every tick.
 */
#include "Classes/Kit/widgets/KQRotationTimer.h"

#include "platform/base/Timer.h"
#include "platform/ui/View.h"

KQRotationTimer::KQRotationTimer(const std::shared_ptr<ui::View>& view, Step step, base::RunLoopMode mode,
                                 double interval)
    : KQRotationTimer(
          std::weak_ptr<const void>(view),
          [weak = std::weak_ptr<ui::View>(view), step = std::move(step)] {
              if (auto target = weak.lock()) step(*target);
          },
          mode, interval) {}

KQRotationTimer::KQRotationTimer(std::weak_ptr<const void> owner, std::function<void()> step,
                                 base::RunLoopMode mode, double interval) {
    timer_ = base::Timer::scheduledOn(
        base::RunLoop::main(), interval, true,
        [owner = std::move(owner), step = std::move(step)](base::Timer& timer) {
            // The locked pointer stays in scope through step(), so the owner cannot be destroyed
            // halfway through it.
            auto alive = owner.lock();
            if (!alive) {
                timer.invalidate();
                return;
            }
            step();
        },
        mode);
}

KQRotationTimer::~KQRotationTimer() {
    // The run loop may share the timer, so dropping timer_ alone might not stop it.
    invalidate();
}

void KQRotationTimer::invalidate() {
    if (timer_) timer_->invalidate();
}

bool KQRotationTimer::isValid() const {
    return timer_ && timer_->isValid();
}
