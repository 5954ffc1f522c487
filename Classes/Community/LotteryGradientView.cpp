/*
 * Paints the whole view in the outer colour, then lays over it a radial gradient ending in that
 * colour.
 */
#include "Classes/Community/LotteryGradientView.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Screen.h"

void LotteryGradientView::draw(ui::Canvas& canvas, const ui::Rect&) const {
    const ui::Rect screen = ui::Screen::main().bounds();
    canvas.fillRect(bounds(), outerColor());
    canvas.fillRadialGradient({screen.width() / 2, screen.height() / 2}, kRadius, innerColor(), outerColor());
}
