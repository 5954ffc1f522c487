/*
 * Lets a long press carry an item of a collection view to another item's place. prepareLayout()
 * installs the press, whose states pressChanged() turns into pickUp(), carry(), drop() or
 * putDown(). While an item is carried, picked_ holds its index path and its cell is merely faded
 * and shifted; the data source and the collection view change in drop() alone.
 */
#include "platform/ui/ReorderableCollectionViewFlowLayout.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"

namespace ui {

ReorderableCollectionViewFlowLayout::~ReorderableCollectionViewFlowLayout() {
    // The collection view may keep the press after it took another layout.
    if (press_) press_->removeAllTargets();
}

void ReorderableCollectionViewFlowLayout::prepareLayout() {
    CollectionViewFlowLayout::prepareLayout();
    auto collection = collectionView();
    // Layouts are prepared again and again; the check on press_ keeps it to one recognizer.
    if (press_ || !collection) return;
    press_ = std::make_shared<LongPressGestureRecognizer>(
        [this](GestureRecognizer& press) { pressChanged(press); });
    // The press lives on the collection view, which keeps this layout: the layout outlives it.
    collection->addGestureRecognizer(press_);
}

void ReorderableCollectionViewFlowLayout::pressChanged(GestureRecognizer& press) {
    auto collection = collectionView();
    if (!collection) return;
    const Point at = press.locationInView(collection.get());
    switch (press.state()) {
        case GestureState::Began:
            pickUp(*collection, at);
            break;
        case GestureState::Changed:
            carry(*collection, at);
            break;
        case GestureState::Ended:
            drop(*collection, at);
            break;
        // A press that is cancelled, for one, puts the item back without a move.
        default:
            putDown(*collection);
            break;
    }
}

void ReorderableCollectionViewFlowLayout::pickUp(CollectionView& collection, Point at) {
    // Forgets an earlier item first, so a press that picks up nothing leaves carry() and drop()
    // with nothing to do.
    picked_.reset();
    auto source = collection.dataSource();
    const auto path = collection.indexPathForItemAtPoint(at);
    if (!source || !path || !source->collectionViewCanMoveItemAtIndexPath(collection, *path)) return;
    picked_ = path;
    pickedAt_ = at;
    if (auto cell = collection.cellForItemAtIndexPath(*path)) {
        cell->setAlpha(0.8);
        if (auto parent = cell->superview()) parent->bringSubviewToFront(cell.get());
    }
}

void ReorderableCollectionViewFlowLayout::carry(CollectionView& collection, Point at) {
    if (!picked_) return;
    // Measured from where the press began, not added up step by step: picked up at (100, 100) and
    // now at (130, 90), the cell is shifted by (30, -10).
    if (auto cell = collection.cellForItemAtIndexPath(*picked_))
        cell->setTransform(AffineTransform::translation(at.x - pickedAt_.x, at.y - pickedAt_.y));
}

void ReorderableCollectionViewFlowLayout::drop(CollectionView& collection, Point at) {
    if (!picked_) return;
    // Copied because putDown() clears picked_. The cell is restored before the move, while its old
    // index path still finds it.
    const IndexPath from = *picked_;
    putDown(collection);
    auto source = collection.dataSource();
    const auto to = collection.indexPathForItemAtPoint(at);
    if (!source || !to || *to == from ||
        !source->collectionViewItemAtIndexPathCanMoveToIndexPath(collection, from, *to))
        return;
    source->collectionViewMoveItemAtIndexPathToIndexPath(collection, from, *to);
    collection.moveItemAtIndexPath(from, *to);
}

void ReorderableCollectionViewFlowLayout::putDown(CollectionView& collection) {
    // Does nothing when no item is carried, so it can be called for a press that never picked one
    // up.
    if (picked_) {
        if (auto cell = collection.cellForItemAtIndexPath(*picked_)) {
            cell->setTransform(AffineTransform::identity());
            cell->setAlpha(1);
        }
    }
    picked_.reset();
}

}  // namespace ui
