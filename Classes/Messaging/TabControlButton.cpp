/*
 * Keeps the underline flag and paints the line over the base button's own drawing, so a new flag
 * value has to ask for a redraw.
 */
#include "Classes/Messaging/TabControlButton.h"

#include "platform/ui/Canvas.h"

void TabControlButton::setShowUnderline(bool show) {
    showUnderline_ = show;
    setNeedsDisplay();
}

ui::Rect TabControlButton::underlineRect(const ui::Rect& bounds) {
    // In bounds 100 wide and 44 high this gives x 4, y 36, width 92.
    return ui::Rect::make(4, bounds.size.height - 8, bounds.size.width - 8, 2);
}

void TabControlButton::draw(ui::Canvas& canvas, const ui::Rect& rect) const {
    KQButton::draw(canvas, rect);
    if (showUnderline_) canvas.fillRect(underlineRect(bounds()), ui::Color::rgb255(255, 228, 0));
}
