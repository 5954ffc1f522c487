/*
 * Draws and flips a two-state control whose size is fixed: callers choose its origin only.
 */
#include "platform/ui/Switch.h"

#include "platform/ui/Canvas.h"

namespace ui {

Switch::Switch(Rect frame) : Control(Rect{frame.origin, kSize}) {}

void Switch::setFrame(const Rect& frame) {
    Control::setFrame(Rect{frame.origin, kSize});
}

void Switch::endTracking(const Touch& touch) {
    if (!isTouchInside()) return;
    // Flipped before the event is sent, so handlers read the new state from isOn().
    on_ = !on_;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void Switch::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    const Color track =
        on_ ? onTintColor.value_or(Color::rgb255(76, 217, 100)) : Color::rgb255(229, 229, 234);
    canvas.fillRoundedRect(b, b.height() / 2, track);
    // For 51 x 31, d is 27 and the thumb's x is 22 when on, 2 when off.
    const double d = b.height() - 4;
    const Rect thumb = Rect::make(on_ ? b.maxX() - d - 2 : b.minX() + 2, b.minY() + 2, d, d);
    canvas.fillEllipse(thumb, thumbTintColor.value_or(Color::white()));
}

}  // namespace ui
