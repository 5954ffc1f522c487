#include "Classes/Kit/widgets/KQRotationTimer.h"

#include "platform/base/Timer.h"
#include "platform/ui/View.h"

KQRotationTimer::KQRotationTimer(const std::shared_ptr<ui::View>& view, Step step, base::RunLoopMode mode,
                                 double interval) {
    std::weak_ptr<ui::View> weak = view;
    timer_ = base::Timer::scheduledOn(
        base::RunLoop::main(), interval, true,
        [weak, step = std::move(step)](base::Timer& timer) {
            auto target = weak.lock();
            if (!target) {
                timer.invalidate();
                return;
            }
            step(*target);
        },
        mode);
}

KQRotationTimer::~KQRotationTimer() {
    invalidate();
}

void KQRotationTimer::invalidate() {
    if (timer_) timer_->invalidate();
}

bool KQRotationTimer::isValid() const {
    return timer_ && timer_->isValid();
}
