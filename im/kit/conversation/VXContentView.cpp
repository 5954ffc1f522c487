/*
 * Lets the base view take a new frame before the listener, if one is set, hears of it.
 */
#include "im/kit/conversation/VXContentView.h"

void VXContentView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    if (eventBlock) eventBlock(frame);
}
