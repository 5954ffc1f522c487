/*
 * Maps a value in a range to a thumb position on a track, and finger movement back to a value.
 * thumbRect() and valueAt() are inverses over the same trackRect(), so a change to one needs the
 * matching change in the other. The range setters keep the minimum no greater than the maximum,
 * and both they and the drag go through setValue(), which keeps the value inside.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace ui {

Slider::Slider(Rect frame) : Control(frame) {}

void Slider::setValue(double value, bool) {
    // NaN would pass through the clamp unchanged and then spoil the thumb's geometry.
    if (!std::isfinite(value)) return;
    value_ = std::clamp(value, minimumValue_, maximumValue_);
}

void Slider::setMinimumValue(double value) {
    if (!std::isfinite(value)) return;
    minimumValue_ = value;
    // The other end is pushed along before the value is clamped, since std::clamp needs ordered
    // limits. On a range of 0 to 1, a minimum of 5 makes the maximum and the value 5 too.
    maximumValue_ = std::max(maximumValue_, value);
    setValue(value_);
}

void Slider::setMaximumValue(double value) {
    if (!std::isfinite(value)) return;
    maximumValue_ = value;
    minimumValue_ = std::min(minimumValue_, value);
    setValue(value_);
}

Rect Slider::trackRect() const {
    const Rect b = bounds();
    // Half a thumb is left free at each end so the thumb stays inside at both extremes: a slider
    // 128 wide has a track from 14 to 114.
    return Rect::make(kThumbSize / 2, b.midY() - 1, std::max(0.0, b.width() - kThumbSize), 2);
}

Rect Slider::thumbRect() const {
    const Rect t = trackRect();
    const double span = maximumValue_ - minimumValue_;
    // An empty range puts the thumb at the left end instead of dividing by zero. On that 100-wide
    // track, 0.25 of 0 to 1 centres the thumb at 39.
    const double fraction = span > 0 ? (value_ - minimumValue_) / span : 0;
    const double cx = t.minX() + fraction * t.width();
    return Rect::make(cx - kThumbSize / 2, bounds().midY() - kThumbSize / 2, kThumbSize, kThumbSize);
}

double Slider::valueAt(double x) const {
    const Rect t = trackRect();
    if (t.width() <= 0) return minimumValue_;
    const double fraction = std::clamp((x - t.minX()) / t.width(), 0.0, 1.0);
    return minimumValue_ + fraction * (maximumValue_ - minimumValue_);
}

bool Slider::beginTracking(const Touch& touch) {
    const Point p = touch.locationInView(this);
    // The negative inset widens the touch target from 28 to 48 points a side.
    const Rect thumb = thumbRect().insetBy(-10, -10);
    if (!thumb.contains(p)) return false;
    // Remembers where the thumb was held: a touch at 44 on a thumb centred at 39 keeps an offset
    // of 5, so the first move does not make it jump.
    grabOffset_ = p.x - thumbRect().midX();
    changedWhileTracking_ = false;
    return true;
}

bool Slider::continueTracking(const Touch& touch) {
    const double old = value_;
    setValue(valueAt(touch.locationInView(this).x - grabOffset_));
    // Compared after clamping, so dragging on past an end sends nothing.
    if (value_ != old) {
        changedWhileTracking_ = true;
        if (continuous) sendActionsForControlEvents(ControlEventValueChanged);
    }
    return true;
}

void Slider::endTracking(const Touch& touch) {
    const double old = value_;
    setValue(valueAt(touch.locationInView(this).x - grabOffset_));
    const bool changed = value_ != old;
    // A finger usually lifts where it last moved, so this final step often changes nothing; a
    // non-continuous slider then relies on the flag set during the drag to send its single event.
    if ((changed && continuous) || (!continuous && (changed || changedWhileTracking_)))
        sendActionsForControlEvents(ControlEventValueChanged);
}

void Slider::draw(Canvas& canvas, const Rect& rect) const {
    const Rect t = trackRect();
    const Rect thumb = thumbRect();
    // The two track parts meet under the thumb's centre, and the thumb is drawn last to hide the
    // joint.
    canvas.fillRoundedRect(Rect::make(t.minX(), t.minY(), thumb.midX() - t.minX(), t.height()), 1,
                           minimumTrackTintColor.value_or(tintColor().value_or(Color::rgb255(0, 122, 255))));
    canvas.fillRoundedRect(Rect::make(thumb.midX(), t.minY(), t.maxX() - thumb.midX(), t.height()), 1,
                           maximumTrackTintColor.value_or(Color::rgb255(183, 183, 183)));
    if (thumbImage)
        canvas.drawImage(*thumbImage, thumb, ContentMode::Center);
    else {
        canvas.fillEllipse(thumb, Color::white());
        canvas.strokeEllipse(thumb, Color::rgb255(200, 200, 200), 0.5);
    }
}

}  // namespace ui
