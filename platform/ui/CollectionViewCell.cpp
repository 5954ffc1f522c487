/*
 * Keeps a cell's layers in order: the background at the back, the selected background above it
 * while the cell is selected or highlighted, and the content view on top. The content view is
 * created in the constructor but attached later by install(), which the accessor, the state
 * setters and layout all call first.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(Rect frame) : CollectionReusableView(frame) {
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

// Inside the constructor no shared_ptr owns the cell yet, so weak_from_this() is expired;
// installed_ then stays false and a later call tries again. It is const so that contentView() can
// attach on first access.
void CollectionViewCell::install() const {
    if (installed_ || weak_from_this().expired()) return;
    installed_ = true;
    const_cast<CollectionViewCell*>(this)->addSubview(contentView_);
}

std::shared_ptr<View> CollectionViewCell::contentView() const {
    install();
    return contentView_;
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        insertSubview(backgroundView_, 0);
    }
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    updateSelectionViews();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    updateSelectionViews();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateSelectionViews();
}

void CollectionViewCell::updateSelectionViews() {
    install();
    if (!selectedBackgroundView_) return;
    if (selected_ || highlighted_) {
        selectedBackgroundView_->setFrame(bounds());
        // Placed relative to the content view, which is why install() runs before this.
        insertSubviewBelow(selectedBackgroundView_, contentView_.get());
    } else {
        selectedBackgroundView_->removeFromSuperview();
    }
}

void CollectionViewCell::prepareForReuse() {
    // Both setters are virtual, so a subclass that restyles itself in them is reset here too.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
    install();
    const Rect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

}  // namespace ui
