/*
 * Copies one element's layout attributes onto its view; the z index becomes the layer's z
 * position.
 */
#include "platform/ui/CollectionReusableView.h"

#include "platform/ui/CollectionViewLayout.h"

namespace ui {

void CollectionReusableView::applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) {
    setFrame(attributes.frame);
    setAlpha(attributes.alpha);
    setHidden(attributes.hidden);
    layer().zPosition = attributes.zIndex;
}

}  // namespace ui
