/*
 * Turns touches on two handles into a selected range and draws the result. beginTracking chooses a
 * handle, continueTracking maps the touch's x to a value and passes it to that handle's setter,
 * and endTracking applies the last position before letting go. The setters hold the limits, so
 * dragging and calls from code obey the same ones. Hit testing and drawing both take the handle
 * frames from xFor.
 */
#include "platform/ui/RangeSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"

namespace ui {

RangeSlider::RangeSlider(Rect frame) : Control(frame) {}

void RangeSlider::setValueBounds(double minValue, double maxValue) {
    if (!std::isfinite(minValue) || !std::isfinite(maxValue)) return;
    if (maxValue < minValue) std::swap(minValue, maxValue);
    minValue_ = minValue;
    maxValue_ = maxValue;
    // The minimum goes first because it is the lower limit for the maximum. A selection of 20 to
    // 80 under new bounds of 30 to 50 becomes 30 to 50.
    selectedMinimum_ = std::clamp(selectedMinimum_, minValue_, maxValue_);
    selectedMaximum_ = std::clamp(selectedMaximum_, selectedMinimum_, maxValue_);
}

void RangeSlider::setSelectedMinimum(double value) {
    if (!std::isfinite(value)) return;
    // std::clamp needs its upper limit not below its lower one, hence the max. With bounds from 0,
    // a maximum of 5 and a distance of 10, the limit is 0 rather than -5.
    selectedMinimum_ = std::clamp(value, minValue_, std::max(minValue_, selectedMaximum_ - minDistance));
}

void RangeSlider::setSelectedMaximum(double value) {
    if (!std::isfinite(value)) return;
    selectedMaximum_ = std::clamp(value, std::min(maxValue_, selectedMinimum_ + minDistance), maxValue_);
}

Rect RangeSlider::trackRect() const {
    const Rect b = bounds();
    // Half a handle is left free at each end, so a handle centred on either end of the track stays
    // within the width. A width of 328 gives a track from 14 to 314.
    return Rect::make(kHandleDiameter / 2, b.midY() - 1, std::max(0.0, b.width() - kHandleDiameter), 2);
}

double RangeSlider::xFor(double value) const {
    const Rect t = trackRect();
    const double span = maxValue_ - minValue_;
    // Equal bounds leave no span to divide by; both handles then sit at the left end.
    return t.minX() + (span > 0 ? (value - minValue_) / span : 0) * t.width();
}

double RangeSlider::valueAt(double x) const {
    const Rect t = trackRect();
    if (t.width() <= 0) return minValue_;
    double v = minValue_ + std::clamp((x - t.minX()) / t.width(), 0.0, 1.0) * (maxValue_ - minValue_);
    // Rounding can step past the end, hence the min: for 0 to 10 in steps of 4, a touch at the far
    // right gives 10 / 4 = 2.5, rounded to 3, so 12, cut back to 10.
    if (step > 0) v = std::min(maxValue_, minValue_ + std::round((v - minValue_) / step) * step);
    return v;
}

Rect RangeSlider::leftHandleFrame() const {
    const double d = kHandleDiameter;
    return Rect::make(xFor(selectedMinimum_) - d / 2, bounds().midY() - d / 2, d, d);
}

Rect RangeSlider::rightHandleFrame() const {
    const double d = kHandleDiameter;
    return Rect::make(xFor(selectedMaximum_) - d / 2, bounds().midY() - d / 2, d, d);
}

bool RangeSlider::beginTracking(const Touch& touch) {
    const Point p = touch.locationInView(this);
    // A negative inset grows each 28-point handle by 10 on every side, to a 48-point target.
    const Rect left = leftHandleFrame().insetBy(-10, -10), right = rightHandleFrame().insetBy(-10, -10);
    const bool inLeft = left.contains(p), inRight = right.contains(p);
    handle_ = Handle::None;
    if (inLeft && inRight) {
        // Handles on top of each other: the one that can still move towards the touch.
        const double dl = std::abs(p.x - left.midX()), dr = std::abs(p.x - right.midX());
        // On a tie the right handle is taken, except when the maximum is already at the upper
        // bound, where only the left one has room to move.
        handle_ = dl < dr   ? Handle::Left
                  : dr < dl ? Handle::Right
                            : (selectedMaximum_ >= maxValue_ ? Handle::Left : Handle::Right);
    } else if (inLeft) {
        handle_ = Handle::Left;
    } else if (inRight) {
        handle_ = Handle::Right;
    }
    return handle_ != Handle::None;
}

bool RangeSlider::continueTracking(const Touch& touch) {
    const double oldMin = selectedMinimum_, oldMax = selectedMaximum_;
    const double v = valueAt(touch.locationInView(this).x);
    if (handle_ == Handle::Left)
        setSelectedMinimum(v);
    else if (handle_ == Handle::Right)
        setSelectedMaximum(v);
    // A drag that stays within one step or pushes against a limit changes nothing and is not
    // reported.
    if (oldMin != selectedMinimum_ || oldMax != selectedMaximum_) {
        // The delegate may drop the last reference to this slider, which is still needed to send
        // the event.
        auto keep = shared_from_this();
        if (auto d = delegate()) d->rangeSliderDidChange(*this, selectedMinimum_, selectedMaximum_);
        sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

void RangeSlider::endTracking(const Touch& touch) {
    // This must run before the handle is cleared, or the final position would move neither one.
    continueTracking(touch);
    handle_ = Handle::None;
    if (auto d = delegate()) d->rangeSliderDidEndTouches(*this);
}

void RangeSlider::draw(Canvas& canvas, const Rect& rect) const {
    const Rect t = trackRect();
    canvas.fillRect(t, Color::rgb255(200, 200, 200));
    const Rect l = leftHandleFrame(), r = rightHandleFrame();
    canvas.fillRect(Rect::make(l.midX(), t.minY(), r.midX() - l.midX(), t.height()),
                    tintColor().value_or(Color::rgb255(0, 122, 255)));
    for (const Rect& h : {l, r}) {
        canvas.fillEllipse(h, Color::white());
        canvas.strokeEllipse(h, Color::rgb255(200, 200, 200), 0.5);
    }
}

}  // namespace ui
