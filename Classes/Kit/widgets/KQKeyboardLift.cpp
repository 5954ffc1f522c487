#include "Classes/Kit/widgets/KQKeyboardLift.h"

#include <algorithm>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

KQKeyboardLift::~KQKeyboardLift() {
    // The observer reaches this object: it may not outlive it.
    stop();
}

void KQKeyboardLift::follow(const std::shared_ptr<ui::View>& panel, const std::shared_ptr<ui::View>& area) {
    stop();
    panel_ = panel;
    area_ = area;
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kKeyboardWillChangeFrameNotification,
        [this](const base::Notification& notification) { keyboardWillChangeFrame(notification); });
    observing_ = true;
}

void KQKeyboardLift::stop() {
    if (observing_) base::NotificationCenter::defaultCenter().removeObserver(this);
    observing_ = false;
    panel_.reset();
    area_.reset();
}

double KQKeyboardLift::liftAbove(const ui::Rect& keyboard) const {
    auto panel = panel_.lock();
    auto area = area_.lock();
    const ui::View* parent = panel ? panel->superviewPtr() : nullptr;
    if (!area || !parent) return 0;
    // In the area's coordinates, where the panel rests (its transform aside) and the keyboard's top.
    const double height = panel->bounds().height();
    const double top = area->convertPointFromView(panel->center(), parent).y - height / 2;
    const double keyboardTop = area->convertRectFromView(keyboard, nullptr).y();
    const double needed = top + height + kGap - keyboardTop;
    // Never so far that the panel's top goes under the bar above the page.
    const double room = std::max(0.0, top - kGap);
    return std::clamp(needed, 0.0, cap_ ? std::clamp(*cap_, 0.0, room) : room);
}

void KQKeyboardLift::keyboardWillChangeFrame(const base::Notification& notification) {
    auto panel = panel_.lock();
    if (!panel) return;
    const double duration = notification.value<double>("duration", ui::Window::kKeyboardDuration);
    const ui::Rect end = notification.value<ui::Rect>("endFrame");
    // As the window tells it: a keyboard whose frame starts at its bottom or below is gone.
    const ui::Window* window = panel->window();
    const bool leaving = !window || end.y() >= window->bounds().height();
    const double lift = leaving ? 0 : liftAbove(end);
    ui::View::animate(duration, [panel, lift] {
        panel->setTransform(lift == 0 ? ui::AffineTransform::identity()
                                      : ui::AffineTransform::translation(0, -lift));
    });
}
