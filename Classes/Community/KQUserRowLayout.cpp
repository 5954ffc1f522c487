/*
 * Derives the row's frames from the width and height of its bounds alone, so nothing is remembered
 * between layouts.
 */
#include "Classes/Community/KQUserRowLayout.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace KQUserRowLayout {

void placePortrait(ui::View& portrait, const ui::Rect& bounds) {
    portrait.setFrame(
        ui::Rect::make(kInset, (bounds.height() - kPortraitSide) / 2, kPortraitSide, kPortraitSide));
    portrait.layer().cornerRadius = kPortraitSide / 2;
    portrait.setClipsToBounds(true);
}

ui::Rect buttonFrame(const ui::Rect& bounds, double width, double height) {
    return ui::Rect::make(bounds.width() - width - kInset, (bounds.height() - height) / 2, width, height);
}

double textWidth(const ui::Rect& bounds, double buttonWidth) {
    // One inset lies on each side of the button: a 320-wide row with a 60-wide button leaves 320 -
    // 75 - 60 - 30 = 155.
    return std::max(0.0, bounds.width() - kTextLeft - buttonWidth - 2 * kInset);
}

}  // namespace KQUserRowLayout
