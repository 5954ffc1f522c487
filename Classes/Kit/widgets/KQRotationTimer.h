#pragma once

#include <functional>
#include <memory>

#include "platform/base/RunLoop.h"

namespace base {
class Timer;
}
namespace ui {
class View;
}

// The repeating timer of a rotating view (the ad banner, the carousels of the home tabs) and of
// a tab root's poll: every interval it runs the next step on the main run loop. It holds its
// view or screen weakly, so one that is gone stops it at its next tick; the owner keeps it as a
// member, so that releasing the owner (its screen popped, its tab bar replaced) ends it at once.
//
//     timer_ = KQRotationTimer::every(*this, &KQADView::changeAD);
class KQRotationTimer {
  public:
    static constexpr double kInterval = 3.0;
    using Step = std::function<void(ui::View& view)>;

    // The first step comes one interval from now. A Default-mode timer pauses while a scroll
    // view is dragged; a Common one does not.
    KQRotationTimer(const std::shared_ptr<ui::View>& view, Step step,
                    base::RunLoopMode mode = base::RunLoopMode::Default, double interval = kInterval);
    // Any owner held weakly (a screen): step runs only while it lives, so it may use the owner.
    KQRotationTimer(std::weak_ptr<const void> owner, std::function<void()> step, base::RunLoopMode mode,
                    double interval);
    ~KQRotationTimer();
    KQRotationTimer(const KQRotationTimer&) = delete;
    KQRotationTimer& operator=(const KQRotationTimer&) = delete;

    // Runs view.step() every interval.
    template <class V>
    static std::unique_ptr<KQRotationTimer> every(V& view, void (V::*step)(),
                                                  base::RunLoopMode mode = base::RunLoopMode::Default,
                                                  double interval = kInterval) {
        return std::make_unique<KQRotationTimer>(
            view.shared_from_this(), [step](ui::View& target) { (static_cast<V&>(target).*step)(); }, mode,
            interval);
    }

    void invalidate();
    [[nodiscard]] bool isValid() const;

  private:
    std::shared_ptr<base::Timer> timer_;
};
