/*
 * Marks a layout stale and, if its collection view is alive, requests relayout.
 */
#include "platform/ui/CollectionViewLayout.h"

#include "platform/ui/CollectionView.h"

namespace ui {

void CollectionViewLayout::invalidateLayout() {
    valid_ = false;
    if (auto cv = collectionView()) cv->setNeedsLayout();
}

}  // namespace ui
