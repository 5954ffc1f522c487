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

// The repeating timer of a rotating view (the ad banner, the carousels of the home tabs): every
// interval it runs the view's next step on the main run loop. It holds the view weakly, so a
// view that is gone stops it at its next tick; the view keeps it as a member, so that releasing
// the view (its screen popped) ends it at once.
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
