/*
 * Paints a track over its whole bounds and then a fill over the left part, as wide as the stored
 * fraction.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"

namespace ui {

ProgressView::ProgressView(Rect frame) : View(frame) {}

void ProgressView::setProgress(double progress, bool) {
    // std::clamp hands NaN back unchanged, and the fill's width would then be NaN.
    if (std::isnan(progress)) return;
    progress_ = std::clamp(progress, 0.0, 1.0);
}

void ProgressView::draw(Canvas& canvas, const Rect& rect) const {
    const Rect b = bounds();
    canvas.fillRect(b, trackTintColor.value_or(Color::rgb255(183, 183, 183)));
    canvas.fillRect(Rect::make(b.minX(), b.minY(), b.width() * progress_, b.height()),
                    progressTintColor.value_or(tintColor().value_or(Color::rgb255(0, 122, 255))));
}

}  // namespace ui
