/*
 * Turns touch sequences into control events and runs the registered actions whose masks match. The
 * touch handlers update tracking and highlight state first and send events last, so actions see
 * the new state. They look at the first touch of a batch only, and a disabled control ignores
 * began, moved and ended touches but still handles a cancel.
 */
#include "platform/ui/Control.h"

namespace ui {

void Control::addTarget(const void* target, unsigned events, Action action) {
    actions_.push_back({target, events, std::move(action)});
}

void Control::removeTarget(const void* target, unsigned events) {
    // Clears the given bits from matching entries, then drops those left with none: a mask of 0x41
    // minus 0x40 stays registered as 0x01. A null target matches every entry.
    for (auto& e : actions_) {
        if (e.target == target || target == nullptr) e.events &= ~events;
    }
    std::erase_if(actions_, [](const Entry& e) { return e.events == 0; });
}

bool Control::hasActions(unsigned events) const {
    for (auto& e : actions_)
        if (e.events & events) return true;
    return false;
}

void Control::sendActionsForControlEvents(unsigned events) {
    auto keep = shared_from_this();  // an action may remove this control from its screen
    // Iterating a copy lets actions add or remove targets without invalidating the loop; an entry
    // removed midway still runs this time.
    auto copy = actions_;
    for (auto& e : copy) {
        if ((e.events & events) && e.action) e.action(*this);
    }
}

unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

std::shared_ptr<View> Control::hitTest(Point point) {
    // A disabled control swallows nothing: touches go to what lies beneath it.
    if (!enabled_) {
        // Subviews of a disabled control can still be hit; only a hit on the control itself
        // becomes null.
        auto hit = View::hitTest(point);
        return hit.get() == this ? nullptr : hit;
    }
    return View::hitTest(point);
}

bool Control::insideForTracking(const Touch& touch) const {
    // The phone keeps a touch "inside" a little beyond the bounds while dragging.
    const Point p = touch.locationInView(this);
    // Negative insets grow the rectangle: bounds 100 wide from 0 accept x from -70 to about 170.
    return bounds().insetBy(-70, -70).contains(p);
}

void Control::touchesBegan(const Touches& touches) {
    if (!enabled_ || touches.empty()) return;
    tracking_ = beginTracking(touches.front());
    touchInside_ = true;
    setHighlighted(true);
    unsigned events = ControlEventTouchDown;
    if (touches.front().tapCount > 1) events |= ControlEventTouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const Touches& touches) {
    if (!enabled_ || touches.empty()) return;
    const bool inside = insideForTracking(touches.front());
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter or exit joins the drag event only on a crossing, so this comparison must precede the
    // update of touchInside_.
    if (inside != touchInside_) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    // Once this returns false, neither continueTracking nor endTracking runs again for the touch,
    // though events are still sent.
    if (tracking_) tracking_ = continueTracking(touches.front());
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const Touches& touches) {
    if (!enabled_ || touches.empty()) return;
    const bool inside = insideForTracking(touches.front());
    touchInside_ = inside;
    if (tracking_) endTracking(touches.front());
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::touchesCancelled(const Touches& touches) {
    if (tracking_) cancelTracking();
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

}  // namespace ui
