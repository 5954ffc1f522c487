/*
 * Draws twelve spokes around the view's centre and ties visibility to animating_ and
 * hidesWhenStopped_: starting shows the view, and stopping hides it if that flag is set.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>

#include "platform/ui/Canvas.h"

namespace ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : style_(style) {
    const Size s = sizeThatFits({});
    setFrame(Rect::make(0, 0, s.width, s.height));
    // Matches the initial state, stopped with hidesWhenStopped_ true.
    setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    return style_ == ActivityIndicatorViewStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating, the flag is just stored for stopAnimating; when stopped it acts at once, so
    // passing false shows the view.
    if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    const Color base =
        color.value_or(style_ == ActivityIndicatorViewStyle::Gray ? Color::gray() : Color::white());
    const double r = std::min(b.width(), b.height()) / 2;
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        const Point from{b.midX() + std::cos(a) * r * 0.5, b.midY() + std::sin(a) * r * 0.5};
        const Point to{b.midX() + std::cos(a) * r, b.midY() + std::sin(a) * r};
        // Opacity climbs from 0.25 at i = 0 to 1 at i = 11. In a 20 by 20 view r is 10: spokes run
        // from 5 to 10 out and are 2 wide.
        canvas.drawLine(from, to, base.withAlpha(base.alpha * (0.25 + 0.75 * i / 11.0)), r / 5);
    }
}

}  // namespace ui
