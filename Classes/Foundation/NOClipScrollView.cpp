/*
 * Answers yes to every hit test, whatever the point or the bounds.
 */
#include "Classes/Foundation/NOClipScrollView.h"

bool NOClipScrollView::pointInside(ui::Point) const {
    return true;
}
